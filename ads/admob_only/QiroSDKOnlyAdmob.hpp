// SPDX-License-Identifier: MIT
// The ad manager: starts the ads SDK, creates the banner and interstitial waterfalls and the rewarded video
// as its settings allow, hosts their retry routines, and carries out what the facade forwards.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "ads/admob_only/AdmobPlatform.hpp"
#include "ads/admob_only/QBanners.hpp"
#include "ads/admob_only/QInters.hpp"
#include "ads/admob_only/QRewards.hpp"
#include "ads/facade/Callbacks.hpp"
#include "engine/core/component.hpp"

namespace engine::scene_io {
class Registry;
}
void register_admob_components(engine::scene_io::Registry& reg);

namespace QiroSDKOnlyAdmob {

using QiroPlugin::Platforms::OnAppTryQuit;
using QiroPlugin::Platforms::OnPopupsShow;
using QiroPlugin::Support::OnRewardedNotifier;

class QiroSDKOnlyAdmob : public engine::Component {
  public:
    QiroSDKOnlyAdmob() { wants_frame = false; }
    ~QiroSDKOnlyAdmob() override;

    static QiroSDKOnlyAdmob* getInstance() { return mc_this; }
    bool s_isCOPPA() const { return m_forChildrenUnder13YearsOld; }

    void Init(OnAppTryQuit _onAppTryQuit);
    void CreateInters();
    void CreateReward();

    void BannerShow();
    void BannerHide();
    float GetBannerHeight();
    void InterstitialShow();
    bool AddLoadingStatus(QRewards::delegateLoadingStatus _onLoadingStatus);
    void RemoveLoadingStatus();
    void RewardShow(bool _isRewardShowIgnory, OnRewardedNotifier _onRewardedNotifier, std::string _rewardKey,
                    std::string _rewardValue);
    engine::Routine IEBannersLoad();
    engine::Routine IEIntersLoad();
    engine::Routine IERewardLoad();
    void ToastShow(int32_t _showTime, std::string _message);
    void PopupsShow(OnPopupsShow _onPopupsShow, std::string _callBackParams, std::string _title,
                    std::string _mess, std::string _butYes);
    void PopupsShow(OnPopupsShow _onPopupsShow, std::string _callBackParams, std::string _title,
                    std::string _mess, std::string _butYes, std::string _butNo);
    void PopupsShow(OnPopupsShow _onPopupsShow, std::string _callBackParams, std::string _title,
                    std::string _mess, std::string _butYes, std::string _butNo, std::string _butLaiter);
    void RateApp();
    void OpenSite();
    void MoreGames();
    void AppTryQuit();
    void AppQuit();

    AdmobPlatform* mc_admobPlatform = nullptr;  // not set in the editor
    float m_showInterPeriod = 0;
    float m_showRewardPeriod = 0;

    // When the earliest waiting instance of a retry routine calls (game time), for the ad inspector.
    enum class Retry { banners = 0, inters = 1, reward = 2 };
    std::optional<double> retry_due(Retry _which) const;
    bool use_banners() const { return m_isUseBanners; }
    bool use_inters() const { return m_isUseInters; }
    bool use_reward() const { return m_isUseReward; }

    QBanners* banners() const { return mc_banners.get(); }
    QInters* inters() const { return mc_inters.get(); }
    QRewards* rewards() const { return mc_rewards.get(); }

    // Forget the singletons of the ad manager and its units (tests; the scene owns the components).
    static void reset_for_tests();

  private:
    void CreateBanners();

    static QiroSDKOnlyAdmob* mc_this;
    std::unique_ptr<QBanners> mc_banners;
    std::unique_ptr<QInters> mc_inters;
    std::unique_ptr<QRewards> mc_rewards;
    std::array<std::multiset<double>, 3> m_retries;

    bool m_isTest = false;
    bool m_forChildrenUnder13YearsOld = false;
    bool m_isUseBanners = false;
    bool m_isUseInters = false;
    bool m_isUseReward = false;
    std::string m_developerName;
    std::string m_urlSite;

    friend void ::register_admob_components(engine::scene_io::Registry& reg);
};

}  // namespace QiroSDKOnlyAdmob
