#include "game/register_game.hpp"

void register_game_components(engine::scene_io::Registry& reg) { (void)reg; }
