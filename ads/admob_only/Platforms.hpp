// SPDX-License-Identifier: MIT
// The platform selector: the ad-unit-identifier component, the support bridge (one per run), the banner
// height probe, and the store and site addresses.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "ads/admob_only/AdmobPlatform.hpp"
#include "ads/admob_only/IOnSupport.hpp"

namespace engine {
class SceneObject;
}

namespace QiroSDKOnlyAdmob {

class Platforms {
  public:
    static AdmobPlatform* GetPlatformAdmob(engine::SceneObject* _objQiroSDKOnlyAdmob, bool _isTest);
    static IOnSupport* GetPlatformSupport();
    static int32_t GetBannerHeight();
    static std::string RateApp(const std::string& _appIdentifier);
    static std::string OpenSite(const std::string& _urlSite, const std::string& _appIdentifier);
    static void MoreGames(const std::string& _developerName);

    static void reset_for_tests();

  private:
    static std::unique_ptr<IOnSupport> mi_platformSupport;
};

}  // namespace QiroSDKOnlyAdmob
