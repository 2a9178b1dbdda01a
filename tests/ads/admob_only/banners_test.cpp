/*
 * Drives a three-tier banner waterfall against the simulated ad network and checks which tier
 * loads, shows, hides or is destroyed as answers arrive. start_with() scripts the network per tier
 * and starts a manager; run() then advances game time, and the checks read the manager's state,
 * the traced ad operations and the log. Tier 2 (b2) is tried first, and a failure on the first
 * pass moves on to b1, then b0. Run lengths slightly exceed the summed latencies, such as 2.1 s
 * for two answers of 1 s, so the awaited answer has landed. Some tests call a unit's handlers
 * directly, without waiting for the network.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ads/admob_only/AdOverlay.hpp"
#include "engine/input/input_layers.hpp"
#include "tests/ads/ads_test_support.hpp"

namespace {

using namespace ads_test;
using QiroSDKOnlyAdmob::AdUnitLoadStatus;
using QiroSDKOnlyAdmob::QBanners;
using Code = QBanners::BannerFailedCode;

class BannersTest : public AdsFixture {
  protected:
    // What the network answers each banner tier; interstitials and the reward stay out of the way.
    Manager* start_with(nlohmann::json b2, nlohmann::json b1, nlohmann::json b0) {
        // Must come before start(), which already requests b2 before any frame has been run;
        // configured later, the script would miss that first load.
        sdk::mobile_ads::Simulation::configure({{"units", {{"b2", b2}, {"b1", b1}, {"b0", b0}}}});
        AdsSetup s;
        s.inters = s.reward = false;
        return start(s);
    }
    // -1 stands for "no tier is active", so a test can compare the result with an index without
    // dereferencing a null banner.
    int active(Manager* m) { return m->banners()->active() ? m->banners()->active()->GetIndex() : -1; }
    // nlohmann reads a braced list of pairs that each begin with a string as an object, so this is
    // {"latency": 1} and not an array.
    static nlohmann::json fill(double latency = 1) { return {{"latency", latency}}; }
    static nlohmann::json fail(const char* text, double latency = 1) {
        return {{"fail", text}, {"latency", latency}};
    }
};

TEST_F(BannersTest, TheHighTierLoadsFirstAndIsShownAlone) {
    Manager* m = start_with(fill(), fill(), fill());
    run(1.1);
    EXPECT_EQ(active(m), 2);
    // b2 fills at 1 s and ends the pass, so b1 and b0 are never requested although both would
    // fill.
    EXPECT_EQ(units("load", "banner"), (std::vector<std::string>{"b2"}));
    EXPECT_EQ(units("show", "banner"), (std::vector<std::string>{"b2"}));
    EXPECT_TRUE(log.has(engine::LogLevel::warning, ">__Banner: Loaded - index = 2"));
    // 100 px of 1280 on a portrait screen, times two.
    EXPECT_FLOAT_EQ(m->GetBannerHeight(), 100.0f / 1280.0f * 2.0f);
}

// A new load of the shown tier (the SDK refreshing it) changes nothing: it is not hidden and shown again.
TEST_F(BannersTest, AReloadOfTheShownTierLeavesItAsItIs) {
    Manager* m = start_with({{"latency", 1}, {"refresh", 2}}, fill(), fill());
    run(1.1);
    ASSERT_EQ(active(m), 2);
    run(4.5);  // the shown view reloads twice by itself
    EXPECT_EQ(active(m), 2);
    EXPECT_EQ(units("show", "banner"), (std::vector<std::string>{"b2"}));
    // A hide followed by a new show would leave the view visible at the end, so the operations are
    // checked as well as the final state.
    EXPECT_TRUE(units("hide", "banner").empty());
    EXPECT_TRUE(m->banners()->unit(2)->view()->is_visible());
}

TEST_F(BannersTest, EachFailureStepsDownAndAHigherTierReplacesTheShownOne) {
    // b2 fails at 1 s, which starts b1; b1 fills at 2 s, just inside the 2.1 s run.
    Manager* m = start_with(fail("No Fill"), fill(), fill());
    run(2.1);
    EXPECT_TRUE(log.has(engine::LogLevel::warning, ">__Banner: FailedToLoad - index = 2 : EMesage =No Fill"));
    EXPECT_EQ(active(m), 1);
    EXPECT_EQ(units("show", "banner"), (std::vector<std::string>{"b1"}));

    // The high tier's view fills later: it takes the place of the medium one, whose view stays.
    sdk::mobile_ads::Simulation::configure({{"units", {{"b2", fill()}, {"b1", fill()}, {"b0", fill()}}}});
    // Starts another pass from the top while b1 is still shown, so both views exist when b2 fills
    // a second later.
    m->banners()->BannerViewInit();
    run(1.1);
    EXPECT_EQ(active(m), 2);
    ASSERT_NE(m->banners()->unit(1)->view(), nullptr);
    EXPECT_FALSE(m->banners()->unit(1)->view()->is_visible());
    EXPECT_TRUE(m->banners()->unit(2)->view()->is_visible());

    // A lower tier that loads afterwards is never shown over it.
    m->banners()->unit(0)->Init(sdk::mobile_ads::AdSize::SmartBanner, sdk::mobile_ads::AdPosition::Bottom);
    // Init on unit 0 bypasses the waterfall, which would not have started b0 with b2 filled. Its
    // answer lands within this run and must add no third show.
    run(1.1);
    EXPECT_EQ(active(m), 2);
    EXPECT_EQ(units("show", "banner"), (std::vector<std::string>{"b1", "b2"}));
}

TEST_F(BannersTest, AllTiersWithoutFillStayIdleWithTheLastHeight) {
    // The failures land at 1, 2 and 3 s. None is a network error, so no restart routine is left
    // waiting.
    Manager* m = start_with(fail("No Fill"), fail("No Fill"), fail("No Fill"));
    run(3.1);
    EXPECT_EQ(active(m), -1);
    EXPECT_TRUE(units("show", "banner").empty());
    EXPECT_FALSE(m->routine_running("IEBannersLoad"));
    // The height stays at 100 / 1280 * 2 = 0.15625 with no banner active; a non-zero height does
    // not mean that one is on screen.
    EXPECT_FLOAT_EQ(m->GetBannerHeight(), 100.0f / 1280.0f * 2.0f);
    run(30);
    EXPECT_EQ(units("load", "banner").size(), 3u) << "nothing more is tried";
}

TEST_F(BannersTest, NetworkErrorsRestartFromTheTopAfterAPauseWithOneRoutine) {
    // High and low fail with a network error, the medium tier with no fill.
    Manager* m = start_with(fail("Network Error"), fail("No Fill"), fail("Network Error"));
    run(3.1);
    EXPECT_EQ(m->banners()->unit(2)->view(), nullptr);
    EXPECT_NE(m->banners()->unit(1)->view(), nullptr) << "no network error, kept";
    EXPECT_EQ(m->banners()->unit(0)->view(), nullptr);
    EXPECT_EQ(units("destroy", "banner"), (std::vector<std::string>{"b2", "b0"}));
    EXPECT_TRUE(m->routine_running("IEBannersLoad"));
    EXPECT_EQ(m->banners()->unit(0)->me_adUnitLoadStatus, AdUnitLoadStatus::failed)
        << "destroy keeps the status";

    // Nominal time of the last failure: three loads of 1 s, one after another from time 0. The
    // restart pause is measured from here, not from b2's own failure at 1 s.
    double low_failed = 3.0;
    run(25);
    std::vector<double> at;
    for (auto& e : trace.of_kind("ad"))
        if (e["op"] == "load" && e["unit"] == "b2") at.push_back(e["t"]);
    // at[0] is the start-up load and at[1] the restart, which has to fall between 13 and 24 s; the
    // run reaches 28.1 s, so the longest pause still fits.
    ASSERT_GE(at.size(), 2u);
    // The 0.02 s of slack covers a frame of 1/60 s, as loads start on frame boundaries.
    EXPECT_GE(at[1] - low_failed, 10.0 - 0.02);
    EXPECT_LE(at[1] - low_failed, 21.0 + 0.02);
    EXPECT_EQ(at.size(), 2u) << "one routine for the two destroyed units; the next cycle's restart is later";
}

TEST_F(BannersTest, TheShownTierFailingIsHiddenAndNothingLowerStarts) {
    Manager* m = start_with(fail("No Fill"), fill(), fill());
    run(2.1);
    ASSERT_EQ(active(m), 1);
    // Taken before the failure is delivered: b2 and b1 have loaded, and the count must not grow,
    // so b0 stays untouched.
    auto loads = units("load", "banner").size();
    m->banners()->unit(1)->OnHandleAdFailedToLoad(nullptr, {{}, "No Fill"});  // the SDK's refresh failed
    EXPECT_EQ(active(m), -1);
    EXPECT_FALSE(m->banners()->unit(1)->view()->is_visible());
    run(2);
    EXPECT_EQ(units("load", "banner").size(), loads);
    // Its view loading again makes it the shown one again.
    m->banners()->unit(1)->OnHandleAdLoaded(nullptr, {});
    EXPECT_EQ(active(m), 1);
}

TEST_F(BannersTest, ScriptedAnswersReachTheEdgesThatNeedTimeToPass) {
    // The views refresh by themselves every 10 s, and each tier's answers change from one load to the next.
    auto seq = [](std::vector<std::string> answers) {
        // The refresh interval runs from each answer, not from each request: a tier answered at 1
        // s loads again at 11 s and is answered at 12 s.
        return nlohmann::json{{"answers", answers}, {"latency", 1}, {"refresh", 10}};
    };
    {
        SCOPED_TRACE("a higher tier that loads later on its own");
        Manager* m = start_with(seq({"No Fill", "fill"}), seq({"fill"}), seq({"fill"}));
        run(2.1);
        ASSERT_EQ(active(m), 1);
        // b2 failed at 1 s, so its refresh is answered at 12 s, inside the 12.1 s reached here.
        // b1, filled at 2 s, is not answered again until 13 s.
        run(10);  // the high tier's own refresh fills
        EXPECT_EQ(active(m), 2);
        EXPECT_FALSE(m->banners()->unit(1)->view()->is_visible());
        EXPECT_EQ(units("show", "banner"), (std::vector<std::string>{"b1", "b2"}));
    }
    // Restarts the fixture by hand for a second scenario in the same test; gtest's own SetUp and
    // TearDown still pair up around the two. Emptying the trace keeps units() to the second
    // scenario's events.
    TearDown();
    SetUp();
    trace.events.clear();
    {
        SCOPED_TRACE("the active medium tier failing");
        Manager* m = start_with(seq({"No Fill"}), seq({"fill", "No Fill"}), seq({"fill"}));
        run(2.1);
        ASSERT_EQ(active(m), 1);
        run(11);  // the medium tier's refresh (at 12 s) fails at 13 s
        EXPECT_EQ(active(m), -1);
        EXPECT_FALSE(m->banners()->unit(1)->view()->is_visible());
        auto loads = units("load", "banner");
        EXPECT_EQ(std::count(loads.begin(), loads.end(), "b0"), 0) << "no lower tier is started";
    }
}

TEST_F(BannersTest, OnlyTheExactFailureTextsSetACode) {
    struct Case {
        const char* text;
        Code code;
    };
    // The 50 s latency keeps the network's own answers away, so only the direct calls below can
    // change the code.
    Manager* m = start_with(fail("No Fill", 50), fill(50), fill(50));
    auto* u = m->banners()->unit(2);
    // The order of the rows matters, since they share one unit: a text that does not match exactly
    // leaves the code of the row before. "no fill" therefore still reads _INTERNAL_ERROR, and
    // "Timeout" still reads _NO_FILL.
    for (auto c : {Case{"Internal Error", Code::_INTERNAL_ERROR}, Case{"no fill", Code::_INTERNAL_ERROR},
                   Case{"Network Error", Code::_NETWORK_ERROR}, Case{"Network error ", Code::_NETWORK_ERROR},
                   Case{"Invalid Request", Code::_INVALID_REQUEST}, Case{"No Fill", Code::_NO_FILL},
                   Case{"Timeout", Code::_NO_FILL}}) {
        u->OnHandleAdFailedToLoad(nullptr, {{}, c.text});
        EXPECT_EQ(u->me_failedCode, c.code) << c.text;
    }
}

struct SizeCase {
    int w, h;
    int32_t probe;
    bool standard;
};
class BannerSizeTest : public BannersTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(BannerSizeTest, IsTheStandardOneOnlyOnAShortLandscapeScreen) {
    {
        const SizeCase c = GetParam();
        // Screen and probe are set before start_with(), because the size is checked straight after
        // it, with no frame in between.
        engine::Screen::set_size(c.w, c.h);
        // -1: the device's own answer, half the screen's height.
        sdk::java::NativeUi::set_banner_height_probe(c.probe >= 0 ? std::optional<int32_t>(c.probe)
                                                                  : std::nullopt);
        Manager* m = start_with(fill(), fill(), fill());
        EXPECT_EQ(m->banners()->ad_size() == sdk::mobile_ads::AdSize::Banner, c.standard) << c.probe;
        // The position counts from the start of the trace, so another ad event recorded before
        // this one would shift it.
        EXPECT_EQ(trace.of_kind("ad")[1]["size"], c.standard ? "BANNER" : "SMART_BANNER");
    }
}
// The limit is a probe of 400 on a landscape screen: 400 passes and 401 does not. With the
// device's own answer, 1920x1080 gives 540 and fails, while 1280x720 gives 360 and passes. The
// portrait row fails even with 300.
INSTANTIATE_TEST_SUITE_P(Screens, BannerSizeTest,
                         ::testing::Values(SizeCase{1280, 720, 400, true}, SizeCase{1280, 720, 401, false},
                                           SizeCase{720, 1280, 300, false}, SizeCase{1920, 1080, -1, false},
                                           SizeCase{1280, 720, -1, true}),
                         [](const auto& info) {
                             // gtest accepts only letters, digits and underscores in these names
                             // and needs each to be unique, so a negative probe is spelled out
                             // instead of printed with its minus sign.
                             const SizeCase& c = info.param;
                             return std::to_string(c.w) + "x" + std::to_string(c.h) +
                                    (c.probe < 0 ? std::string("_device_probe")
                                                 : "_probe_" + std::to_string(c.probe));
                         });

TEST_F(BannersTest, WithAdsOffALoadedBannerIsActiveAndMeasuredButNotShown) {
    QSupport::m_isDisableAds = true;
    Manager* m = start_with(fill(), fill(), fill());
    run(1.1);
    EXPECT_EQ(active(m), 2);
    EXPECT_GT(m->GetBannerHeight(), 0.0f);
    EXPECT_TRUE(units("show", "banner").empty());
    // An explicit request is held back too, not only the automatic show after a load.
    m->BannerShow();
    EXPECT_TRUE(units("show", "banner").empty());
}

TEST_F(BannersTest, ASecondWaterfallLeavesTheFirstInPlace) {
    Manager* m = start_with(fill(), fill(), fill());
    QBanners second;
    EXPECT_EQ(QBanners::mc_this, m->banners());
    // A second instance creates no units and does not take over mc_this; the single load counted
    // below is the first waterfall's b2.
    EXPECT_EQ(second.unit(0), nullptr);
    EXPECT_EQ(units("load", "banner").size(), 1u);
}

TEST_F(BannersTest, ShowAndHideGoToTheActiveBannerOnly) {
    Manager* m = start_with(fill(), fill(), fill());
    // Both calls come before the first answer, when there is no active banner, and must do
    // nothing.
    m->BannerShow();
    m->BannerHide();
    EXPECT_TRUE(units("show", "banner").empty()) << "nothing has loaded yet";
    run(1.1);
    m->BannerHide();
    EXPECT_FALSE(m->banners()->active()->view()->is_visible());
    m->BannerShow();
    EXPECT_TRUE(m->banners()->active()->view()->is_visible());
}

// Headless, with nothing drawn, the overlay's banner button still answers the pointer: a press that goes
// down and up on the strip clicks it, however long it is held; one that starts or ends off it does not.
TEST_F(BannersTest, APressOnTheStripClicksTheBannerWithNothingDrawn) {
    enum Step { none, down_on, down_off, held_on, up_on, up_off };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::size_t clicks;
    };
    for (const Case& c :
         {Case{"tap", {down_on, up_on}, 1}, Case{"held_then_released", {down_on, held_on, held_on, up_on}, 1},
          Case{"released_off_the_strip", {down_on, up_off}, 0},
          Case{"pressed_off_the_strip", {down_off, up_on}, 0}, Case{"no_input", {none, none}, 0},
          Case{"a_frame_without_input_before_the_tap", {none, down_on, up_on}, 1}}) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh fixture, so clicks and pointer state from one do not carry into
        // the next.
        TearDown();
        SetUp();
        start_with(fill(), fill(), fill());
        QiroSDKOnlyAdmob::AdOverlay::install_input_layers();
        run(1.1);
        engine::Rect strip{};
        // strip keeps its zero width if no rectangle is reported, which the assertion below
        // catches before a press is aimed at nothing.
        QiroSDKOnlyAdmob::AdOverlay::each_banner_rect([&](engine::Rect r, const auto&) { strip = r; });
        ASSERT_GT(strip.w, 0) << "the banner is shown";
        // One point is the strip's centre; the other lies 200 above its top edge, outside whatever
        // the strip's height.
        const engine::Vec2 on{strip.x + strip.w / 2, strip.y + strip.h / 2}, off{on.x, strip.y - 200};
        for (Step step : c.steps) {
            engine::InputState in;
            // The frame of the press counts as held too, while the frame of the release does not.
            // A step of none leaves the pointer over the strip with no button, so hovering alone
            // must not click.
            in.pointer_down = step == down_on || step == down_off;
            in.pointer_held = in.pointer_down || step == held_on;
            in.pointer_up = step == up_on || step == up_off;
            in.pointer_position = step == down_off || step == up_off ? off : on;
            // Answers are settled before the scene update, as the simulation requires, and input
            // is routed ahead of the update and GUI pass that react to it.
            sdk::mobile_ads::Simulation::settle();
            engine::InputLayers::route(in);
            scene.update(1.0f / 60);
            scene.gui_pass();
        }
        std::size_t clicks = 0;
        for (const auto& e : sdk::analytics::Analytics::recorded()) clicks += e.name == "BannerClick";
        EXPECT_EQ(clicks, c.clicks);
    }
}

TEST_F(BannersTest, AClickOnTheBannerIsCounted) {
    Manager* m = start_with(fill(), fill(), fill());
    run(1.1);
    // Clicks the view itself, without pointer input or the overlay, so this covers only the
    // handling of the click.
    m->banners()->active()->view()->click();
    auto events = sdk::analytics::Analytics::recorded();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "BannerClick");
    EXPECT_EQ(events[0].params, (std::vector<sdk::analytics::Parameter>{{"ckick", int32_t{1}}}));
    EXPECT_TRUE(log.has(engine::LogLevel::warning, ">__Banner: Show - index = 2"));
    // The close arrives a little after the click, so time has to pass before its log line can be
    // checked.
    run(0.6);
    EXPECT_TRUE(log.has(engine::LogLevel::warning, ">__Banner: Closed - index = 2"));
}

}  // namespace
