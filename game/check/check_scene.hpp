// SPDX-License-Identifier: MIT
// What the game needs of its scene data that the code does not check while it runs: one finding a line,
// each naming the object path. An empty list means the scene is fit to play.
#pragma once
#include <string>
#include <vector>

namespace engine {
class Scene;
}

// Works on a loaded scene whether or not its components have been created.
std::vector<std::string> check_play_scene(engine::Scene& scene);

// Whether the scene means to be the game: it holds one of the components the game is wired around, or an
// object with one of the game's tags. Other scenes (the plugin demo) are not held to the game's contract.
bool is_play_scene(engine::Scene& scene);
