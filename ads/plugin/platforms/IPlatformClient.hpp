// SPDX-License-Identifier: MIT
// What a platform client does for the plugin facade: ad unit data, network data, banner layout, rewarded
// videos and pop-ups, and the connection of each notifier to the native side.
#pragma once
#include <string>

#include "ads/plugin/platforms/IPlatformClientExtra.hpp"
#include "ads/plugin/support/AdUnitData.hpp"
#include "ads/plugin/support/Notifier.hpp"

namespace engine {
class SceneObject;
}

namespace QiroPlugin::Platforms {

class IPlatformClient : public IPlatformClientExtra {
  public:
    virtual Support::AdUnitData* GetAdUnitData(engine::SceneObject* _objQiroAdsManager) = 0;
    virtual void AddNetworkAdmobData(std::string _admobAppId, std::string _admobBannerLow,
                                     std::string _admobBannerMedium, std::string _admobBannerHigh,
                                     std::string _admobInterstitialLow, std::string _admobInterstitialMedium,
                                     std::string _admobInterstitialHigh, std::string _admobRewardLow) = 0;
    virtual void AddNetworkFacebookData(std::string _facebookAppId, std::string _facebookBannerLow,
                                        std::string _facebookBannerMedium, std::string _facebookBannerHigh,
                                        std::string _facebookInterstitialLow,
                                        std::string _facebookInterstitialMedium,
                                        std::string _facebookInterstitialHigh,
                                        std::string _facebookRewardLow) = 0;
    virtual void AddNetworkNuvexAdsData(std::string _nuvexGameId) = 0;
    virtual void CreateBannerXml(bool _startAwake, int32_t _gravity, bool _isBackground,
                                 std::string _color) = 0;
    virtual void BannerSetBackgroundColor(std::string _color) = 0;
    virtual void RewardShow(bool _isShowIgnore, std::string _key, std::string _value) = 0;
    virtual void PopupsShow(std::string _title, std::string _mess, std::string _butYes) = 0;
    virtual void PopupsShow(std::string _title, std::string _mess, std::string _butYes,
                            std::string _butNo) = 0;
    virtual void PopupsShow(std::string _title, std::string _mess, std::string _butYes, std::string _butNo,
                            std::string _butLaiter) = 0;
    virtual void OnPopupsShow(int32_t _butClick) = 0;
    // Connects a notifier that SetNotifier made to the native side: the platform's ClientNotifier form
    // (the Android proxy, the iOS no-op object, or the no-op client's static no-op).
    virtual void ConnectNotifier(Support::Notifier* _notifierClient,
                                 Support::Enums::EAdUnitType _adUnitType) = 0;
};

}  // namespace QiroPlugin::Platforms
