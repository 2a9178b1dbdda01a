#include "ads/facade/QiroManager.hpp"

#include "ads/admob_only/QiroSDKOnlyAdmob.hpp"
#include "engine/app/resources.hpp"
#include "engine/core/screen.hpp"
#include "engine/core/log.hpp"

QiroManager* QiroManager::mc_this = nullptr;

QiroManager* QiroManager::getInstance() {
    if (mc_this) return mc_this;
    engine::Screen::set_sleep_timeout(engine::Screen::never_sleep);

    engine::SceneObject* manager = engine::Resources::instantiate("_QiroManager");
    if (!manager) return nullptr;  // Resources has logged the missing template
    manager->set_name("_QiroManager");
    manager->keep_across_loads();
    mc_this = manager->get_component<QiroManager>();
    engine::Log::warning("Create " + manager->name() + " ...");
    if (!mc_this) return nullptr;

    engine::SceneObject* admob = engine::Resources::instantiate("_QiroSDKOnlyAdmob");
    if (!admob) return nullptr;
    admob->set_name("_QiroSDKOnlyAdmob");
    admob->keep_across_loads();
    if (auto* sdk = admob->get_component<QiroSDKOnlyAdmob::QiroSDKOnlyAdmob>())
        sdk->Init(QiroPlugin::Platforms::OnAppTryQuit::bind<&QiroManager::OnAppTryQuit>(mc_this));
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
