#include "ads/plugin/main/Notifiers.hpp"

namespace QiroPlugin::Main {

NotifierReward::NotifierReward() : LoggingNotifier("NotifierReward", Enums::EAdUnitType::_REWARD) {
    if (!mc_this) mc_this = this;
}

// A destroyed first notifier frees the slot, so getInstance never hands out a dead one.
NotifierReward::~NotifierReward() {
    if (mc_this == this) mc_this = nullptr;
}

void NotifierReward::OnShowing(Enums::EAdNetworkType n, Enums::EAdUnitPrice p) {
    LoggingNotifier::OnShowing(n, p);
    m_isVideoOnScreen = true;
}

// A video closed without a reward still answers its requester, with false; one closed after its reward
// finds nothing pending, so the result is delivered exactly once.
void NotifierReward::OnClosed(Enums::EAdNetworkType n, Enums::EAdUnitPrice p) {
    LoggingNotifier::OnClosed(n, p);
    m_isVideoOnScreen = false;
    Deliver(false, {}, {});
}

void NotifierReward::OnRewarded(Enums::EAdNetworkType n, Enums::EAdUnitPrice p, bool _isRewardedComplite,
                                std::string _key, std::string _value) {
    LogEvent(m_name, "OnRewarded", n, p);
    Deliver(_isRewardedComplite, std::move(_key), std::move(_value));
}

void NotifierReward::Deliver(bool _isRewarded, std::string _key, std::string _value) {
    if (!mDel_onRewardedNotifier) return;
    auto callback = mDel_onRewardedNotifier;
    mDel_onRewardedNotifier = {};
    callback(_isRewarded, std::move(_key), std::move(_value));
}

}  // namespace QiroPlugin::Main
