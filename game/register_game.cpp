#include "game/register_game.hpp"

void register_game_components(engine::scene_io::Registry& reg) { (void)reg; }
void install_game_extensions(mobgates::Extensions& ext) { (void)ext; }
