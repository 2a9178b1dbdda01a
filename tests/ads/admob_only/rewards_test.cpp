#include <gtest/gtest.h>

#include "tests/ads/ads_test_support.hpp"

namespace {

using namespace ads_test;
using QiroSDKOnlyAdmob::AdUnitLoadStatus;
using QiroSDKOnlyAdmob::QRewards;

struct Answers {
    std::vector<std::string> got;
    std::vector<bool> status;
    void On(bool r, std::string k, std::string v) { got.push_back((r ? "yes " : "no ") + k + "=" + v); }
    void Status(bool ready) { status.push_back(ready); }
    QiroPlugin::Support::OnRewardedNotifier cb() {
        return QiroPlugin::Support::OnRewardedNotifier::bind<&Answers::On>(this);
    }
    QRewards::delegateLoadingStatus listener() {
        return QRewards::delegateLoadingStatus::bind<&Answers::Status>(this);
    }
};

class RewardsTest : public AdsFixture {
  protected:
    Manager* start_with(nlohmann::json r, float period = 20) {
        sdk::mobile_ads::Simulation::configure({{"units", {{"r", r}}}});
        AdsSetup s;
        s.banners = s.inters = false;
        s.reward_period = period;
        return start(s);
    }
    static nlohmann::json video(const char* viewer, double latency = 1) {
        return {{"latency", latency}, {"duration", 4}, {"rewarded", viewer}};
    }
    std::size_t shows() { return units("show", "rewarded").size(); }
    std::size_t loads() { return units("load", "rewarded").size(); }
    Answers a;
};

TEST_F(RewardsTest, AWatchedVideoAnswersTrueOnceAndTheNextLoadStartsAtTheClose) {
    sdk::mobile_ads::Simulation::set_auto_viewer(true);
    Manager* m = start_with(video("complete"));
    run(1.1);
    EXPECT_TRUE(m->AddLoadingStatus(a.listener())) << "ready now";
    EXPECT_TRUE(a.status.empty()) << "the listener hears only later changes";
    facade->RewardShow(a.cb(), "coins", "5");
    EXPECT_EQ(shows(), 1u);
    run(4.2);
    EXPECT_EQ(a.got, (std::vector<std::string>{"yes coins=5"})) << "the reward, before the close";
    run(0.5);
    EXPECT_EQ(a.got, (std::vector<std::string>{"yes coins=5"})) << "the close does not answer again";
    EXPECT_EQ(a.status, (std::vector<bool>{false}));
    EXPECT_EQ(loads(), 2u);
    run(1.1);
    EXPECT_EQ(a.status, (std::vector<bool>{false, true}));
}

TEST_F(RewardsTest, AVideoClosedEarlyAnswersFalseOnce) {
    sdk::mobile_ads::Simulation::set_auto_viewer(true);
    start_with(video("close"));
    run(1.1);
    facade->RewardShow(a.cb(), "k", "v");
    run(5);
    EXPECT_EQ(a.got, (std::vector<std::string>{"no k=v"}));
}

TEST_F(RewardsTest, ASecondRequestWithinThePeriodIsAnsweredAtOnceUnlessItIgnoresThePeriod) {
    Manager* m = start_with(video("complete", 0.1));
    run(0.2);
    facade->RewardShow(a.cb(), "first", "1");
    sdk::mobile_ads::Screen::close_fullscreen();  // closed early: false, and a new load
    run(0.2);
    float stamp = QRewards::last_show_time();
    facade->RewardShow(a.cb(), "second", "2");
    EXPECT_EQ(a.got, (std::vector<std::string>{"no first=1", "no second=2"}));
    EXPECT_EQ(shows(), 1u) << "held back without touching the SDK";
    facade->RewardShowIgnore(a.cb(), "third", "3");
    EXPECT_EQ(shows(), 2u);
    EXPECT_EQ(QRewards::last_show_time(), stamp) << "an ignoring request leaves the interval as it was";
    (void)m;
}

TEST_F(RewardsTest, ARequestWithNothingLoadedIsAnsweredAtOnceAndLoadsAgain) {
    Manager* m = start_with(video("complete", 5));
    auto before = loads();
    float stamp = QRewards::last_show_time();
    facade->RewardShow(a.cb(), "k", "v");
    EXPECT_EQ(a.got, (std::vector<std::string>{"no k=v"}));
    EXPECT_EQ(loads(), before + 1);
    EXPECT_EQ(QRewards::last_show_time(), stamp);
    EXPECT_EQ(m->rewards()->unit()->me_adUnitLoadStatus, AdUnitLoadStatus::loading);
}

TEST_F(RewardsTest, ASecondRequestWhileAVideoIsOnScreenTakesOverTheAnswer) {
    sdk::mobile_ads::Simulation::set_auto_viewer(true);
    start_with(video("complete"));
    run(1.1);
    Answers b;
    facade->RewardShowIgnore(a.cb(), "a", "1");
    facade->RewardShowIgnore(b.cb(), "b", "2");  // nothing loaded now: b hears false at once
    run(5);
    EXPECT_TRUE(a.got.empty()) << "the first requester is never answered";
    EXPECT_EQ(b.got, (std::vector<std::string>{"no b=2"}));
}

TEST_F(RewardsTest, AFailedLoadTellsTheListenerAndRetriesAfterWholeSeconds) {
    Manager* m = start_with({{"fail", "No Fill"}, {"latency", 1}});
    m->AddLoadingStatus(a.listener());
    run(1.1);
    EXPECT_EQ(a.status, (std::vector<bool>{false}));
    EXPECT_TRUE(m->routine_running("IERewardLoad"));
    run(85);
    std::vector<double> at;
    for (auto& e : trace.of_kind("ad"))
        if (e["op"] == "load" && e["format"] == "rewarded") at.push_back(e["t"]);
    ASSERT_GE(at.size(), 2u);
    double pause = at[1] - at[0] - 1;
    EXPECT_GE(pause, 50 - 0.02);
    EXPECT_LE(pause, 79 + 0.02);
    EXPECT_NEAR(pause, std::round(pause), 0.02) << "a whole number of seconds";
    m->RemoveLoadingStatus();
    run(80);
    EXPECT_EQ(a.status.size(), at.size()) << "no answers after the listener was removed";
}

}  // namespace
