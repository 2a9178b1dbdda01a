// SPDX-License-Identifier: MIT
// The three ad-format notifiers that SetNotifier puts on the "_QNotifier" object. Banner and interstitial
// only log; the reward notifier also hands the rewarded-video result to the pending callback, once.
#pragma once
#include <string_view>

#include "ads/facade/Callbacks.hpp"
#include "ads/plugin/support/Notifier.hpp"

namespace QiroPlugin::Main {

using Support::Enums;

// Logs the five lifecycle events under the notifier's class name; a reward is not one of them.
class LoggingNotifier : public Support::Notifier {
  public:
    void OnLoaded(Enums::EAdNetworkType n, Enums::EAdUnitPrice p) override {
        LogEvent(m_name, "OnLoaded", n, p);
    }
    void OnFailedToLoad(Enums::EAdNetworkType n, Enums::EAdUnitPrice p, std::string m) override {
        LogEvent(m_name, "OnFailedToLoad", n, p, &m);
    }
    void OnShowing(Enums::EAdNetworkType n, Enums::EAdUnitPrice p) override {
        LogEvent(m_name, "OnShowing", n, p);
    }
    void OnClicked(Enums::EAdNetworkType n, Enums::EAdUnitPrice p) override {
        LogEvent(m_name, "OnClicked", n, p);
    }
    void OnClosed(Enums::EAdNetworkType n, Enums::EAdUnitPrice p) override {
        LogEvent(m_name, "OnClosed", n, p);
    }

  protected:
    LoggingNotifier(std::string_view _name, Enums::EAdUnitType _adUnitType) : m_name(_name) {
        me_adUnitType = _adUnitType;
    }
    std::string_view m_name;
};

class NotifierBanner : public LoggingNotifier {
  public:
    NotifierBanner() : LoggingNotifier("NotifierBanner", Enums::EAdUnitType::_BANNER) {}
};

class NotifierInterstitial : public LoggingNotifier {
  public:
    NotifierInterstitial() : LoggingNotifier("NotifierInterstitial", Enums::EAdUnitType::_INTERSTITIAL) {}
};

class NotifierReward : public LoggingNotifier {
  public:
    NotifierReward();
    ~NotifierReward() override;

    // The first reward notifier made that still exists, or nullptr.
    static NotifierReward* getInstance() { return mc_this; }
    // Replaces any callback still pending.
    void SetOnRewarded(Support::OnRewardedNotifier _onRewardedNotifier) {
        mDel_onRewardedNotifier = _onRewardedNotifier;
    }
    // A request is open from its show until the video it showed is closed, or until the answer of a show
    // that put nothing on screen. Its answer may come before the close (a reward), and the close of its video
    // must not be taken for the answer of a later request.
    bool IsRequestOpen() const { return static_cast<bool>(mDel_onRewardedNotifier) || m_isVideoOnScreen; }

    void OnShowing(Enums::EAdNetworkType, Enums::EAdUnitPrice) override;
    void OnClosed(Enums::EAdNetworkType, Enums::EAdUnitPrice) override;
    void OnRewarded(Enums::EAdNetworkType, Enums::EAdUnitPrice, bool _isRewardedComplite, std::string _key,
                    std::string _value) override;

  private:
    // Hands the result to the pending callback, if any, and clears it first, so that the callback may ask for
    // the next video at once.
    void Deliver(bool _isRewarded, std::string _key, std::string _value);

    static inline NotifierReward* mc_this = nullptr;
    Support::OnRewardedNotifier mDel_onRewardedNotifier;
    bool m_isVideoOnScreen = false;  // from the SDK's showing event to its closed event
};

}  // namespace QiroPlugin::Main
