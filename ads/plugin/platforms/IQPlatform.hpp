// SPDX-License-Identifier: MIT
// The plugin as its caller (the ad facade) sees it.
#pragma once
#include <string>

#include "ads/facade/Callbacks.hpp"
#include "engine/core/math.hpp"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

namespace QiroPlugin::Platforms {

class IQPlatform {
  public:
    virtual ~IQPlatform() = default;
    // Returns true only when this call made the client. A repeated call returns false and its
    // account, package and flag arguments go unused, yet its two callbacks replace the earlier
    // ones.
    virtual bool InitPlatform(OnGetInstance _onGetInstance, OnAppTryQuit _onAppTryQuit,
                              std::string _qiroAdsAccountId, std::string _qiroAdsToken,
                              std::string _packageName, bool _isCOPPA, bool _isTest) = 0;
    // The parent may be null only when all three flags are false. Call it after InitPlatform,
    // because a notifier made without a client stays unconnected.
    virtual void SetNotifier(engine::Transform* _objTransformParent, bool _isBanner, bool _isInterstitial,
                             bool _isReward) = 0;
    // Needs the client from InitPlatform, and has to succeed before RateApp, OpenSite or MoreGames
    // can open anything.
    virtual void SetAdUnitData(std::string _admobAppId, std::string _facebookAppId,
                               engine::SceneObject* _objQiroAdsManager) = 0;
    virtual void CreateBannerXml(bool _startAwake, int32_t _gravity, bool _isBackground,
                                 engine::Color _color) = 0;
    virtual void BannerSetBackgroundColor(engine::Color _color) = 0;
    // A refused request is answered with false from inside this call, so the caller must be ready
    // for its callback before RewardShow returns.
    virtual void RewardShow(bool _isShowIgnore, Support::OnRewardedNotifier _onRewardedNotifier,
                            std::string _key, std::string _value) = 0;
    // The params string is not shown to the user; it comes back as the first argument of the
    // callback, beside the code of the button.
    virtual void PopupsShow(OnPopupsShow _onPopupsShow, std::string _callBackPopupsParams, std::string _title,
                            std::string _mess, std::string _butYes) = 0;
    virtual void PopupsShow(OnPopupsShow _onPopupsShow, std::string _callBackPopupsParams, std::string _title,
                            std::string _mess, std::string _butYes, std::string _butNo) = 0;
    virtual void PopupsShow(OnPopupsShow _onPopupsShow, std::string _callBackPopupsParams, std::string _title,
                            std::string _mess, std::string _butYes, std::string _butNo,
                            std::string _butLaiter) = 0;
    virtual void RateApp() = 0;
    virtual void OpenSite(std::string _urlYourSite) = 0;
    virtual void MoreGames(std::string _DeveloperName) = 0;
};

}  // namespace QiroPlugin::Platforms
