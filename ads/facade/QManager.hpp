// SPDX-License-Identifier: MIT
// The component the game talks to for every advertising and store action. It carries the advertising
// settings of its template and forwards each operation unchanged to the ad manager.
#pragma once
#include <cstdint>
#include <string>

#include "ads/admob_only/QRewards.hpp"
#include "ads/facade/Callbacks.hpp"
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine::scene_io {
class Registry;
}
void register_admob_components(engine::scene_io::Registry& reg);
void register_plugin_components(engine::scene_io::Registry& reg);  // the plugin's own QManager subclass

namespace QiroPlugin::Support {

class QManager : public engine::Component {
  public:
    enum class BannerGravity : int32_t {
        Top = 0,
        Bottom = 1,
        TopLeft = 2,
        TopRight = 3,
        BottomLeft = 4,
        BottomRight = 5
    };

    QManager();
    // The token of the template becomes a secret before anything can print it.
    void on_create() override;

    void BannerShow();
    void BannerHide();
    float BannerGetHeight();
    void InterstitialShow();
    bool RewardAddLoadingStatus(QiroSDKOnlyAdmob::QRewards::delegateLoadingStatus _onLoadingStatus);
    void RewardRemoveLoadingStatus();
    void RewardShow(OnRewardedNotifier _onRewardedNotifier, std::string _key, std::string _value);
    void RewardShowIgnore(OnRewardedNotifier _onRewardedNotifier, std::string _key, std::string _value);
    void ToastShow(int32_t _showTime, std::string _message);
    void PopupsShow(Platforms::OnPopupsShow _onPopupsShow, std::string _callBackParams, std::string _title,
                    std::string _mess, std::string _butYes);
    void PopupsShow(Platforms::OnPopupsShow _onPopupsShow, std::string _callBackParams, std::string _title,
                    std::string _mess, std::string _butYes, std::string _butNo);
    void PopupsShow(Platforms::OnPopupsShow _onPopupsShow, std::string _callBackParams, std::string _title,
                    std::string _mess, std::string _butYes, std::string _butNo, std::string _butLaiter);
    void RateApp();
    void OpenSite();
    void MoreGames();
    void AppTryQuit();
    void AppQuit();

  protected:
    // The start path into the multi-network plugin; nothing in the game calls it
    // (ads/facade/QManager_plugin.cpp).
    void Init(Platforms::OnAppTryQuit _onAppTryQuit);

    bool m_isTesting = false;
    bool m_isCOPPA = false;
    std::string m_DeveloperName;
    std::string m_urlYourSite;
    std::string m_qiroAdsAccountId;
    std::string m_qiroAdsToken;
    std::string m_admobAppId;
    std::string m_facebookAppId;
    bool m_isAdmob = false;
    bool m_isFacebook = false;
    bool m_isNuvexAds = false;
    bool m_isQiroAdvertising = false;
    bool m_isCrossPromotion = false;
    bool m_isExchange = false;
    bool m_bannerStartAwake = false;
    bool m_bannerIsBackgraund = false;

  private:
    engine::Color m_bannerBackgraungColor{0, 0, 0, 0};

  protected:
    BannerGravity m_bannerGravity;

  private:
    int32_t m_interstitialPeriodShow = 0;
    bool m_isBannerNotifier = false;
    bool m_isInterstitialNotifier = false;
    bool m_isRewardNotifier = false;

    // The ready callback of the plugin start path.
    void OnGetInstance();

    friend void ::register_admob_components(engine::scene_io::Registry& reg);
    friend void ::register_plugin_components(engine::scene_io::Registry& reg);
};

}  // namespace QiroPlugin::Support
