// SPDX-License-Identifier: MIT
// The order the game's components update in, whatever their place in a scene file: the order keys of the
// game's types, and the check that a scene which gives its components other keys ("order" in the file) still
// runs them in the order the game depends on.
#pragma once
#include <string>
#include <vector>

namespace engine {
class Scene;
namespace scene_io {
class Registry;
}
}  // namespace engine

// Gives the game's types their keys; after they are registered.
void declare_update_order(engine::scene_io::Registry& reg);

// One finding a line for each pair the scene runs the wrong way round, naming both objects.
std::vector<std::string> check_update_order(engine::Scene& scene);
