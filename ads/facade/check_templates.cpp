/*
 * Rehearses the facade's start-up by cloning both ad templates into a throwaway scene and
 * collecting each problem as a line of text. The clones are looked at only for the components the
 * start needs, then go away with that scene. The scene that was current beforehand is made current
 * again at the end.
 */
#include "ads/facade/check_templates.hpp"

#include <string_view>

#include "ads/admob_only/QiroSDKOnlyAdmob.hpp"
#include "ads/admob_only/android/AdmobIdAndroid.hpp"
#include "ads/facade/QiroManager.hpp"
#include "engine/app/resources.hpp"
#include "engine/core/scene.hpp"
#include "engine/files/files.hpp"
#include "engine/scene_io/loader.hpp"
#include "engine/scene_io/registry.hpp"

namespace QiroPlugin::Support {

std::vector<std::string> check_ad_templates() {
    std::vector<std::string> out;
    // A program built without the ad layer plays on without ads (as the facade does at start-up).
    if (!engine::scene_io::Registry::global().find_component("QiroManager")) return out;
    // Null when no scene was current; then nothing is restored at the end.
    engine::Scene* current = engine::Scene::current();
    {
        // A scene of its own, in the order the facade clones them: the second template may refer to the
        // first.
        engine::Scene scratch;
        // Yields nullptr only after adding a finding of its own, so the callers below test just
        // the components and one broken template is not reported twice.
        auto clone = [&](std::string_view name) -> engine::SceneObject* {
            const auto file = engine::Resources::root() / (std::string(name) + ".json");
            if (!engine::Files::is_file(file)) {
                out.push_back(file.string() + ": the ad template is missing; the ad layer cannot start");
                return nullptr;
            }
            auto r = engine::scene_io::instantiate(scratch, file, {.create = false});
            if (!r) {
                out.push_back(r.error->to_string());
                return nullptr;
            }
            // Only the first root is returned, so the needed components must sit on that object.
            if (r.roots.empty()) out.push_back(file.string() + ": the ad template holds no object");
            return r.roots.empty() ? nullptr : r.roots.front();
        };
        if (engine::SceneObject* m = clone("_QiroManager"); m && !m->get_component<QiroManager>())
            out.push_back("_QiroManager: no QiroManager component; the ad layer cannot start");
        if (engine::SceneObject* a = clone("_QiroSDKOnlyAdmob")) {
            if (!a->get_component<QiroSDKOnlyAdmob::QiroSDKOnlyAdmob>())
                out.push_back("_QiroSDKOnlyAdmob: no QiroSDKOnlyAdmob component; the ad layer cannot start");
            // Tested independently of the component above, so one template can give two findings.
            if (!a->get_component<QiroSDKOnlyAdmob::Android::AdmobIdAndroid>())
                out.push_back("_QiroSDKOnlyAdmob: no AdmobIdAndroid component; the ad layer cannot start");
        }
    }
    if (current) current->make_current();
    return out;
}

}  // namespace QiroPlugin::Support
