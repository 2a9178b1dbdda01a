// Registers every component type of the game with the scene loader.
#pragma once
#include "engine/scene_io/registry.hpp"

void register_game_components(engine::scene_io::Registry& reg);
