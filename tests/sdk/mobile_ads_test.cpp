/*
 * Drives a simulated mobile ads SDK through banners, interstitials and rewarded videos, checking
 * what the app hears, what the screen holds and what the trace records. The usual path is to
 * configure answers per ad unit in JSON, watch the ads with an Events object, ask for loads, then
 * run the clock just short of and just past a due time. Answers reach handlers through the frame
 * loop, so nothing is heard until frames run. The simulation, the screen and the rewarded video
 * instance are shared state, so settings go in before the loads that depend on them. A full-screen
 * ad pauses the game and holds its events until it closes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/screen.hpp"
#include "tests/sdk/sdk_test_support.hpp"
#include "tests/support/test_dir.hpp"

namespace {

using namespace sdk::mobile_ads;

constexpr const char* kTestBanner = "ca-app-pub-3940256099942544/6300978111";
constexpr const char* kTestInter = "ca-app-pub-3940256099942544/1033173712";

// Counts an ad object's events and where they ran.
struct Events {
    // Has no lock, so it relies on the handlers running on one thread. The order of the entries is
    // the order of delivery, which the tests compare exactly.
    std::vector<std::string> seen;
    // Atomic because it is incremented precisely when a handler runs somewhere other than the main
    // thread, where several could do so at once.
    std::atomic<int> off_main{0};
    void note(std::string what) {
        if (!engine::MainThread::is_main_thread()) off_main++;
        seen.push_back(std::move(what));
    }
    void Loaded(void*, const EventArgs&) { note("loaded"); }
    void Failed(void*, const AdFailedToLoadEventArgs& a) { note("failed:" + a.message); }
    void Opening(void*, const EventArgs&) { note("opening"); }
    void Started(void*, const EventArgs&) { note("started"); }
    void Rewarded(void*, const Reward&) { note("rewarded"); }
    void Closed(void*, const EventArgs&) { note("closed"); }
    void Leaving(void*, const EventArgs&) { note("leaving"); }

    // Binds the handlers to this object's address, so an Events must stay where it is while a
    // watched ad can still fire. Several ads may share one Events, and their entries then mix in a
    // single list.
    template <class Ad>
    void watch(Ad& ad) {
        ad.on_ad_loaded.subscribe(AdEvent::Handler::bind<&Events::Loaded>(this));
        ad.on_ad_failed_to_load.subscribe(AdFailedEvent::Handler::bind<&Events::Failed>(this));
        ad.on_ad_opening.subscribe(AdEvent::Handler::bind<&Events::Opening>(this));
        ad.on_ad_closed.subscribe(AdEvent::Handler::bind<&Events::Closed>(this));
        ad.on_ad_leaving_application.subscribe(AdEvent::Handler::bind<&Events::Leaving>(this));
        // The started and rewarded events are touched only for the rewarded video. For another ad
        // type the branch is discarded at compile time, so that type needs no such members.
        if constexpr (std::is_same_v<Ad, RewardBasedVideoAd>) {
            ad.on_ad_started.subscribe(AdEvent::Handler::bind<&Events::Started>(this));
            ad.on_ad_rewarded.subscribe(RewardEvent::Handler::bind<&Events::Rewarded>(this));
        }
    }
};

using MobileAdsTest = sdk_test::SdkFixture;

TEST_F(MobileAdsTest, TheDefaultNetworkFillsTestUnitsAfterASecondAndRefusesAnEmptyOne) {
    BannerView filled(kTestBanner, AdSize::SmartBanner, AdPosition::Bottom);
    BannerView empty("", AdSize::SmartBanner, AdPosition::Bottom);
    Events a, b;
    a.watch(filled);
    b.watch(empty);
    // The child-directed tag is set on this request and left out of the next one, so the trace can
    // show that an unset tag is recorded as null and not as false.
    filled.load_ad(AdRequest::Builder().tag_for_child_directed_treatment(true).build());
    empty.load_ad(AdRequest());
    // The two runs bracket the one-second default latency: 0.95 s is too early for an answer, and
    // 1.05 s in total is past it.
    run(0.95);
    EXPECT_TRUE(a.seen.empty()) << "answers come after the latency, not at once";
    run(0.1);
    EXPECT_EQ(a.seen, (std::vector<std::string>{"loaded"}));
    EXPECT_EQ(b.seen, (std::vector<std::string>{"failed:Invalid Request"}));
    EXPECT_TRUE(filled.is_loaded());
    EXPECT_FALSE(filled.is_visible()) << "a banner is not drawn before show()";
    // Both views count as soon as they exist, including the one whose load failed. What banner(0)
    // returns stays empty until show(), so a view that exists is not the same as a banner drawn.
    EXPECT_EQ(Screen::banner_count(), 2u);
    EXPECT_FALSE(Screen::banner(0));
    filled.show();
    ASSERT_TRUE(Screen::banner(0));
    EXPECT_EQ(Screen::banner(0)->unit, kTestBanner);

    // The loads come first in the trace, in the order asked, because the answers arrived about a
    // second later. That is why indexes 0 and 1 can be read as the filled and the empty view.
    auto loads = trace.of_kind("ad");
    ASSERT_GE(loads.size(), 2u);
    EXPECT_EQ(loads[0]["op"], "load");
    EXPECT_EQ(loads[0]["child_directed"], true);
    EXPECT_EQ(loads[0]["size"], "SMART_BANNER");
    EXPECT_EQ(loads[0]["position"], "bottom");
    EXPECT_TRUE(loads[1]["child_directed"].is_null());
}

TEST_F(MobileAdsTest, BannerHeightsFollowTheSizeAndTheScreen) {
    struct Case {
        int w, h;
        AdSize size;
        float px;
    };
    // The expected heights work out at two pixels per dp. A smart banner is 32, 50 or 90 dp high
    // depending on the screen height: 720 px is 360 dp and gives 32 dp or 64 px, 1280 px is 640 dp
    // and gives 50 dp or 100 px, 1920 px is 960 dp and gives 90 dp or 180 px. The fixed sizes
    // ignore the screen: 50 dp is 100 px and 250 dp is 500 px.
    for (auto c : {Case{720, 1280, AdSize::SmartBanner, 100}, Case{1280, 720, AdSize::SmartBanner, 64},
                   Case{1080, 1920, AdSize::SmartBanner, 180}, Case{1280, 720, AdSize::Banner, 100},
                   Case{720, 1280, AdSize::MediumRectangle, 500}}) {
        engine::Screen::set_size(c.w, c.h);
        BannerView v("x", c.size, AdPosition::Bottom);
        EXPECT_EQ(v.get_height_in_pixels(), c.px) << c.w << "x" << c.h << " " << c.size.name;
    }
    // The screen size is static and outlasts the loop. Setting it here keeps the end state the
    // same if cases are added or reordered.
    engine::Screen::set_size(720, 1280);
}

TEST_F(MobileAdsTest, TheSimulationFileSetsEachUnitAndTheRest) {
    // Unit "c" has no entry of its own and falls back to "*". Unit "b" gives no message, so its
    // refusal is reported as "No Fill". The "java" section is accepted here although this SDK's
    // tests make no use of it.
    Simulation::configure(nlohmann::json::parse(R"({
        "units": {"a": {"fail": "Network Error", "latency": 0.5},
                  "b": {"fill": false, "latency": 2},
                  "*": {"latency": 0.25}},
        "java": {"ready_after": 0.5}})"));
    InterstitialAd a("a"), b("b"), c("c");
    Events ea, eb, ec;
    ea.watch(a);
    eb.watch(b);
    ec.watch(c);
    for (auto* ad : {&a, &b, &c}) ad->load_ad(AdRequest());
    // The answers are due at 0.25 s for c, 0.5 s for a and 2 s for b. The runs stop at 0.3, 0.6
    // and 2.1 s, so each stop lets exactly one more unit answer.
    run(0.3);
    EXPECT_EQ(ec.seen, (std::vector<std::string>{"loaded"}));
    EXPECT_TRUE(ea.seen.empty());
    run(0.3);
    EXPECT_EQ(ea.seen, (std::vector<std::string>{"failed:Network Error"}));
    run(1.5);
    EXPECT_EQ(eb.seen, (std::vector<std::string>{"failed:No Fill"}));

    // A malformed document and a piece of text its error must contain, mostly the path to the
    // wrong value, so that whoever edits the file can find it.
    struct Bad {
        const char* doc;
        const char* says;
    };
    // Besides wrong types and ranges, the list covers two rules of meaning: "answers" and "fail"
    // exclude each other, and the empty unit id can't be configured because its loads fail with
    // "Invalid Request" in any case.
    for (auto k : {Bad{R"([1])", "not an object"}, Bad{R"({"units": 3})", "units"},
                   Bad{R"({"units": {"a": {"latency": -1}}})", "units.a.latency"},
                   Bad{R"({"units": {"a": {"rewarded": "maybe"}}})", "units.a.rewarded"},
                   Bad{R"({"units": {"a": {"fill": "yes"}}})", "units.a.fill"},
                   Bad{R"({"units": {"a": {"answers": []}}})", "units.a.answers"},
                   Bad{R"({"units": {"a": {"answers": "fill"}}})", "units.a.answers"},
                   Bad{R"({"units": {"a": {"answers": ["fill", 3]}}})", "units.a.answers[1]"},
                   Bad{R"({"units": {"a": {"answers": ["fill", ""]}}})", "units.a.answers[1]"},
                   Bad{R"({"units": {"a": {"answers": ["fill"], "fail": "No Fill"}}})", "not both"},
                   Bad{R"({"units": {"a": {"refresh": -2}}})", "units.a.refresh"},
                   Bad{R"({"units": {"a": {"skip_after": true}}})", "units.a.skip_after"},
                   Bad{R"({"units": {"": {"fill": true}}})", "Invalid Request"}}) {
        // Only std::runtime_error is caught. A JSON syntax error from nlohmann is not derived from
        // it, so a typo in one of these documents would escape and fail the test instead of
        // passing for a refusal.
        try {
            Simulation::configure(nlohmann::json::parse(k.doc));
            ADD_FAILURE() << k.doc;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(k.says), std::string::npos) << e.what();
        }
    }
    const test_support::TestDir dir;
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // load_file() reads it. The loader must also turn the parser's own exception into a
    // std::runtime_error to meet the check below.
    std::ofstream(dir / "bad.json") << "{not json";
    EXPECT_THROW(Simulation::load_file(dir / "bad.json"), std::runtime_error);
    EXPECT_THROW(Simulation::load_file(dir / "missing.json"), std::runtime_error);
}

TEST_F(MobileAdsTest, AnswersForADestroyedOrReloadedAdAreDropped) {
    Simulation::configure(
        nlohmann::json::parse(R"({"units": {"slow": {"latency": 1}, "fast": {"latency": 0.1}}})"));
    Events e1, e2;
    {
        // This view is destroyed with its request still in flight. Its answer falls due at 1 s,
        // during the runs below, and must find nobody to deliver to.
        auto gone = std::make_unique<BannerView>("slow", AdSize::Banner, AdPosition::Bottom);
        gone->load_ad(AdRequest());
        gone.reset();
    }
    BannerView v("slow", AdSize::Banner, AdPosition::Bottom);
    e1.watch(v);
    v.load_ad(AdRequest());
    run(0.5);
    v.load_ad(AdRequest());  // the first request is now stale
    // Ends at 1.1 s, past the first request's due time of 1 s but short of the second's at 1.5 s.
    // An event here would mean the stale answer got through.
    run(0.6);
    EXPECT_TRUE(e1.seen.empty());
    run(0.5);
    EXPECT_EQ(e1.seen, (std::vector<std::string>{"loaded"}));
    v.destroy();
    v.load_ad(AdRequest());
    // Longer than the unit's latency of 1 s, so an answer would have had time to arrive if the
    // load had been accepted.
    run(1.5);
    EXPECT_EQ(e1.seen.size(), 1u) << "a destroyed view loads nothing";
}

// A shown banner keeps its ad on screen while its view refreshes; only a refresh that fails takes it off.
TEST_F(MobileAdsTest, AShownBannerStaysOnScreenWhileItRefreshes) {
    // Refreshes draw on the same list of answers as load_ad(). The interval counts from the
    // previous answer: asked at 0 and filled at 1 s, asked at 6 and filled at 7 s, asked at 12 and
    // failed at 13 s.
    Simulation::configure(nlohmann::json::parse(
        R"({"units": {"b": {"answers": ["fill", "fill", "No Fill"], "latency": 1, "refresh": 5}}})"));
    BannerView v("b", AdSize::SmartBanner, AdPosition::Bottom);
    v.load_ad(AdRequest());
    run(1.1);
    v.show();
    ASSERT_EQ(Screen::banners_on_screen(), 1u);
    run(5.4);  // 6.5 s: the first refresh, asked at 6 s, is under way
    EXPECT_EQ(Screen::banners_on_screen(), 1u);
    EXPECT_TRUE(Screen::banner(0));
    run(1.0);  // it filled
    EXPECT_EQ(Screen::banners_on_screen(), 1u);
    run(5.4);  // 12.9 s: the second, asked at 12 s, is under way
    EXPECT_EQ(Screen::banners_on_screen(), 1u);
    run(0.2);  // and failed
    EXPECT_EQ(Screen::banners_on_screen(), 0u);
    EXPECT_FALSE(Screen::banner(0));
    // The failed refresh also clears the loaded state, so the view doesn't go on claiming an ad it
    // no longer draws.
    EXPECT_FALSE(v.is_loaded());
}

TEST_F(MobileAdsTest, ManyThreadsAnsweringAtOnceDeliverEveryEventOnTheMainThreadInRequestOrder) {
    // Six workers with jitter can finish in a different order from the one in which they were
    // asked. With a single worker the order check at the end would prove little.
    Simulation::set_workers(6);
    Simulation::set_worker_jitter_us(300);
    Simulation::configure(
        nlohmann::json::parse(R"({"units": {"*": {"latency": 0}, "f": {"fail": "No Fill", "latency": 0}}})"));
    std::vector<std::unique_ptr<InterstitialAd>> ads;
    Events ev;
    for (int i = 0; i < 60; ++i) {
        // Every third ad uses the failing unit "f", so failures and fills are mixed within a
        // round. The others have a unit of their own, which lets the order check tell them apart.
        ads.push_back(std::make_unique<InterstitialAd>(i % 3 == 0 ? "f" : "u" + std::to_string(i)));
        ev.watch(*ads.back());
    }
    for (int round = 0; round < 5; ++round) {
        for (auto& a : ads) a->load_ad(AdRequest());
        // Gives the round's answers a frame to arrive before the same ads load again. A load that
        // found the previous one still in flight would join it, and the total would fall short of
        // 300, which is 60 ads times 5 rounds.
        frame();
    }
    frame();
    EXPECT_EQ(ev.off_main.load(), 0);
    EXPECT_EQ(ev.seen.size(), 300u);
    // Answers came back in the order the requests went out, whichever worker finished first.
    std::vector<std::string> units;
    // With the load entries left out, one answer per request remains. Entry 61, for example,
    // belongs to the second round and must carry the unit of ads[1].
    for (auto& e : trace.of_kind("ad"))
        if (e["op"] != "load") units.push_back(e["unit"]);
    ASSERT_EQ(units.size(), 300u);
    for (std::size_t i = 0; i < units.size(); ++i) EXPECT_EQ(units[i], ads[i % 60]->ad_unit_id()) << i;
}

TEST_F(MobileAdsTest, ScriptedAnswersGoInTurnPerUnitAndTheLastRepeats) {
    // The list under "*" is shared as a script but not as a position: each unit that falls back to
    // it starts from the first answer.
    Simulation::configure(nlohmann::json::parse(R"({"units": {
        "a": {"answers": ["No Fill", "fill", "Network Error"], "latency": 0.1},
        "*": {"answers": ["Internal Error", "fill"], "latency": 0.1}}})"));
    InterstitialAd a("a"), b("b"), c("c"), empty("");
    Events ea, eb, ec, ee;
    ea.watch(a);
    eb.watch(b);
    ec.watch(c);
    ee.watch(empty);
    for (int i = 0; i < 4; ++i) {
        a.load_ad(AdRequest());
        b.load_ad(AdRequest());
        empty.load_ad(AdRequest());
        // Past the latency of 0.1 s, so each load is answered before the next and uses up one
        // answer. Four loads against three answers make the last one repeat.
        run(0.15);
    }
    // First asked after b has been through the whole shared list, and still gets the first answer.
    c.load_ad(AdRequest());
    run(0.15);
    EXPECT_EQ(ea.seen, (std::vector<std::string>{"failed:No Fill", "loaded", "failed:Network Error",
                                                 "failed:Network Error"}));
    EXPECT_EQ(eb.seen, (std::vector<std::string>{"failed:Internal Error", "loaded", "loaded", "loaded"}));
    EXPECT_EQ(ec.seen, (std::vector<std::string>{"failed:Internal Error"})) << "each unit its own turn";
    EXPECT_EQ(ee.seen, std::vector<std::string>(4, "failed:Invalid Request")) << "whatever \"*\" says";
}

TEST_F(MobileAdsTest, AnInterstitialShowsOnceAndTheViewerClosesIt) {
    Simulation::set_auto_viewer(true);
    Simulation::configure(
        nlohmann::json::parse(R"({"units": {"*": {"latency": 0.5, "show_time": 3, "click": true}}})"));
    InterstitialAd ad(kTestInter);
    Events ev;
    ev.watch(ad);
    ad.show();
    EXPECT_FALSE(Screen::fullscreen()) << "nothing loaded, nothing shown";
    ad.load_ad(AdRequest());
    run(0.6);
    ASSERT_TRUE(ad.is_loaded());
    // The game clock moves on by one more frame after show() and then stops, so this is the value
    // it should hold for as long as the ad is up.
    const double t_show = now() + 1.0 / 60;  // the frame of the show still counts
    ad.show();
    EXPECT_FALSE(ad.is_loaded()) << "an ad is shown once";
    ASSERT_TRUE(Screen::fullscreen());
    EXPECT_EQ(Screen::fullscreen()->format, Format::interstitial);
    EXPECT_TRUE(engine::AppPause::paused()) << "the ad is an activity of its own";
    // These frames advance the ad but not the game clock. By now the click has happened and is in
    // the trace, while the handlers have heard nothing since "loaded".
    run(1);
    // The SDK goes on (the trace has it), but the paused game hears its events only when it runs again.
    EXPECT_EQ(trace.ops("ad").back(), "leaving interstitial");
    EXPECT_EQ(ev.seen, (std::vector<std::string>{"loaded"}));
    EXPECT_NEAR(now(), t_show, 1e-9) << "game time stands still";
    // Brings the ad to 3.1 s, past its show_time of 3 s. The viewer closes it, the game resumes
    // and the held events arrive in their original order.
    run(2.1);
    EXPECT_FALSE(Screen::fullscreen());
    EXPECT_FALSE(engine::AppPause::paused());
    EXPECT_EQ(ev.seen, (std::vector<std::string>{"loaded", "opening", "leaving", "closed"}));
}

TEST_F(MobileAdsTest, TheRewardedVideoRewardsOnlyWhenWatchedToTheEnd) {
    Simulation::set_auto_viewer(true);
    struct Case {
        const char* rewarded;
        double duration, skip_after;
        double closed_by;  // the viewer has closed it by then (and not before `closed_by - 1`)
        std::vector<std::string> events;
    };
    // A "complete" viewer stays for the 4 s and closes half a second later, at 4.5 s. A "close"
    // viewer leaves at the earlier of duration and skip_after: 4 s for 4 and 5, 1.5 s for 4 and
    // 1.5, and at once for a duration of 0.
    for (auto c : {Case{"complete", 4, 5, 4.5, {"loaded", "opening", "started", "rewarded", "closed"}},
                   // Closes when the close button appears: at the end here, and still without the reward.
                   Case{"close", 4, 5, 4, {"loaded", "opening", "started", "closed"}},
                   Case{"close", 4, 1.5, 1.5, {"loaded", "opening", "started", "closed"}},
                   Case{"close", 0, 5, 0, {"loaded", "opening", "started", "closed"}}}) {
        // Nested pairs that start with a string become JSON objects in nlohmann's initializer
        // lists. Dropping one pair of braces would change the structure.
        Simulation::configure({{"units",
                                {{"r",
                                  {{"latency", 0.2},
                                   {"duration", c.duration},
                                   {"skip_after", c.skip_after},
                                   {"rewarded", c.rewarded}}}}}});
        // The rewarded video is a single shared instance, so each case resets it at the start and
        // again at the end, while the Events bound to it still exists.
        auto& ad = RewardBasedVideoAd::instance();
        ad.reset();
        Events ev;
        ev.watch(ad);
        ad.load_ad(AdRequest(), "r");
        run(0.3);
        ad.show();
        // Stops 0.9 s before the expected close to see that the ad is still up. For a close at 4.5
        // s that is 3.6 s after the show. The case that closes at once has no such moment and
        // skips the check.
        if (c.closed_by >= 1) {
            run(c.closed_by - 0.9);
            EXPECT_TRUE(Screen::fullscreen()) << c.rewarded << " " << c.duration;
        }
        // Tops the time since show() up to 5.5 s in each case, for example 3.6 and then 1.9 s. The
        // max() covers the case that skipped the first run.
        run(5.5 - std::max(0.0, c.closed_by - 0.9));
        EXPECT_EQ(ev.seen, c.events) << c.rewarded << " " << c.duration << " " << c.skip_after;
        EXPECT_FALSE(Screen::fullscreen());
        ad.reset();
    }
}

TEST_F(MobileAdsTest, AShowOverAnotherFullScreenAdIsRefusedWithAnEvent) {
    Simulation::configure(nlohmann::json::parse(R"({"units": {"*": {"latency": 0.1}}})"));
    InterstitialAd inter(kTestInter);
    auto& video = RewardBasedVideoAd::instance();
    Events ev;
    ev.watch(video);
    std::vector<std::string> refused;
    struct Refusals {
        std::vector<std::string>* out;
        void On(void*, const AdFailedToLoadEventArgs& a) { out->push_back(a.message); }
    } r{&refused};
    // watch() does not subscribe to this event, so it gets a handler of its own.
    video.on_ad_failed_to_show.subscribe(AdFailedEvent::Handler::bind<&Refusals::On>(&r));
    inter.load_ad(AdRequest());
    video.load_ad(AdRequest(), "r");
    run(0.2);
    inter.show();
    ASSERT_TRUE(inter.is_showing());
    video.show();
    EXPECT_FALSE(video.is_showing());
    EXPECT_TRUE(video.is_loaded()) << "the refused video stays loaded for later";
    // The refusal is traced at once, whereas its handler has to wait for the interstitial to close
    // and the app to resume.
    EXPECT_EQ(trace.ops("ad").back(), "failed_to_show rewarded");
    Screen::close_fullscreen();
    frame();
    EXPECT_EQ(refused, std::vector<std::string>{already_showing}) << "heard when the app runs again";
    // No new load is asked for: the fill that survived the refusal is the one shown.
    video.show();
    EXPECT_TRUE(video.is_showing());
    // The video instance outlives this test and would keep the address of the local r. The handler
    // is found by equality, so it must be bound to the same method and object as the one
    // subscribed.
    video.on_ad_failed_to_show.unsubscribe(AdFailedEvent::Handler::bind<&Refusals::On>(&r));
}

TEST_F(MobileAdsTest, WithoutTheViewerThePlayerClosesFullScreenAds) {
    Simulation::configure(nlohmann::json::parse(R"({"units": {"*": {"latency": 0.1, "duration": 2}}})"));
    auto& ad = RewardBasedVideoAd::instance();
    Events ev;
    ev.watch(ad);
    ad.load_ad(AdRequest(), "r");
    run(0.2);
    ad.show();
    run(1);
    ASSERT_TRUE(Screen::fullscreen());
    EXPECT_FALSE(Screen::fullscreen()->rewarded);
    // At 2.1 s the video of 2 s has ended. The reward is already earned on the screen's side, but
    // the ad stays up and the app hears of it only after the close.
    run(1.1);
    ASSERT_TRUE(Screen::fullscreen()) << "the video waits for its close button";
    EXPECT_TRUE(Screen::fullscreen()->rewarded);
    Screen::close_fullscreen();
    frame();
    EXPECT_EQ(ev.seen, (std::vector<std::string>{"loaded", "opening", "started", "rewarded", "closed"}));
}

// The app asking again while a video loads (a player pressing every second over a slow network) joins the
// load in flight: its answer makes the video ready. A banner view's new load still replaces the old one.
TEST_F(MobileAdsTest, ALoadOfAFullScreenAdThatIsLoadingJoinsIt) {
    Simulation::configure(nlohmann::json::parse(R"({"units": {"*": {"latency": 2}}})"));
    auto& video = RewardBasedVideoAd::instance();
    Events ev;
    ev.watch(video);
    const uint64_t before = Simulation::requests_made();  // counted over the whole program
    video.load_ad(AdRequest(), "r");
    // The load is asked at 0 s and again at 1 s, and the video is ready when checked at 2 s. Had
    // each ask restarted the 2 s latency, the due time would have moved to 3, 4 and then 5 s and
    // the loop would end with nothing loaded.
    for (int i = 0; i < 3; ++i) {
        run(1.0);
        if (!video.is_loaded()) video.load_ad(AdRequest(), "r");
    }
    EXPECT_TRUE(video.is_loaded());
    EXPECT_EQ(ev.seen, std::vector<std::string>{"loaded"});
    EXPECT_EQ(Simulation::requests_made() - before, 1u) << "one request to the network";
    std::vector<bool> joined;
    // The "joined" key may be absent from an entry, which counts as false.
    for (auto& e : trace.of_kind("ad"))
        if (e["op"] == "load") joined.push_back(e.value("joined", false));
    EXPECT_EQ(joined, (std::vector<bool>{false, true})) << "the second ask is traced as joined";
}

// Another SDK of the app (the multi-network plugin) shows its full-screen ads on this same screen: one at a
// time whichever SDK asks, the app paused from show to close, and the other SDK told of clicks and closes.
TEST_F(MobileAdsTest, AHostedFullScreenAdSharesTheOneScreen) {
    Simulation::configure(nlohmann::json::parse(
        R"({"units": {"*": {"latency": 0.1}, "p-video": {"duration": 2, "click": true}}})"));
    Simulation::set_auto_viewer(true);
    InterstitialAd inter(kTestInter);
    inter.load_ad(AdRequest());
    run(0.2);
    std::vector<std::string> heard;
    // Makes a fresh listener for each show. The callbacks capture heard by reference, so heard
    // must outlive any ad they are given to.
    auto listener = [&] {
        HostedListener l;
        l.clicked = [&] { heard.push_back("clicked"); };
        l.closed = [&](bool r) { heard.push_back(r ? "closed rewarded" : "closed"); };
        return l;
    };
    ASSERT_TRUE(Screen::show_hosted(Format::rewarded, "p-video", "plugin", listener()));
    EXPECT_TRUE(engine::AppPause::paused());
    ASSERT_TRUE(Screen::fullscreen());
    EXPECT_EQ(Screen::fullscreen()->unit, "p-video");
    inter.show();
    EXPECT_FALSE(inter.is_showing()) << "our interstitial waits for the other SDK's video";
    // A refusal is reported through the return value alone. The listener passed here hears
    // nothing, as the exact contents of heard show further down.
    EXPECT_FALSE(Screen::show_hosted(Format::interstitial, "p-inter", "plugin", listener()));
    // Covers the 2 s video and the viewer's close after its end.
    run(3.0);
    EXPECT_FALSE(Screen::fullscreen());
    EXPECT_FALSE(engine::AppPause::paused());
    EXPECT_EQ(heard, (std::vector<std::string>{"clicked", "closed rewarded"}));
    std::vector<std::string> plugin_ops;
    // The screen's trace holds entries of both SDKs, and "layer" picks out the hosted ones. The
    // refused interstitial adds no entry to them.
    for (auto& e : trace.of_kind("ad"))
        if (e.value("layer", "") == "plugin") plugin_ops.push_back(e["op"]);
    EXPECT_EQ(plugin_ops, (std::vector<std::string>{"show", "opening", "leaving", "rewarded", "closed"}));

    // And the other way round: under our interstitial the other SDK's ad is refused.
    inter.show();
    ASSERT_TRUE(inter.is_showing());
    EXPECT_FALSE(Screen::show_hosted(Format::interstitial, "p-inter", "plugin", listener()));
}

}  // namespace
