// SPDX-License-Identifier: MIT
// What a scene that starts the plugin needs of its data: the plugin facade once, with the ad unit data the
// Android client reads from the same object, and ad templates the facade can start from. One finding a line,
// each naming the object path or the template file.
#pragma once
#include <string>
#include <vector>

namespace engine {
class Scene;
}

// Whether the scene starts the plugin (a QPluginStart) or carries its demo panel (a GuiExample).
bool is_plugin_scene(engine::Scene& scene);
std::vector<std::string> check_plugin_scene(engine::Scene& scene);
