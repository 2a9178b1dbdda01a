#include "ads/plugin/main/Notifiers.hpp"

namespace QiroPlugin::Main {

using Net = Enums::EAdNetworkType;
using Price = Enums::EAdUnitPrice;

void NotifierBanner::OnLoaded(Net n, Price p) {
    LogEvent("NotifierBanner", "OnLoaded", n, p);
}
void NotifierBanner::OnFailedToLoad(Net n, Price p, std::string m) {
    LogEvent("NotifierBanner", "OnFailedToLoad", n, p, &m);
}
void NotifierBanner::OnShowing(Net n, Price p) {
    LogEvent("NotifierBanner", "OnShowing", n, p);
}
void NotifierBanner::OnClicked(Net n, Price p) {
    LogEvent("NotifierBanner", "OnClicked", n, p);
}
void NotifierBanner::OnClosed(Net n, Price p) {
    LogEvent("NotifierBanner", "OnClosed", n, p);
}

void NotifierInterstitial::OnLoaded(Net n, Price p) {
    LogEvent("NotifierInterstitial", "OnLoaded", n, p);
}
void NotifierInterstitial::OnFailedToLoad(Net n, Price p, std::string m) {
    LogEvent("NotifierInterstitial", "OnFailedToLoad", n, p, &m);
}
void NotifierInterstitial::OnShowing(Net n, Price p) {
    LogEvent("NotifierInterstitial", "OnShowing", n, p);
}
void NotifierInterstitial::OnClicked(Net n, Price p) {
    LogEvent("NotifierInterstitial", "OnClicked", n, p);
}
void NotifierInterstitial::OnClosed(Net n, Price p) {
    LogEvent("NotifierInterstitial", "OnClosed", n, p);
}

NotifierReward::NotifierReward() {
    me_adUnitType = Enums::EAdUnitType::_REWARD;
    if (!mc_this) mc_this = this;
}

// A destroyed first notifier frees the slot, so getInstance never hands out a dead one.
NotifierReward::~NotifierReward() {
    if (mc_this == this) mc_this = nullptr;
}

void NotifierReward::OnLoaded(Net n, Price p) {
    LogEvent("NotifierReward", "OnLoaded", n, p);
}
void NotifierReward::OnFailedToLoad(Net n, Price p, std::string m) {
    LogEvent("NotifierReward", "OnFailedToLoad", n, p, &m);
}
void NotifierReward::OnShowing(Net n, Price p) {
    LogEvent("NotifierReward", "OnShowing", n, p);
}
void NotifierReward::OnClicked(Net n, Price p) {
    LogEvent("NotifierReward", "OnClicked", n, p);
}

// A video closed without a reward still answers its requester, with false; one closed after its reward
// finds nothing pending, so the result is delivered exactly once.
void NotifierReward::OnClosed(Net n, Price p) {
    LogEvent("NotifierReward", "OnClosed", n, p);
    if (!mDel_onRewardedNotifier) return;
    auto callback = mDel_onRewardedNotifier;
    mDel_onRewardedNotifier = {};
    callback(false, std::string{}, std::string{});
}

void NotifierReward::OnRewarded(Net n, Price p, bool _isRewardedComplite, std::string _key,
                                std::string _value) {
    LogEvent("NotifierReward", "OnRewarded", n, p);
    if (!mDel_onRewardedNotifier) return;
    auto callback = mDel_onRewardedNotifier;
    mDel_onRewardedNotifier = {};
    callback(_isRewardedComplite, std::move(_key), std::move(_value));
}

}  // namespace QiroPlugin::Main
