#include "ads/facade/QiroManager.hpp"

#include <exception>
#include <string>
#include <string_view>

#include "ads/admob_only/QiroSDKOnlyAdmob.hpp"
#include "engine/app/app.hpp"
#include "engine/app/resources.hpp"
#include "engine/core/log.hpp"
#include "engine/core/screen.hpp"
#include "engine/files/files.hpp"
#include "engine/scene_io/registry.hpp"

QiroManager* QiroManager::mc_this = nullptr;

namespace {
// A program with the ad layer in it whose ads cannot start is not the game its makers ship: the run stops at
// this start-up error. One built without the layer (no component of it registered) plays on without ads.
QiroManager* start_up_fault(const std::string& why) {
    if (!engine::scene_io::Registry::global().find_component("QiroManager")) return nullptr;
    engine::Log::error("the ad layer cannot start: " + why);
    engine::App::stop_on_fault();
    return nullptr;
}

// A missing file is only a warning of the resources, which the default log level does not show: it is named
// here.
QiroManager* template_fault(std::string_view _name) {
    const auto file = engine::Resources::root() / (std::string(_name) + ".json");
    if (!engine::Files::is_file(file)) return start_up_fault(file.string() + ": the ad template is missing");
    return start_up_fault("the template " + std::string(_name) +
                          " cannot be loaded (the line above says why)");
}
}  // namespace

QiroManager* QiroManager::getInstance() {
    if (mc_this) return mc_this;
    engine::Screen::set_sleep_timeout(engine::Screen::never_sleep);

    engine::SceneObject* manager = engine::Resources::instantiate("_QiroManager");
    if (!manager) return template_fault("_QiroManager");
    manager->set_name("_QiroManager");
    manager->keep_across_loads();
    mc_this = manager->get_component<QiroManager>();
    engine::Log::warning("Create " + manager->name() + " ...");
    if (!mc_this) return start_up_fault("the template _QiroManager has no QiroManager component");

    engine::SceneObject* admob = engine::Resources::instantiate("_QiroSDKOnlyAdmob");
    if (!admob) return template_fault("_QiroSDKOnlyAdmob");
    admob->set_name("_QiroSDKOnlyAdmob");
    admob->keep_across_loads();
    auto* sdk = admob->get_component<QiroSDKOnlyAdmob::QiroSDKOnlyAdmob>();
    if (!sdk) return start_up_fault("the template _QiroSDKOnlyAdmob has no QiroSDKOnlyAdmob component");
    try {
        sdk->Init(QiroPlugin::Platforms::OnAppTryQuit::bind<&QiroManager::OnAppTryQuit>(mc_this));
    } catch (const std::exception& e) {
        // The caller still sends the start-up analytics: they do not depend on the ad identifiers.
        return start_up_fault(e.what());
    }
    engine::Log::warning("Create " + admob->name() + " ...");
    return nullptr;
}

QiroManager::~QiroManager() {
    if (mc_this == this) mc_this = nullptr;
}

void QiroManager::OnAppTryQuit(int32_t _answer) {
    if (_answer < 0) {
        engine::Log::error("pressed the button \"Esc\"");
    } else if (_answer == 0) {
        engine::Log::error("pressed the button \"Continue\"");
    } else {
        engine::Log::error("pressed the button \"Exit\"");
        AppQuit();
    }
}

void QiroManager::reset_for_tests() {
    mc_this = nullptr;
}
