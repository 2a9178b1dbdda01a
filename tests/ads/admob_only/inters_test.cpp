#include <gtest/gtest.h>

#include "tests/ads/ads_test_support.hpp"

namespace {

using namespace ads_test;
using QiroSDKOnlyAdmob::AdUnitLoadStatus;

class IntersTest : public AdsFixture {
  protected:
    Manager* start_with(nlohmann::json i2, nlohmann::json i1, nlohmann::json i0, float period = 30) {
        sdk::mobile_ads::Simulation::configure({{"units", {{"i2", i2}, {"i1", i1}, {"i0", i0}}}});
        AdsSetup s;
        s.banners = s.reward = false;
        s.inter_period = period;
        return start(s);
    }
    static nlohmann::json fill(double latency = 1) { return {{"latency", latency}}; }
    static nlohmann::json fail(double latency = 1) { return {{"fail", "No Fill"}, {"latency", latency}}; }
    std::size_t shows() { return units("show", "interstitial").size(); }
};

TEST_F(IntersTest, AReadyHighTierIsShownAndTheIntervalHoldsTheNextRequestBackSilently) {
    Manager* m = start_with(fill(), fill(), fill());
    run(1.1);
    double t = now();
    m->InterstitialShow();
    EXPECT_EQ(shows(), 1u);
    EXPECT_FLOAT_EQ(m->inters()->last_show_time(), static_cast<float>(t) + 30);
    EXPECT_EQ(analytics_shows(), (std::vector<std::string>{"true"}));
    sdk::mobile_ads::Screen::close_fullscreen();
    run(2);
    m->InterstitialShow();
    EXPECT_EQ(shows(), 1u);
    EXPECT_EQ(analytics_shows(), (std::vector<std::string>{"true"})) << "held back: no event at all";
}

TEST_F(IntersTest, TheIntervalTestIsStrictlyLessThan) {
    Manager* m = start_with(fill(0.1), fill(0.1), fill(0.1), 0);
    run(0.2);
    m->InterstitialShow();
    m->InterstitialShow();  // same frame: the stamp is now, and now is not less than now
    EXPECT_EQ(analytics_shows(), (std::vector<std::string>{"true"}));
    sdk::mobile_ads::Screen::close_fullscreen();  // the high tier reloads at once
    frame();
    m->InterstitialShow();  // a later frame: due, but nothing ready yet
    EXPECT_EQ(analytics_shows(), (std::vector<std::string>{"true", "false"}));
    run(0.2);
    m->InterstitialShow();
    EXPECT_EQ(analytics_shows(), (std::vector<std::string>{"true", "false", "true"}));
    EXPECT_EQ(shows(), 2u);
}

TEST_F(IntersTest, AMissReportsFalseCancelsThePendingRetryAndReloadsTheTop) {
    Manager* m = start_with(fail(), fail(), fail());
    run(3.1);
    ASSERT_TRUE(m->routine_running("IEIntersLoad"));
    auto loads = units("load", "interstitial").size();
    m->InterstitialShow();
    EXPECT_EQ(analytics_shows(), (std::vector<std::string>{"false"}));
    EXPECT_FALSE(m->routine_running("IEIntersLoad"));
    EXPECT_EQ(units("load", "interstitial").size(), loads + 1);
    EXPECT_EQ(units("load", "interstitial").back(), "i2");
    // A miss while the top is still loading starts nothing new.
    m->inters()->Show();
    EXPECT_EQ(units("load", "interstitial").size(), loads + 1);
    EXPECT_EQ(analytics_shows(), (std::vector<std::string>{"false", "false"}));
}

TEST_F(IntersTest, WhenEveryTierFailsTheTopIsTriedAgainAfter21To34Seconds) {
    start_with(fail(), fail(), fail());
    run(80);
    std::vector<double> top;
    for (auto& e : trace.of_kind("ad"))
        if (e["op"] == "load" && e["unit"] == "i2") top.push_back(e["t"]);
    ASSERT_GE(top.size(), 3u);
    for (std::size_t i = 1; i < top.size(); ++i) {
        double pause = top[i] - top[i - 1] - 3;  // three failures of one second each before the pause
        EXPECT_GE(pause, 21 - 0.02);
        EXPECT_LE(pause, 34 + 0.02);
    }
}

// A unit that is loading or ready ignores a further load request.
TEST_F(IntersTest, AReadyOrLoadingUnitIsNotLoadedAgain) {
    Manager* m = start_with(fill(), fill(), fill());
    m->inters()->InterViewInit();  // still loading
    run(1.1);
    ASSERT_EQ(m->inters()->unit(2)->me_adUnitLoadStatus, AdUnitLoadStatus::ready);
    m->inters()->InterViewInit();  // ready
    run(1.1);
    EXPECT_EQ(units("load", "interstitial"), (std::vector<std::string>{"i2"}));
    EXPECT_EQ(m->inters()->active(), m->inters()->unit(2));
}

TEST_F(IntersTest, TheUnitThatLoadedLastIsShownNext) {
    Manager* m = start_with(fail(), fill(), fill());
    run(2.1);
    EXPECT_EQ(m->inters()->active(), m->inters()->unit(1));
    // The high tier loads later: it becomes the one to show.
    sdk::mobile_ads::Simulation::configure({{"units", {{"*", fill()}}}});
    m->inters()->InterViewInit();
    run(1.1);
    EXPECT_EQ(m->inters()->active(), m->inters()->unit(2));
    // A low tier that loads after it takes its place, though the medium one is still ready.
    m->inters()->unit(0)->Init();
    run(1.1);
    EXPECT_EQ(m->inters()->active(), m->inters()->unit(0));
    EXPECT_EQ(m->inters()->unit(1)->me_adUnitLoadStatus, AdUnitLoadStatus::ready);
}

TEST_F(IntersTest, AfterACloseTheTopReloadsAndRequestsMissUntilItHasLoaded) {
    Manager* m = start_with(fill(), fill(), fill(), 0);
    run(1.1);
    m->InterstitialShow();
    sdk::mobile_ads::Screen::close_fullscreen();
    EXPECT_EQ(m->inters()->unit(2)->me_adUnitLoadStatus, AdUnitLoadStatus::loading);
    EXPECT_EQ(units("load", "interstitial").size(), 2u);
    frame();
    m->InterstitialShow();
    EXPECT_EQ(analytics_shows(), (std::vector<std::string>{"true", "false"}));
    EXPECT_EQ(m->inters()->active()->me_adUnitLoadStatus, AdUnitLoadStatus::loading);
}

TEST_F(IntersTest, OnlyAnInterstitialThatReallyShowsIsReportedAndHoldsTheNextBack) {
    // With ads off, or over a rewarded video already on screen, the ready unit shows nothing: no "true",
    // no stamp, and the unit stays ready for a later request.
    struct Case {
        const char* name;
        bool ads_off, video_up;
    };
    for (auto c : {Case{"ads off", true, false}, Case{"a video up", false, true}}) {
        TearDown();
        SetUp();
        trace.events.clear();
        sdk::mobile_ads::Simulation::configure({{"units", {{"*", fill()}}}});
        AdsSetup s;
        s.banners = false;
        Manager* m = start(s);
        run(1.1);
        if (c.video_up) {
            struct Sink {
                void On(bool, std::string, std::string) {}
            } sink;
            m->RewardShow(true, QiroPlugin::Support::OnRewardedNotifier::bind<&Sink::On>(&sink), "k", "v");
            ASSERT_TRUE(sdk::mobile_ads::Screen::fullscreen());
        }
        QSupport::m_isDisableAds = c.ads_off;
        float stamp = m->inters()->last_show_time();
        m->InterstitialShow();
        EXPECT_EQ(shows(), 0u) << c.name;
        EXPECT_TRUE(analytics_shows().empty()) << c.name;
        EXPECT_EQ(m->inters()->last_show_time(), stamp) << c.name;
        EXPECT_EQ(m->inters()->active()->me_adUnitLoadStatus, AdUnitLoadStatus::ready) << c.name;
        // Once nothing is in the way, the same unit shows.
        QSupport::m_isDisableAds = false;
        sdk::mobile_ads::Screen::close_fullscreen();
        run(0.1);
        m->InterstitialShow();
        EXPECT_EQ(shows(), 1u) << c.name;
        EXPECT_EQ(analytics_shows(), (std::vector<std::string>{"true"})) << c.name;
    }
}

TEST_F(IntersTest, ALowerTierThatBecomesReadyLastIsShownOverAWaitingHigherOne) {
    // High fails, then fills; medium fails; low is slow. A miss starts the high tier again while the low
    // one still loads: the high tier is ready first, the low one last, and the low one is shown.
    Manager* m = start_with({{"answers", {"No Fill", "fill"}}, {"latency", 1}}, fail(1),
                            {{"answers", {"fill"}}, {"latency", 5}});
    run(2.1);  // high and medium failed, low loading until 7 s
    m->InterstitialShow();
    EXPECT_EQ(analytics_shows(), (std::vector<std::string>{"false"}));
    run(1.1);
    ASSERT_EQ(m->inters()->active(), m->inters()->unit(2));
    run(4);
    EXPECT_EQ(m->inters()->active(), m->inters()->unit(0));
    EXPECT_EQ(m->inters()->unit(2)->me_adUnitLoadStatus, AdUnitLoadStatus::ready) << "still waiting";
    m->InterstitialShow();
    EXPECT_EQ(units("show", "interstitial"), (std::vector<std::string>{"i0"}));
}

// Once the unit that loaded last has been shown and closed, the reload from the top (or its step down) may
// reach a tier that still waits ready: it ignores the load, so no load reports it. It must become the one
// to show, not leave every request missing for the rest of the run.
TEST_F(IntersTest, ATierLeftWaitingReadyIsShownAfterTheLastLoadedOneClosed) {
    struct Case {
        const char* name;
        nlohmann::json i2, i1;
        const char* waiting;
    };
    const nlohmann::json slow_fill = {{"answers", {"fill"}}, {"latency", 5}};
    for (const auto& c : {
             Case{"the top waits", {{"answers", {"No Fill", "fill"}}, {"latency", 1}}, fail(1), "i2"},
             Case{"the middle waits", fail(0.5), {{"answers", {"No Fill", "fill"}}, {"latency", 3}}, "i1"},
         }) {
        TearDown();
        SetUp();
        trace.events.clear();
        Manager* m = start_with(c.i2, c.i1, slow_fill, 0);
        run(4);
        m->InterstitialShow();  // nothing ready yet: the miss starts the top again
        run(5);
        ASSERT_EQ(m->inters()->active(), m->inters()->unit(0)) << c.name;
        m->InterstitialShow();
        sdk::mobile_ads::Screen::close_fullscreen();
        run(2);
        ASSERT_EQ(m->inters()->unit(0)->me_adUnitLoadStatus, AdUnitLoadStatus::none) << c.name;
        m->InterstitialShow();
        EXPECT_EQ(units("show", "interstitial"), (std::vector<std::string>{"i0", c.waiting})) << c.name;
        EXPECT_EQ(analytics_shows(), (std::vector<std::string>{"false", "true", "true"})) << c.name;
    }
}

// A tier left ready below the shown one does not take over while the top reloads after the close: until
// the top has answered, a request misses.
TEST_F(IntersTest, AReadyLowerTierWaitsWhileTheTopReloadsAfterAClose) {
    Manager* m = start_with(fail(), fill(), fill(), 0);
    run(2.1);
    sdk::mobile_ads::Simulation::configure({{"units", {{"*", fill()}}}});
    m->inters()->InterViewInit();
    run(1.1);
    ASSERT_EQ(m->inters()->active(), m->inters()->unit(2));
    m->InterstitialShow();
    sdk::mobile_ads::Screen::close_fullscreen();
    frame();
    m->InterstitialShow();
    EXPECT_EQ(units("show", "interstitial"), (std::vector<std::string>{"i2"}));
    EXPECT_EQ(analytics_shows(), (std::vector<std::string>{"true", "false"}));
    run(1.1);
    m->InterstitialShow();
    EXPECT_EQ(units("show", "interstitial"), (std::vector<std::string>{"i2", "i2"}));
}

TEST_F(IntersTest, AClickOnTheAdIsCounted) {
    Manager* m = start_with(fill(), fill(), fill());
    run(1.1);
    m->InterstitialShow();
    sdk::mobile_ads::Screen::click_fullscreen();
    EXPECT_EQ(sdk::analytics::Analytics::recorded().size(), 1u) << "the paused game hears it later";
    sdk::mobile_ads::Screen::close_fullscreen();
    frame();
    auto events = sdk::analytics::Analytics::recorded();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].name, "InterClick");
    EXPECT_EQ(events[1].params, (std::vector<sdk::analytics::Parameter>{{"ckick", int32_t{1}}}));
}

// A unit loads again with a new SDK object, and the old one is destroyed first: after a shown ad's close,
// and after a failed load when a request misses.
TEST_F(IntersTest, TheOldInterstitialIsDestroyedBeforeItsUnitLoadsAgain) {
    struct Case {
        const char* name;
        bool fills;
    };
    for (auto c : {Case{"after a close", true}, Case{"after a failure", false}}) {
        TearDown();
        SetUp();
        trace.events.clear();
        Manager* m = c.fills ? start_with(fill(), fill(), fill(), 0) : start_with(fail(), fail(), fail(), 0);
        run(3.1);
        m->InterstitialShow();
        if (c.fills) sdk::mobile_ads::Screen::close_fullscreen();
        frame();
        std::vector<std::string> top;
        for (auto& e : trace.of_kind("ad"))
            if (e.value("unit", "") == "i2" && (e["op"] == "load" || e["op"] == "destroy"))
                top.push_back(e["op"]);
        EXPECT_EQ(top, (std::vector<std::string>{"load", "destroy", "load"})) << c.name;
    }
}

}  // namespace
