// The three ad-format notifiers that SetNotifier puts on the "_QNotifier" object. Banner and interstitial
// only log; the reward notifier also hands the rewarded-video result to the pending callback, once.
#pragma once
#include "ads/facade/Callbacks.hpp"
#include "ads/plugin/support/Notifier.hpp"

namespace QiroPlugin::Main {

using Support::Enums;

class NotifierBanner : public Support::Notifier {
  public:
    NotifierBanner() { me_adUnitType = Enums::EAdUnitType::_BANNER; }
    void OnLoaded(Enums::EAdNetworkType, Enums::EAdUnitPrice) override;
    void OnFailedToLoad(Enums::EAdNetworkType, Enums::EAdUnitPrice, std::string) override;
    void OnShowing(Enums::EAdNetworkType, Enums::EAdUnitPrice) override;
    void OnClicked(Enums::EAdNetworkType, Enums::EAdUnitPrice) override;
    void OnClosed(Enums::EAdNetworkType, Enums::EAdUnitPrice) override;
};

class NotifierInterstitial : public Support::Notifier {
  public:
    NotifierInterstitial() { me_adUnitType = Enums::EAdUnitType::_INTERSTITIAL; }
    void OnLoaded(Enums::EAdNetworkType, Enums::EAdUnitPrice) override;
    void OnFailedToLoad(Enums::EAdNetworkType, Enums::EAdUnitPrice, std::string) override;
    void OnShowing(Enums::EAdNetworkType, Enums::EAdUnitPrice) override;
    void OnClicked(Enums::EAdNetworkType, Enums::EAdUnitPrice) override;
    void OnClosed(Enums::EAdNetworkType, Enums::EAdUnitPrice) override;
};

class NotifierReward : public Support::Notifier {
  public:
    NotifierReward();
    ~NotifierReward() override;

    // The first reward notifier made that still exists, or nullptr.
    static NotifierReward* getInstance() { return mc_this; }
    // Replaces any callback still pending.
    void SetOnRewarded(Support::OnRewardedNotifier _onRewardedNotifier) {
        mDel_onRewardedNotifier = _onRewardedNotifier;
    }

    void OnLoaded(Enums::EAdNetworkType, Enums::EAdUnitPrice) override;
    void OnFailedToLoad(Enums::EAdNetworkType, Enums::EAdUnitPrice, std::string) override;
    void OnShowing(Enums::EAdNetworkType, Enums::EAdUnitPrice) override;
    void OnClicked(Enums::EAdNetworkType, Enums::EAdUnitPrice) override;
    void OnClosed(Enums::EAdNetworkType, Enums::EAdUnitPrice) override;
    void OnRewarded(Enums::EAdNetworkType, Enums::EAdUnitPrice, bool _isRewardedComplite, std::string _key,
                    std::string _value) override;

  private:
    static inline NotifierReward* mc_this = nullptr;
    Support::OnRewardedNotifier mDel_onRewardedNotifier;
};

}  // namespace QiroPlugin::Main
