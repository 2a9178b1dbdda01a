#include "app/extensions.hpp"
#include "engine/scene_io/registry.hpp"

void register_play_components(engine::scene_io::Registry& reg) { (void)reg; }
void install_play_extensions(mobgates::Extensions& ext) { (void)ext; }
