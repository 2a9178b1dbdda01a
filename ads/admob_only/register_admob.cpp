#include "app/extensions.hpp"
#include "engine/scene_io/registry.hpp"

void register_admob_components(engine::scene_io::Registry& reg) { (void)reg; }
void install_admob_extensions(mobgates::Extensions& ext) { (void)ext; }
