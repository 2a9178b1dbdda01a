/*
 * Holds the answer paths of the clients that have no native SDK, together with the few members of
 * ClientDummy and ClientiOS that need a body. An answer enters through a static Native_ function,
 * finds the live iOS client through mc_qiroSdk, and goes on to the QPlatform facade, which holds
 * the callbacks. Ad unit data takes the other direction: the facade asks the client, and the
 * client looks for its platform's component on the scene object.
 */
#include "ads/plugin/platforms/NoNativeClient.hpp"

#include "ads/plugin/main/AdUnitsAndroid.hpp"
#include "ads/plugin/main/AdUnitsiOS.hpp"
#include "ads/plugin/platforms/QPlatform.hpp"
#include "ads/plugin/platforms/dummy/ClientDummy.hpp"
#include "ads/plugin/platforms/ios/ClientNotifier.hpp"
#include "ads/plugin/platforms/ios/ClientiOS.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"

namespace QiroPlugin::Platforms {

void NoNativeClient::OnGetInstance() {
    QPlatform::getInstance()->OnGetInstance();
}
void NoNativeClient::OnPopupsShow(int32_t _butClick) {
    QPlatform::getInstance()->OnPopupsShow(_butClick);
}
// Without a native dialog there is nobody to hand the answer to; it is only logged.
void NoNativeClient::OnAppTryQuit(int32_t _answer) {
    engine::Log::error(">> >> >> " + std::to_string(_answer));
}

namespace Dummy {

ClientDummy::ClientDummy(std::string, std::string, std::string, bool, bool) {}

// The no-op client reads the Android component, so a scene object set up for Android works here
// unchanged. For a null object the result is nullptr, which SetAdUnitData logs before it gives up.
Support::AdUnitData* ClientDummy::GetAdUnitData(engine::SceneObject* _objQiroAdsManager) {
    return _objQiroAdsManager ? _objQiroAdsManager->get_component<Main::AdUnitsAndroid>() : nullptr;
}

}  // namespace Dummy

namespace iOS {

ClientiOS::ClientiOS(std::string, std::string, std::string, bool, bool) {
    // The static entry points have no object of their own, so they reach the client through this
    // pointer. The newest client takes it over.
    mc_qiroSdk = this;
}

// The native entry points must not reach a client that is gone.
ClientiOS::~ClientiOS() {
    // The test matters when clients are swapped: the new one is built and registered before the
    // old one is destroyed, and an unconditional clear would then cut off the new client.
    if (mc_qiroSdk == this) mc_qiroSdk = nullptr;
}

Support::AdUnitData* ClientiOS::GetAdUnitData(engine::SceneObject* _objQiroAdsManager) {
    return _objQiroAdsManager ? _objQiroAdsManager->get_component<Main::AdUnitsiOS>() : nullptr;
}

void ClientiOS::ConnectNotifier(Support::Notifier* _notifierClient, Support::Enums::EAdUnitType _adUnitType) {
    // The notifier takes ownership of the object that reports to it, so the client keeps nothing
    // that it would have to release.
    _notifierClient->KeepClientNotifier(std::make_unique<ClientNotifier>(_notifierClient, _adUnitType));
}

void ClientiOS::Native_OnGetInstance() {
    if (mc_qiroSdk) mc_qiroSdk->OnGetInstance();
}
void ClientiOS::Native_OnRewarded(bool, std::string, std::string) {}
void ClientiOS::Native_OnPopupsShow(int32_t _butClick) {
    if (mc_qiroSdk) mc_qiroSdk->OnPopupsShow(_butClick);
}
void ClientiOS::Native_OnAppTryQuit(int32_t _answer) {
    if (mc_qiroSdk) mc_qiroSdk->OnAppTryQuit(_answer);
}

}  // namespace iOS

}  // namespace QiroPlugin::Platforms
