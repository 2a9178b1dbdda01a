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

TEST_F(RewardsTest, ASecondRequestWhileAVideoIsOnScreenIsRefusedAndTheFirstKeepsItsAnswer) {
    sdk::mobile_ads::Simulation::set_auto_viewer(true);
    start_with(video("complete"));
    run(1.1);
    Answers b, c;
    facade->RewardShowIgnore(a.cb(), "a", "1");
    float stamp = QRewards::last_show_time();
    facade->RewardShowIgnore(b.cb(), "b", "2");
    facade->RewardShow(c.cb(), "c", "3");
    EXPECT_EQ(b.got, (std::vector<std::string>{"no b=2"})) << "answered at once";
    EXPECT_EQ(c.got, (std::vector<std::string>{"no c=3"}));
    EXPECT_EQ(QRewards::last_show_time(), stamp) << "a refused request does not move the interval";
    run(5);
    EXPECT_EQ(a.got, (std::vector<std::string>{"yes a=1"})) << "the first requester hears its video's result";
    EXPECT_EQ(b.got.size(), 1u);
}

TEST_F(RewardsTest, ARequestWhileAnInterstitialIsUpIsAnsweredAtOnceAndLeavesTheIntervalFree) {
    sdk::mobile_ads::Simulation::configure({{"units", {{"*", {{"latency", 0.5}, {"duration", 2}}}}}});
    AdsSetup s;
    s.banners = false;
    Manager* m = start(s);
    run(0.6);
    m->InterstitialShow();
    ASSERT_TRUE(sdk::mobile_ads::Screen::fullscreen());
    float stamp = QRewards::last_show_time();
    facade->RewardShow(a.cb(), "k", "v");
    EXPECT_EQ(a.got, (std::vector<std::string>{"no k=v"})) << "an answer, never silence";
    EXPECT_EQ(QRewards::last_show_time(), stamp);
    EXPECT_EQ(shows(), 0u);
    sdk::mobile_ads::Screen::close_fullscreen();
    run(0.1);
    // The video is still loaded, and the interval does not hold the next request back.
    facade->RewardShow(a.cb(), "k", "again");
    EXPECT_EQ(shows(), 1u);
}

TEST_F(RewardsTest, AReloadDuringTheVideoIsKeptAtTheClose) {
    // The failed first load leaves a retry waiting; it fires while the video of the second load is up.
    struct Case {
        const char* name;
        double close_after;  // seconds after the retry fired
        AdUnitLoadStatus status;
        std::size_t loads_at_close;  // no new load at the close: the reload's own answer counts
    };
    for (auto c : {Case{"reload answered", 1.5, AdUnitLoadStatus::ready, 0},
                   Case{"reload in flight", 0.2, AdUnitLoadStatus::loading, 0}}) {
        TearDown();
        SetUp();
        trace.events.clear();
        Manager* m = start_with({{"answers", {"No Fill", "fill"}}, {"latency", 1}, {"duration", 500}});
        run(1.1);                                    // failed: a retry in 50 to 79 s
        facade->RewardShowIgnore(a.cb(), "k", "v");  // nothing loaded: false, and a load that fills
        run(1.1);
        a.got.clear();
        facade->RewardShowIgnore(a.cb(), "k", "v");
        ASSERT_TRUE(sdk::mobile_ads::Screen::fullscreen()) << c.name;
        auto before = loads();
        while (loads() == before) frame();  // the retry
        run(c.close_after);
        auto at_close = loads();
        sdk::mobile_ads::Screen::close_fullscreen();
        EXPECT_EQ(loads() - at_close, c.loads_at_close) << c.name;
        EXPECT_EQ(m->rewards()->unit()->me_adUnitLoadStatus, c.status) << c.name;
        EXPECT_EQ(a.got, (std::vector<std::string>{"no k=v"})) << c.name << ": closed before its end";
        run(1.1);
        EXPECT_EQ(m->rewards()->unit()->me_adUnitLoadStatus, AdUnitLoadStatus::ready) << c.name;
    }
}

TEST_F(RewardsTest, ALoadThatFailsThenFillsIsShownOnTheNextRequest) {
    Manager* m = start_with({{"answers", {"Network Error", "fill"}}, {"latency", 1}});
    m->AddLoadingStatus(a.listener());
    run(1.1);
    EXPECT_EQ(a.status, (std::vector<bool>{false}));
    facade->RewardShow(a.cb(), "k", "1");
    EXPECT_EQ(a.got, (std::vector<std::string>{"no k=1"})) << "nothing loaded yet";
    run(1.1);
    EXPECT_EQ(a.status, (std::vector<bool>{false, true}));
    facade->RewardShow(a.cb(), "k", "2");
    EXPECT_EQ(shows(), 1u);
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
