// SPDX-License-Identifier: MIT
// Requests that the plugin facade and every platform client share.
#pragma once
#include <cstdint>
#include <string>

#include "ads/facade/QManager.hpp"

namespace QiroPlugin::Platforms {

using BannerGravity = Support::QManager::BannerGravity;

// The facade implements this interface as well as the clients, so a request enters through the
// facade's method and leaves through the client's method of the same name. A method added here has
// to be written on both sides.
class IPlatformClientExtra {
  public:
    virtual ~IPlatformClientExtra() = default;
    // Runs upwards: a client calls the facade's version, which calls the callback given to
    // InitPlatform.
    virtual void OnGetInstance() = 0;
    virtual void ScenarioInit() = 0;
    virtual void SetNetworksParams(bool _isAdmob, bool _isFacebook, bool _isNuvexAds, bool _isCrossPromotion,
                                   bool _isExchange, bool _isQiroAdvertising) = 0;
    virtual void Start() = 0;
    virtual void ApplicationPause(bool _isPause) = 0;
    virtual void BannerShow() = 0;
    virtual void BannerHide() = 0;
    virtual void BannerSetGravity(BannerGravity _gravity) = 0;
    virtual void BannerSetBackground(bool _isShow) = 0;
    // The facade returns 0 while it has no client.
    virtual float BannerGetHeight() = 0;
    virtual void InterstitialSetPeriodShow(int32_t _periodShow) = 0;
    virtual void InterstitialShow() = 0;
    virtual void ToastShow(int32_t _showTime, std::string _message) = 0;
    virtual void AppTryQuit(int32_t _systemLanguage) = 0;
    virtual void OnAppTryQuit(int32_t _answer) = 0;
    virtual void AppQuit() = 0;
};

}  // namespace QiroPlugin::Platforms
