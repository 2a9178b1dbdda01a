#include "app/extensions.hpp"
#include "engine/scene_io/registry.hpp"

void register_plugin_components(engine::scene_io::Registry& reg) { (void)reg; }
void install_plugin_extensions(mobgates::Extensions& ext) { (void)ext; }
