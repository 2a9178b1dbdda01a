// SPDX-License-Identifier: MIT
// Registers every component type of the ad layers with the scene loader, and their command extensions.
#pragma once
#include "engine/app/extensions.hpp"
#include "engine/scene_io/registry.hpp"

void register_ads_components(engine::scene_io::Registry& reg);
void install_ads_extensions(engine::Extensions& ext);
