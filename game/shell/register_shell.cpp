#include "engine/scene_io/registry.hpp"

void register_shell_components(engine::scene_io::Registry& reg) { (void)reg; }
