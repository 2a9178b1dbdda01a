// Registers every component type of the ad layers with the scene loader.
#pragma once
#include "engine/scene_io/registry.hpp"

void register_ads_components(engine::scene_io::Registry& reg);
