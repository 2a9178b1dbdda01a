/*
 * Checks the rewarded video from load to answer: each request must be told yes or no once, with
 * its own key and value, whether the video is watched, closed early, missing, held back by the
 * interval or blocked by another ad. Requests go through the facade to a manager on the simulated
 * SDK, while an Answers object records the replies and the changes in readiness. SDK events raised
 * under a full-screen ad reach the paused game only after the close, so many cases advance the
 * clock once more before reading the answers. The time before which a new request is refused is
 * read through a static function of QRewards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "tests/ads/ads_test_support.hpp"

namespace {

using namespace ads_test;
using QiroSDKOnlyAdmob::AdUnitLoadStatus;
using QiroSDKOnlyAdmob::QRewards;

// Collects what the game would hear. A granted request for "coins" and "5" is stored as "yes
// coins=5", a refused one as "no coins=5", so one comparison covers the result, the pairing with
// the right request and the number of answers.
struct Answers {
    std::vector<std::string> got;
    std::vector<bool> status;
    void On(bool r, std::string k, std::string v) { got.push_back((r ? "yes " : "no ") + k + "=" + v); }
    void Status(bool ready) { status.push_back(ready); }
    // The delegate is bound to this very object, which must therefore stay alive and in place for
    // as long as an answer can still arrive.
    QiroPlugin::Support::OnRewardedNotifier cb() {
        return QiroPlugin::Support::OnRewardedNotifier::bind<&Answers::On>(this);
    }
    QRewards::delegateLoadingStatus listener() {
        return QRewards::delegateLoadingStatus::bind<&Answers::Status>(this);
    }
};

class RewardsTest : public AdsFixture {
  protected:
    // Only the rewarded part is created. The unit's behaviour is set before start(), since the
    // first load is requested there.
    Manager* start_with(nlohmann::json r, float period = 20) {
        sdk::mobile_ads::Simulation::configure({{"units", {{"r", r}}}});
        AdsSetup s;
        s.banners = s.inters = false;
        s.reward_period = period;
        return start(s);
    }
    // The viewer argument says what the automatic viewer does with the four-second video:
    // "complete" watches it to the end, "close" leaves early. Where the automatic viewer is not
    // switched on, the video stays up until the test closes it.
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
    // Registering returns the present state, which is how a late listener learns that a video is
    // already waiting.
    EXPECT_TRUE(m->AddLoadingStatus(a.listener())) << "ready now";
    EXPECT_TRUE(a.status.empty()) << "the listener hears only later changes";
    facade->RewardShow(a.cb(), "coins", "5");
    EXPECT_EQ(shows(), 1u);
    // Longer than the four-second video, so the reward has been granted by now, though the video
    // is still on screen.
    run(4.2);
    EXPECT_TRUE(a.got.empty()) << "granted, but the paused game hears it when the video is closed";
    run(0.5);
    EXPECT_EQ(a.got, (std::vector<std::string>{"yes coins=5"}))
        << "the reward came first; the close adds none";
    // The listener hears false once the shown video is used up, and true only when the load
    // started at the close has been answered a second later.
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
    // The reload takes 0.1 seconds, so a video is ready again after the next run. The refusal of
    // the second request is thus due to the interval and not to a missing video.
    sdk::mobile_ads::Screen::close_fullscreen();  // closed early: false, and a new load
    run(0.2);
    // The stamp is the earliest time for the next ordinary request, not the time of the last show:
    // the show's time plus the period.
    float stamp = QRewards::last_show_time();
    facade->RewardShow(a.cb(), "second", "2");
    EXPECT_EQ(a.got, (std::vector<std::string>{"no first=1", "no second=2"}));
    EXPECT_EQ(shows(), 1u) << "held back without touching the SDK";
    facade->RewardShowIgnore(a.cb(), "third", "3");
    EXPECT_EQ(shows(), 2u);
    EXPECT_EQ(QRewards::last_show_time(), stamp) << "an ignoring request leaves the interval as it was";
    (void)m;
}

// The interval is the reward's own period: 20 s here, where the interstitial's is 7 s.
TEST_F(RewardsTest, TheIntervalIsTheRewardsOwnPeriod) {
    sdk::mobile_ads::Simulation::configure({{"units", {{"r", video("complete", 0.1)}}}});
    AdsSetup s;
    // Set up by hand because start_with leaves the interstitial period at its default, and this
    // case needs the two periods to differ.
    s.banners = s.inters = false;
    s.reward_period = 20;
    s.inter_period = 7;
    start(s);
    run(0.2);
    const double t = now();
    facade->RewardShow(a.cb(), "first", "1");
    ASSERT_EQ(shows(), 1u);
    EXPECT_FLOAT_EQ(QRewards::last_show_time(), static_cast<float>(t) + 20);
    sdk::mobile_ads::Screen::close_fullscreen();
    // Between the two periods: 7.5 seconds would satisfy the interstitial's 7 but not the reward's
    // 20. The video has long been reloaded, so only the interval can refuse the request.
    run(7.5);
    facade->RewardShow(a.cb(), "after the interstitial period", "2");
    EXPECT_EQ(shows(), 1u);
}

TEST_F(RewardsTest, AStampOfNowHoldsTheNextRequestBack) {
    // A period of 0: the stamp is now, and now is not less than now.
    start_with(video("complete", 0.1), 0);
    run(0.2);
    facade->RewardShow(a.cb(), "k", "1");
    ASSERT_EQ(shows(), 1u);
    facade->RewardShow(a.cb(), "k", "2");
    EXPECT_EQ(shows(), 1u) << "the same frame";
    EXPECT_EQ(a.got.back(), "no k=2");
}

TEST_F(RewardsTest, ARequestWithNothingLoadedIsAnsweredAtOnceAndLoadsAgain) {
    // The load needs five seconds and no time passes, so the first load is still in flight when
    // the request arrives.
    Manager* m = start_with(video("complete", 5));
    auto before = loads();
    float stamp = QRewards::last_show_time();
    facade->RewardShow(a.cb(), "k", "v");
    EXPECT_EQ(a.got, (std::vector<std::string>{"no k=v"}));
    // Unlike an interstitial unit, which ignores a load request while it is loading, the rewarded
    // unit starts a new load here.
    EXPECT_EQ(loads(), before + 1);
    EXPECT_EQ(QRewards::last_show_time(), stamp);
    EXPECT_EQ(m->rewards()->unit()->me_adUnitLoadStatus, AdUnitLoadStatus::loading);
}

TEST_F(RewardsTest, ASecondRequestWhileAVideoIsOnScreenIsRefusedAndTheFirstKeepsItsAnswer) {
    sdk::mobile_ads::Simulation::set_auto_viewer(true);
    start_with(video("complete"));
    run(1.1);
    Answers b, c;
    // The ignoring form leaves the stamp alone, so any later change to it could only come from one
    // of the refused requests.
    facade->RewardShowIgnore(a.cb(), "a", "1");
    float stamp = QRewards::last_show_time();
    facade->RewardShowIgnore(b.cb(), "b", "2");
    facade->RewardShow(c.cb(), "c", "3");
    EXPECT_EQ(b.got, (std::vector<std::string>{"no b=2"})) << "answered at once";
    EXPECT_EQ(c.got, (std::vector<std::string>{"no c=3"}));
    EXPECT_EQ(QRewards::last_show_time(), stamp) << "a refused request does not move the interval";
    // Covers the rest of the video and its close. The second requester's count staying at one
    // shows that the video's result goes to its owner alone.
    run(5);
    EXPECT_EQ(a.got, (std::vector<std::string>{"yes a=1"})) << "the first requester hears its video's result";
    EXPECT_EQ(b.got.size(), 1u);
}

// The player closes a video watched to its end, and a request comes before the game has heard the video's
// events: the first requester is still paid, once, and the second hears false.
TEST_F(RewardsTest, ARequestBetweenTheCloseAndItsEventsLeavesTheRewardToTheFirstRequester) {
    // The automatic viewer stays off, so the test decides when the video closes.
    start_with(video("complete"));
    run(1.1);
    Answers b;
    facade->RewardShow(a.cb(), "a", "1");
    run(4.2);  // watched to its end; the reward waits with the paused game
    ASSERT_TRUE(sdk::mobile_ads::Screen::close_fullscreen());
    // No frame runs between the close and this request. The screen is already free, but the reward
    // and close events are still undelivered, and accepting a new request now would put it in the
    // place of the one those events belong to.
    facade->RewardShowIgnore(b.cb(), "b", "2");
    EXPECT_EQ(b.got, (std::vector<std::string>{"no b=2"}));
    run(0.1);
    EXPECT_EQ(a.got, (std::vector<std::string>{"yes a=1"}));
    EXPECT_EQ(b.got, (std::vector<std::string>{"no b=2"}));
}

TEST_F(RewardsTest, ARequestWhileAnInterstitialIsUpIsAnsweredAtOnceAndLeavesTheIntervalFree) {
    // Every unit loads in half a second, so after 0.6 seconds both the interstitial and the video
    // are ready, and only the ad on screen can stop the reward request.
    sdk::mobile_ads::Simulation::configure({{"units", {{"*", {{"latency", 0.5}, {"duration", 2}}}}}});
    AdsSetup s;
    s.banners = false;
    Manager* m = start(s);
    run(0.6);
    m->InterstitialShow();
    ASSERT_TRUE(sdk::mobile_ads::Screen::fullscreen());
    float stamp = QRewards::last_show_time();
    // Counts every trace entry of the rewarded format and not just shows, so an attempt that the
    // SDK turned down would be noticed too.
    auto video_events = [&] {
        std::size_t n = 0;
        for (auto& e : trace.of_kind("ad")) n += e.value("format", "") == "rewarded";
        return n;
    };
    const auto before = video_events();
    facade->RewardShow(a.cb(), "k", "v");
    EXPECT_EQ(a.got, (std::vector<std::string>{"no k=v"})) << "an answer, never silence";
    EXPECT_EQ(QRewards::last_show_time(), stamp);
    EXPECT_EQ(shows(), 0u);
    EXPECT_EQ(video_events(), before) << "the video's SDK is not asked at all";
    // The short run after the close lets the game resume before it asks again.
    sdk::mobile_ads::Screen::close_fullscreen();
    run(0.1);
    // The video is still loaded, and the interval does not hold the next request back.
    facade->RewardShow(a.cb(), "k", "again");
    EXPECT_EQ(shows(), 1u);
}

TEST_F(RewardsTest, AReloadDuringTheVideoIsKeptAtTheClose) {
    // The app is paused under the video, so the retry routine waits; a reload still reaches the unit from
    // outside the game's flow (the unit's own load, as a request that found nothing makes it), and its
    // answer must survive the close.
    struct Case {
        const char* name;
        double close_after;  // seconds after the reload
        AdUnitLoadStatus status;
    };
    // The reload takes one second: closing after 1.5 finds it answered, closing after 0.2 finds it
    // still in flight.
    for (auto c : {Case{"reload answered", 1.5, AdUnitLoadStatus::ready},
                   Case{"reload in flight", 0.2, AdUnitLoadStatus::loading}}) {
        TearDown();
        SetUp();
        trace.events.clear();
        // The recorder belongs to the test object and is not renewed by SetUp(), so answers from
        // the previous round are cleared by hand.
        a.got.clear();
        // The video lasts 500 seconds, so every close here comes before its end and the answer is
        // false.
        Manager* m = start_with({{"latency", 1}, {"duration", 500}});
        run(1.1);
        facade->RewardShowIgnore(a.cb(), "k", "v");
        ASSERT_TRUE(sdk::mobile_ads::Screen::fullscreen()) << c.name;
        m->rewards()->unit()->Load();
        run(c.close_after);
        // Counted just before the close. An ordinary close starts a load, so an unchanged count
        // shows that this one left the earlier reload in place.
        auto at_close = loads();
        sdk::mobile_ads::Screen::close_fullscreen();
        run(0.05);
        EXPECT_EQ(loads(), at_close) << c.name << ": no new load throws the reload's answer away";
        EXPECT_EQ(m->rewards()->unit()->me_adUnitLoadStatus, c.status) << c.name;
        EXPECT_EQ(a.got, (std::vector<std::string>{"no k=v"})) << c.name << ": closed before its end";
        run(1.1);
        EXPECT_EQ(m->rewards()->unit()->me_adUnitLoadStatus, AdUnitLoadStatus::ready) << c.name;
        EXPECT_EQ(loads(), at_close) << c.name;
    }
}

TEST_F(RewardsTest, ALoadThatFailsThenFillsIsShownOnTheNextRequest) {
    // The answers are used up one per load: the first load fails, the second fills.
    Manager* m = start_with({{"answers", {"Network Error", "fill"}}, {"latency", 1}});
    m->AddLoadingStatus(a.listener());
    run(1.1);
    EXPECT_EQ(a.status, (std::vector<bool>{false}));
    facade->RewardShow(a.cb(), "k", "1");
    EXPECT_EQ(a.got, (std::vector<std::string>{"no k=1"})) << "nothing loaded yet";
    // The second load comes from the request that found nothing, not from the retry, which waits
    // at least 50 seconds.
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
    // Failure comes at 1 second and the wait is at most 79, so the second load has started by 80
    // and been answered by 81, inside the 86 seconds simulated so far.
    run(85);
    std::vector<double> at;
    for (auto& e : trace.of_kind("ad"))
        if (e["op"] == "load" && e["format"] == "rewarded") at.push_back(e["t"]);
    ASSERT_GE(at.size(), 2u);
    // The wait counts from the failure, one second after the load. Loads at 0 and 61 would give a
    // pause of 60.
    double pause = at[1] - at[0] - 1;
    EXPECT_GE(pause, 50 - 0.02);
    EXPECT_LE(pause, 79 + 0.02);
    EXPECT_NEAR(pause, std::round(pause), 0.02) << "a whole number of seconds";
    m->RemoveLoadingStatus();
    // Long enough for another retry to load and fail. The times in at were collected before the
    // removal, so an extra answer would make the two sizes differ.
    run(80);
    EXPECT_EQ(a.status.size(), at.size()) << "no answers after the listener was removed";
}

// Over many failed loads the wait before the next is every whole number of seconds from 50 to 79, both ends
// included, and nothing else.
TEST_F(RewardsTest, RetryWaitsCoverFiftyToSeventyNineWholeSeconds) {
    start_with({{"fail", "No Fill"}, {"latency", 1}});
    // Whole-second waits are exact multiples of the 0.25-second step, so frames add no rounding
    // and the tolerance below can be tiny. A cycle averages about 65.5 seconds, which gives some
    // 229 waits for the 30 possible values.
    run(15000, 0.25f);
    std::vector<double> at;
    for (auto& e : trace.of_kind("ad"))
        if (e["op"] == "load" && e["format"] == "rewarded") at.push_back(e["t"]);
    // The set is ordered and drops duplicates: its first element is the shortest wait, its last
    // the longest, and its size the number of different waits. From 50 to 79 there are 30.
    std::set<long> waits;
    for (std::size_t i = 1; i < at.size(); ++i) {
        double wait = at[i] - at[i - 1] - 1;  // the answer takes 1 s
        EXPECT_NEAR(wait, std::round(wait), 1e-6);
        waits.insert(std::lround(wait));
    }
    ASSERT_FALSE(waits.empty());
    EXPECT_EQ(*waits.begin(), 50);
    EXPECT_EQ(*waits.rbegin(), 79);
    EXPECT_EQ(waits.size(), 30u) << "every whole second between";
}

// A retry scheduled by a failure long ago finds a video that a later request's load made ready: it keeps it,
// and the next request shows it.
TEST_F(RewardsTest, AStaleRetryKeepsAReadyVideo) {
    sdk::mobile_ads::Simulation::set_auto_viewer(true);
    Manager* m = start_with({{"answers", {"Network Error", "fill"}}, {"latency", 1}, {"duration", 4}});
    m->AddLoadingStatus(a.listener());
    run(1.1);
    ASSERT_TRUE(m->routine_running("IERewardLoad"));
    facade->RewardShow(a.cb(), "k", "early");  // nothing yet: false, and a load that fills
    run(1.1);
    EXPECT_EQ(a.status, (std::vector<bool>{false, true}));
    // The failure came at 1 second and its wait ends by 80 at the latest; the clock now reaches
    // about 82, so the retry's time has passed. Had it reloaded, the ready video would have been
    // lost and the listener told of a change.
    run(80);  // the retry fires meanwhile
    EXPECT_FALSE(m->routine_running("IERewardLoad"));
    EXPECT_EQ(m->rewards()->unit()->me_adUnitLoadStatus, AdUnitLoadStatus::ready);
    EXPECT_EQ(a.status, (std::vector<bool>{false, true})) << "the listener's last word still holds";
    facade->RewardShow(a.cb(), "k", "late");
    EXPECT_EQ(shows(), 1u);
    // One second more than the video's length, so that it ends, is closed by the automatic viewer
    // and delivers its answer.
    run(5);
    EXPECT_EQ(a.got, (std::vector<std::string>{"no k=early", "yes k=late"}));
}

}  // namespace
