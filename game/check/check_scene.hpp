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
