#include "ads/plugin/check_plugin_scene.hpp"

#include "ads/facade/check_templates.hpp"
#include "ads/plugin/main/AdUnitsAndroid.hpp"
#include "ads/plugin/main/GuiExample.hpp"
#include "ads/plugin/main/QPluginStart.hpp"
#include "engine/core/scene.hpp"

using namespace QiroPlugin;

bool is_plugin_scene(engine::Scene& scene) {
    return !scene.find_components<Main::QPluginStart>(true).empty() ||
           !scene.find_components<Main::GuiExample>(true).empty();
}

std::vector<std::string> check_plugin_scene(engine::Scene& scene) {
    std::vector<std::string> out;
    const auto starts = scene.find_components<Main::QPluginStart>(true);
    // The facade is a singleton: a second one would start the plugin again and replace its callbacks.
    if (starts.size() > 1)
        out.push_back("scene: " + std::to_string(starts.size()) + " QPluginStart, needs at most one");
    for (const Main::QPluginStart* s : starts)
        if (!s->object().get_component<Main::AdUnitsAndroid>())
            out.push_back(s->object().path() +
                          ": QPluginStart has no AdUnitsAndroid beside it, so the plugin has no ad units");
    const auto panels = scene.find_components<Main::GuiExample>(true);
    if (panels.size() > 1)
        out.push_back("scene: " + std::to_string(panels.size()) +
                      " GuiExample panels, needs at most one (they draw over each other)");
    // The panel makes the facade as it is created and QPluginStart reaches it on a quit answer: either way
    // the facade clones the ad templates, and one it cannot use stops the run there.
    for (std::string& f : Support::check_ad_templates()) out.push_back(std::move(f));
    return out;
}
