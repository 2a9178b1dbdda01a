/*
 * Finds the identifier component on the manager's object, keeps the single support bridge and
 * builds store and site addresses. RateApp and OpenSite only return an address, while MoreGames
 * opens one.
 */
#include "ads/admob_only/Platforms.hpp"

#include <stdexcept>

#include "ads/admob_only/android/AdmobIdAndroid.hpp"
#include "ads/admob_only/android/SupportAndroid.hpp"
#include "ads/site_address.hpp"
#include "engine/app/app.hpp"
#include "engine/app/url.hpp"
#include "engine/core/scene_object.hpp"

namespace QiroSDKOnlyAdmob {

std::unique_ptr<IOnSupport> Platforms::mi_platformSupport;

AdmobPlatform* Platforms::GetPlatformAdmob(engine::SceneObject* _objQiroSDKOnlyAdmob, bool _isTest) {
    auto* ids = _objQiroSDKOnlyAdmob->get_component<Android::AdmobIdAndroid>();
    // Without its identifiers the ad manager cannot start; the creating call stops here, not in a crash
    // later.
    if (!ids)
        throw std::runtime_error("'" + _objQiroSDKOnlyAdmob->path() + "' has no AdmobIdAndroid component");
    // The caller gets what Init returns, not the component that was looked up.
    return ids->Init(_isTest);
}

// Created on the first call and owned here; callers must not delete it.
IOnSupport* Platforms::GetPlatformSupport() {
    if (!mi_platformSupport) mi_platformSupport = std::make_unique<Android::SupportAndroid>();
    return mi_platformSupport.get();
}

// Before the bridge exists the answer is 1090, above the 400 limit in QBanners, so a landscape
// banner stays a SmartBanner.
int32_t Platforms::GetBannerHeight() {
    return mi_platformSupport ? mi_platformSupport->GetBannerHeight() : 1090;
}

std::string Platforms::RateApp(const std::string& _appIdentifier) {
    // Encoded so that a character such as & cannot end the query value.
    return "market://details?id=" + engine::percent_encode(_appIdentifier);
}

std::string Platforms::OpenSite(const std::string& _urlSite, const std::string& _appIdentifier) {
    return ads::site_page(_urlSite, "/game/" + engine::percent_encode(_appIdentifier));
}

void Platforms::MoreGames(const std::string& _developerName) {
    engine::App::open_url("market://search?q=pub:" + engine::percent_encode(_developerName));
}

// Pointers handed out earlier dangle after this.
void Platforms::reset_for_tests() {
    mi_platformSupport.reset();
}

}  // namespace QiroSDKOnlyAdmob
