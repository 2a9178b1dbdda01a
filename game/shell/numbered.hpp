// SPDX-License-Identifier: MIT
// Levels and mobs are named with their numbers "0" ... "n-1".
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {
class SceneObject;
}

// The number a name spells in decimal, the whole name.
bool parse_number_name(std::string_view _name, int32_t& _out);

// `_objects` in the order of the numbers their names spell when those are exactly 0 ... n-1, so that they are
// handled the same way whatever their order in the scene file; otherwise left as they are, and a registry
// going through them stops at the fault it meets first.
void order_by_number(std::vector<engine::SceneObject*>& _objects);
