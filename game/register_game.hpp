// SPDX-License-Identifier: MIT
// Registers every component type of the game with the scene loader, and the game's command extensions.
#pragma once
#include "engine/app/extensions.hpp"
#include "engine/scene_io/registry.hpp"

void register_game_components(engine::scene_io::Registry& reg);
void install_game_extensions(engine::Extensions& ext);
