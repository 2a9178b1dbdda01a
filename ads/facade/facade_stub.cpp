/*
 * Gives the facade bodies that start no ads: the operations defined here just log their own name,
 * and the instance is a bare component on a new scene object.
 */
#include "ads/facade/QFirebase.hpp"
#include "ads/facade/QiroManager.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"

namespace QiroPlugin::Support {
void QManager::AppTryQuit() { engine::Log::info("AppTryQuit"); }
void QManager::InterstitialShow() { engine::Log::info("InterstitialShow"); }
void QManager::OpenSite() { engine::Log::info("OpenSite"); }
void QManager::RateApp() { engine::Log::info("RateApp"); }
}  // namespace QiroPlugin::Support

QiroManager* QiroManager::mc_this = nullptr;

// As in the full facade, the creating call yields nullptr. A scene must be current by then.
QiroManager* QiroManager::getInstance() {
    if (mc_this) return mc_this;
    auto* obj = engine::Scene::current()->create_object("QiroManager");
    obj->keep_across_loads();
    mc_this = obj->add_component<QiroManager>();
    return nullptr;
}

void QFirebase::Init() {}
