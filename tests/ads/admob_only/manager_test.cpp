/*
 * Checks the ads manager as a whole: which banner, interstitial and rewarded parts it creates,
 * which ad identifiers and store links it hands out, and how long its retries wait. Each case
 * fills an AdsSetup, lets the fixture start a manager on the simulated SDK, and advances a
 * simulated clock with run() or frame(). Results are read mostly from the trace, where loads,
 * shows, failures and opened addresses are recorded in order with their times. The simulation has
 * to be configured before start(), because the first loads are requested while the manager
 * initialises. Cases that need several managers call TearDown() and SetUp() themselves between
 * them.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "ads/admob_only/android/AdmobIdAndroid.hpp"
#include "ads/admob_only/ios/AdmobIdiOS.hpp"
#include "tests/ads/ads_test_support.hpp"

namespace {

using namespace ads_test;
using QiroSDKOnlyAdmob::AdUnitLoadStatus;

class ManagerTest : public AdsFixture {};

// The parameter is a bit mask of the formats in use: 1 for banners, 2 for interstitials, 4 for the
// rewarded video.
class CreationChainTest : public AdsFixture, public ::testing::WithParamInterface<int> {};

TEST_P(CreationChainTest, MakesWhatTheFlagsAllowAndRequestsEachFirstLoadInsideInit) {
    {
        const int flags = GetParam();
        AdsSetup s;
        // A set bit turns into true whatever its weight. With flags 5, banners and reward are on
        // and inters is off, so the wanted first loads are "banner:b2" and "rewarded:r".
        s.banners = flags & 1;
        s.inters = flags & 2;
        s.reward = flags & 4;
        Manager* m = start(s);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->banners() != nullptr, s.banners) << flags;
        EXPECT_EQ(m->inters() != nullptr, s.inters) << flags;
        EXPECT_EQ(m->rewards() != nullptr, s.reward) << flags;
        // Nothing advances the clock between start() and this point, so a load found in the trace
        // must have been requested during initialisation itself.
        std::vector<std::string> first;  // before any frame ran
        for (auto& e : trace.of_kind("ad"))
            if (e["op"] == "load") first.push_back(e.value("format", "") + ":" + e.value("unit", ""));
        // Built in the order banner, interstitial, rewarded and compared as a whole, so the test
        // fixes the order of the first requests as well as their number. The tiered formats begin
        // at index 2, their top tier.
        std::vector<std::string> want;
        if (s.banners) want.push_back("banner:b2");
        if (s.inters) want.push_back("interstitial:i2");
        if (s.reward) want.push_back("rewarded:r");
        EXPECT_EQ(first, want) << flags;
        EXPECT_EQ(engine::Screen::sleep_timeout(), engine::Screen::never_sleep);
        EXPECT_TRUE(sdk::mobile_ads::MobileAds::ios_app_pause_on_background());
        EXPECT_EQ(sdk::mobile_ads::MobileAds::app_id(), "app-id");
    }
}
// The upper bound of Range is exclusive, so the masks run from 0 to 7.
INSTANTIATE_TEST_SUITE_P(EveryUseFlagCombination, CreationChainTest, ::testing::Range(0, 8),
                         [](const auto& info) {
                             // GoogleTest needs a unique, non-empty name of letters, digits and
                             // underscores for each parameter. Mask 5 becomes "banners_reward",
                             // and mask 0, which would give an empty name, becomes "none".
                             std::string name;
                             for (auto [bit, what] : {std::pair{1, "banners"}, {2, "inters"}, {4, "reward"}})
                                 if (info.param & bit) name += (name.empty() ? "" : "_") + std::string(what);
                             return name.empty() ? std::string("none") : name;
                         });

TEST_F(ManagerTest, WithNothingUsedTheOperationsDoNothingAndARewardIsRefusedAtOnce) {
    AdsSetup s;
    s.banners = s.inters = s.reward = false;
    Manager* m = start(s);
    EXPECT_EQ(m->GetBannerHeight(), 0.0f);
    m->BannerShow();
    m->BannerHide();
    m->InterstitialShow();
    EXPECT_TRUE(trace.of_kind("ad").size() == 1u) << "only the SDK start";
    EXPECT_TRUE(analytics_shows().empty());
    struct Answer {
        std::vector<std::string> got;
        void On(bool r, std::string k, std::string v) { got.push_back((r ? "yes " : "no ") + k + "=" + v); }
    } a;
    // Both kinds of request are refused in the same way, and the key and value come back
    // unchanged, so a caller waiting for its answer is not left hanging when no rewarded part
    // exists.
    for (bool ignore : {false, true})
        m->RewardShow(ignore, QiroPlugin::Support::OnRewardedNotifier::bind<&Answer::On>(&a), "k", "v");
    EXPECT_EQ(a.got, (std::vector<std::string>{"no k=v", "no k=v"}));
    struct Listener {
        int calls = 0;
        void On(bool) { ++calls; }
    } l;
    // False means no video is ready. The listener is not called on registration, nor when it is
    // removed.
    EXPECT_FALSE(
        m->AddLoadingStatus(QiroSDKOnlyAdmob::QRewards::delegateLoadingStatus::bind<&Listener::On>(&l)));
    m->RemoveLoadingStatus();
    EXPECT_EQ(l.calls, 0);
}

TEST_F(ManagerTest, TestModeUsesThePublicTestIdentifiersAndIndexesFallBackToTheLowTier) {
    struct Case {
        QiroSDKOnlyAdmob::AdmobPlatform* ids;
        const char* app;
        const char* banner;
        const char* inter;
        const char* reward;
    };
    auto* obj = scene.create_object("ids");
    auto* android = obj->add_component<QiroSDKOnlyAdmob::Android::AdmobIdAndroid>();
    auto* ios = obj->add_component<QiroSDKOnlyAdmob::iOS::AdmobIdiOS>();
    for (auto c :
         {Case{android, "ca-app-pub-3940256099942544~3347511713", "ca-app-pub-3940256099942544/6300978111",
               "ca-app-pub-3940256099942544/1033173712", "ca-app-pub-3940256099942544/5224354917"},
          Case{ios, "ca-app-pub-3940256099942544~1458002511", "ca-app-pub-3940256099942544/2934735716",
               "ca-app-pub-3940256099942544/4411468910", "ca-app-pub-3940256099942544/1712485313"}}) {
        // Until Init has run, the component answers with this marker instead of an application
        // identifier.
        EXPECT_EQ(c.ids->GetAdmobAppID(), "unexpected_platform") << "a fresh component";
        EXPECT_EQ(c.ids->Init(true), c.ids);
        EXPECT_EQ(c.ids->GetAdmobAppID(), c.app);
        // Index 0 is the low tier, and an index outside 0 to 2 is answered as if it were 0.
        // Indexes 1 and 2 are valid, so they return their own entry, which is empty in test mode,
        // and do not fall back.
        for (int i : {0, -1, 3, 7}) {
            EXPECT_EQ(c.ids->GetAdmobBannerID(i), c.banner) << i;
            EXPECT_EQ(c.ids->GetAdmobInterID(i), c.inter) << i;
        }
        for (int i : {1, 2}) {
            EXPECT_EQ(c.ids->GetAdmobBannerID(i), "");
            EXPECT_EQ(c.ids->GetAdmobInterID(i), "");
        }
        EXPECT_EQ(c.ids->GetAdmobRewardID(), c.reward);
        // The counts stay at three although two entries are empty, so code that walks the tiers
        // must cope with an empty identifier.
        EXPECT_EQ(c.ids->GetAdmobBannerCount(), 3);
        EXPECT_EQ(c.ids->GetAdmobInterCount(), 3);
        EXPECT_EQ(c.ids->GetAdmobRewardCount(), 1);
    }

    Manager* m = start();  // test mode off: the template's identifiers
    auto* p = m->mc_admobPlatform;
    EXPECT_EQ(p->GetAdmobAppID(), "app-id");
    EXPECT_EQ(p->GetAppIdentifier(), "com.qiro.mobgates");
    // The same fallback with real entries: -1 and 3 give the low tier, while 0, 1 and 2 give their
    // own.
    std::vector<std::string> banners, inters;
    for (int i : {-1, 0, 1, 2, 3}) {
        banners.push_back(p->GetAdmobBannerID(i));
        inters.push_back(p->GetAdmobInterID(i));
    }
    EXPECT_EQ(banners, (std::vector<std::string>{"b0", "b0", "b1", "b2", "b0"}));
    EXPECT_EQ(inters, (std::vector<std::string>{"i0", "i0", "i1", "i2", "i0"}));
}

TEST_F(ManagerTest, InTestModeTheEmptyUpperTiersPassDownToTheTestUnit) {
    AdsSetup s;
    s.test = true;
    start(s);
    // Long enough for three answers in a row: the two empty upper tiers fail one after the other,
    // then the low tier loads.
    run(3.1);
    EXPECT_EQ(units("failed", "banner"), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(units("show", "banner"), (std::vector<std::string>{"ca-app-pub-3940256099942544/6300978111"}));
    EXPECT_EQ(units("loaded", "interstitial"),
              (std::vector<std::string>{"ca-app-pub-3940256099942544/1033173712"}));
}

TEST_F(ManagerTest, StoreAndSiteAddressesAreOpenedWithoutAShell) {
    EXPECT_EQ(QiroSDKOnlyAdmob::Platforms::GetBannerHeight(), 1090) << "no bridge yet, and none made";
    EXPECT_EQ(sdk::java::NativeUi::supports_created(), 0);
    // These functions return the address they built, so the escaping can be checked without an
    // opener.
    EXPECT_EQ(QiroSDKOnlyAdmob::Platforms::RateApp("a.b"), "market://details?id=a.b");
    EXPECT_EQ(QiroSDKOnlyAdmob::Platforms::OpenSite("https://s", "a.b"), "https://s/game/a.b");
    EXPECT_EQ(QiroSDKOnlyAdmob::Platforms::OpenSite("", "a.b"), "/game/a.b");
    // Reserved characters of the package identifier stay inside their value.
    EXPECT_EQ(QiroSDKOnlyAdmob::Platforms::RateApp("a&b#c?d"), "market://details?id=a%26b%23c%3Fd");
    EXPECT_EQ(QiroSDKOnlyAdmob::Platforms::OpenSite("https://s", "a/b+c"), "https://s/game/a%2Fb%2Bc");

    // The same links are now requested through the facade, which takes the package identifier,
    // site and developer from the running manager's setup.
    AdsSetup s;
    s.site = "https://qiro.example";
    Manager* m = start(s);
    std::vector<std::string> opened;
    engine::App::set_url_opener([&](const std::string& a) {
        opened.push_back(a);
        return true;
    });
    facade->RateApp();
    facade->OpenSite();
    facade->MoreGames();
    EXPECT_EQ(opened, (std::vector<std::string>{"market://details?id=com.qiro.mobgates",
                                                "https://qiro.example/game/com.qiro.mobgates",
                                                "market://search?q=pub:QiroGames"}));
    // Each opened address also leaves an entry in the trace.
    EXPECT_EQ(trace.of_kind("url").size(), 3u);
    (void)m;
    // An address with another scheme is refused by the engine.
    TearDown();
    // A second manager is started in the same test. The setup object is reused, so whatever is not
    // reassigned below keeps its value.
    SetUp();
    s.site = "file:///etc";
    s.developer = "Qiro & Sons #1";
    start(s);
    engine::App::set_url_opener([&](const std::string& a) {
        opened.push_back(a);
        return true;
    });
    // Drops the three addresses of the first half, so that an empty list proves the opener was not
    // called for the refused scheme.
    opened.clear();
    facade->OpenSite();
    EXPECT_TRUE(opened.empty());
    // A developer name with a blank, '&' or '#' still finds the developer's games: the query is not cut.
    facade->MoreGames();
    EXPECT_EQ(opened, std::vector<std::string>{"market://search?q=pub:Qiro%20%26%20Sons%20%231"});
    EXPECT_EQ(trace.of_kind("url").back()["address"], "market://search?q=pub:Qiro%20%26%20Sons%20%231");
}

TEST_F(ManagerTest, StoreLinksBeforeInitDoNothing) {
    // The component is added to the scene directly instead of through start(), so it has never
    // been initialised.
    auto* obj = scene.create_object("lonely");
    auto* m = obj->add_component<Manager>();
    std::vector<std::string> opened;
    engine::App::set_url_opener([&](const std::string& a) {
        opened.push_back(a);
        return true;
    });
    m->RateApp();
    m->OpenSite();
    m->MoreGames();
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(trace.of_kind("url").empty());
}

TEST_F(ManagerTest, ASecondBannerRetryWaitingBesideTheFirstGivesTwoReloads) {
    // No load is answered within the test's 28 seconds, so no failure can schedule a retry of its
    // own. The reloads seen come only from the two routines started by hand.
    sdk::mobile_ads::Simulation::configure({{"units", {{"*", {{"fill", false}, {"latency", 100}}}}}});
    Manager* m = start();
    m->start_routine("IEBannersLoad", m->IEBannersLoad());
    run(3);
    // Starting a routine under a name already running leaves the first one waiting; both go on to
    // reload.
    m->start_routine("IEBannersLoad", m->IEBannersLoad());
    run(25);
    EXPECT_EQ(units("load", "banner"), (std::vector<std::string>{"b2", "b2", "b2"}));
    auto loads = trace.of_kind("ad");
    std::vector<double> at;
    for (auto& e : loads)
        if (e["op"] == "load" && e["format"] == "banner") at.push_back(e["t"]);
    // Each routine waits 10 to 21 seconds. The first starts at 0 and ends between 10 and 21, the
    // second starts at 3 and ends between 13 and 24. Whichever fires first, the earlier reload
    // lies in 10 to 21 and the later one in 13 to 24; the extra 0.05 allows for frame steps.
    EXPECT_GE(at[1], 10.0);
    EXPECT_LE(at[1], 21.05);
    EXPECT_GE(at[2], 13.0);
    EXPECT_LE(at[2], 24.05);
}

// A retry reloads in the first frame at or after its drawn wait, counted from the failure that started it.
// The seeds make the generator's first draw its lowest or its highest value, so each end of each range is
// reached as a player's session could reach it; a middle seed shows the banner and interstitial waits are
// real numbers, not whole seconds.
TEST_F(ManagerTest, EachRetryReloadsAfterExactlyItsDrawnWaitAndBothEndsCanBeDrawn) {
    using R = Manager::Retry;
    struct Case {
        const char* name;
        R retry;
        uint64_t seed;
        double wait;  // 0: any wait inside the range, not a whole number of seconds
        double low, high;
    };
    // The banner and interstitial rows share seeds because the same extreme draw is mapped onto
    // either range. The rewarded wait is drawn as a whole number and needs seeds of its own.
    const Case cases[] = {
        {"banner shortest", R::banners, 5322908, 10, 10, 21},
        {"banner longest", R::banners, 3138459, 21, 10, 21},
        {"banner between", R::banners, 11, 0, 10, 21},
        {"interstitial shortest", R::inters, 5322908, 21, 21, 34},
        {"interstitial longest", R::inters, 3138459, 34, 21, 34},
        {"interstitial between", R::inters, 11, 0, 21, 34},
        {"rewarded shortest", R::reward, 43, 50, 50, 79},
        {"rewarded longest", R::reward, 27, 79, 50, 79},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        trace.events.clear();
        // Every unit of the format fails: the banner's with a network error, so that the waterfall restarts.
        sdk::mobile_ads::Simulation::configure(
            {{"units",
              {{"*", {{"fail", c.retry == R::banners ? "Network Error" : "No Fill"}, {"latency", 1}}}}}});
        AdsSetup s;
        // Only the format under test is created, so no other format's retry can take the first
        // draw after seeding.
        s.banners = c.retry == R::banners;
        s.inters = c.retry == R::inters;
        s.reward = c.retry == R::reward;
        Manager* m = start(s);
        // The enumerator's value indexes both arrays below, so their order must stay that of
        // Retry: banners, inters, reward.
        const auto kind = static_cast<std::size_t>(c.retry);
        const char* format = std::array{"banner", "interstitial", "rewarded"}[kind];
        const char* top = std::array{"b2", "i2", "r"}[kind];
        engine::Random::seed(c.seed);  // nothing else draws before the retry does
        // Steps one frame at a time and stops in the very frame that schedules the retry, so that
        // due minus now is exactly the drawn wait. The ten-second limit keeps a retry that never
        // comes from looping for ever; the assertion then reports it.
        for (const double t0 = now(); !m->retry_due(c.retry) && now() < t0 + 10;) frame();
        ASSERT_TRUE(m->retry_due(c.retry)) << c.name;
        const double started = now(), due = *m->retry_due(c.retry);
        const double wait = due - started;
        if (c.wait != 0) {
            EXPECT_NEAR(wait, c.wait, 1e-9) << c.name;
        } else {
            EXPECT_GT(wait, c.low) << c.name;
            EXPECT_LT(wait, c.high) << c.name;
            EXPECT_NE(wait, std::round(wait)) << c.name << ": a real number of seconds";
        }
        // The loads of the failed round are already in the trace, so the reload is recognised by
        // the count growing.
        const auto loads = units("load", format).size();
        double before = now();
        // On leaving the loop, before holds the time of the last frame without the reload and
        // now() that of the frame with it. The due time must lie after the first and not after the
        // second. The limit of 100 seconds is above the longest wait, 79.
        while (units("load", format).size() == loads && now() < started + 100) {
            before = now();
            frame();
        }
        ASSERT_EQ(units("load", format).size(), loads + 1) << c.name << ": one reload";
        EXPECT_LT(before, due) << c.name << ": not a frame before the wait is over";
        EXPECT_GE(now(), due) << c.name;
        EXPECT_EQ(units("load", format).back(), top) << c.name << ": from the top tier";
    }
}

}  // namespace
