/*
 * Checks the layer between the game's ad requests and a platform client: what it forwards, what it
 * converts or refuses beforehand, and how answers find their way back. A fake client writes the
 * calls it receives as text into a list, so the tests compare the order of calls and arguments as
 * well as the values. Popup answers return through a single slot in QPlatform, rewarded ones
 * through the NotifierReward component of the scene. QPlatform's state is static, so the fixture
 * resets it around each test.
 */
#include "ads/plugin/platforms/QPlatform.hpp"

#include <gtest/gtest.h>

#include "ads/plugin/main/AdUnitsAndroid.hpp"
#include "ads/plugin/main/Notifiers.hpp"
#include "engine/app/app.hpp"
#include "engine/core/scene.hpp"
#include "tests/ads/plugin/capture.hpp"
#include "tests/ads/plugin/fake_client.hpp"
#include "tests/support/fresh_context.hpp"

using namespace QiroPlugin;
using Platforms::QPlatform;

namespace {

// Keeps the params text given with the request next to the answer code, in order of arrival.
struct PopupAnswer {
    std::vector<std::pair<std::string, int>> got;
    void On(std::string params, int32_t code) { got.emplace_back(std::move(params), code); }
    Platforms::OnPopupsShow callback() { return Platforms::OnPopupsShow::bind<&PopupAnswer::On>(this); }
};

struct RewardAnswer {
    int calls = 0;
    void On(bool, std::string, std::string) { ++calls; }
    Support::OnRewardedNotifier callback() {
        return Support::OnRewardedNotifier::bind<&RewardAnswer::On>(this);
    }
};

class QPlatformTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scene.make_current();
        // The state is shared by the whole process, so it is cleared before the new client goes
        // in.
        QPlatform::reset();
        auto c = std::make_unique<plugin_test::FakeClient>(&calls);
        // Taken before the move: QPlatform owns the client from then on, and this pointer is good
        // only while it keeps that client.
        client = c.get();
        QPlatform::SetPlatformClient(std::move(c));
        // Catches the addresses instead of opening them, and reports success to the caller.
        engine::App::set_url_opener([this](const std::string& a) {
            opened.push_back(a);
            return true;
        });
    }
    // The client writes into the fixture's list of calls. TearDown runs before the members are
    // destroyed, so the client is dropped while that list still exists.
    void TearDown() override { QPlatform::reset(); }
    QPlatform& platform() { return *QPlatform::getInstance(); }

    test_support::FreshContext context;  // first: what follows lives in it
    engine::Scene scene;
    std::vector<std::string> calls;
    std::vector<std::string> opened;
    plugin_test::FakeClient* client = nullptr;
};

}  // namespace

// The chosen notifiers share one child object of the given parent and are connected in the order
// banner, interstitial, reward. When none is chosen, no child is made.
TEST_F(QPlatformTest, SetNotifierMakesOneHostWithTheChosenNotifiersInOrder) {
    struct Case {
        bool banner, inter, reward;
        std::vector<std::string> connected;
    } cases[] = {
        {false, false, false, {}},
        {false, false, true, {"ConnectNotifier _REWARD"}},
        {true, false, false, {"ConnectNotifier _BANNER"}},
        {true, true, false, {"ConnectNotifier _BANNER", "ConnectNotifier _INTERSTITIAL"}},
        {true,
         true,
         true,
         {"ConnectNotifier _BANNER", "ConnectNotifier _INTERSTITIAL", "ConnectNotifier _REWARD"}},
    };
    for (const auto& c : cases) {
        // A scene for each case: the rewarded notifier of one case is gone before the next case
        // makes its own.
        engine::Scene local;
        local.make_current();
        auto* parent = local.create_object("_QiroManager");
        calls.clear();
        platform().SetNotifier(&parent->transform(), c.banner, c.inter, c.reward);
        EXPECT_EQ(calls, c.connected);
        if (c.connected.empty()) {
            EXPECT_TRUE(parent->children().empty());
            continue;
        }
        ASSERT_EQ(parent->children().size(), 1u);
        auto* host = parent->children()[0];
        EXPECT_EQ(host->name(), "_QNotifier");
        EXPECT_EQ(host->get_component<Main::NotifierBanner>() != nullptr, c.banner);
        EXPECT_EQ(host->get_component<Main::NotifierInterstitial>() != nullptr, c.inter);
        EXPECT_EQ(host->get_component<Main::NotifierReward>() != nullptr, c.reward);
        // Rules out an extra component that the three lookups above would not notice.
        EXPECT_EQ(host->components().size(), c.connected.size());
    }
}

TEST_F(QPlatformTest, ColoursBecomeHashAndSixUpperCaseDigitsWithoutAlpha) {
    struct Case {
        engine::Color color;
        const char* text;
    } cases[] = {
        {{0, 0, 0, 0}, "#000000"},
        {{1, 1, 1, 0}, "#FFFFFF"},
        {{0.2f, 0.9f, 0.999f, 1}, "#33E5FE"},
        {{1, 0.5f, 0, 0.3f}, "#FF7F00"},
        {{0.25f, 0.1f, 0.5f, 1}, "#3F197F"},
        // Out of range channels are held at the ends instead of reading past the digit table.
        {{-0.5f, 2.0f, 1.0001f, 1}, "#00FFFF"},
    };
    // Both requests that take a colour must give the same text for it.
    for (const auto& c : cases) {
        calls.clear();
        platform().CreateBannerXml(true, 5, false, c.color);
        platform().BannerSetBackgroundColor(c.color);
        EXPECT_EQ(calls, (std::vector<std::string>{std::string("CreateBannerXml true 5 false ") + c.text,
                                                   std::string("BannerSetBackgroundColor ") + c.text}));
    }
}

// The slot is taken by the first request and freed by its answer. A request made in between does
// not reach the client, and its callback is never called.
TEST_F(QPlatformTest, OnePopupAtATime) {
    PopupAnswer first, second, third;
    platform().PopupsShow(first.callback(), "first", "t", "m", "ok");
    platform().PopupsShow(second.callback(), "second", "t2", "m2", "ok2", "no2");
    EXPECT_EQ(calls, std::vector<std::string>{"PopupsShow t m ok"});
    EXPECT_TRUE(QPlatform::PopupPending());

    // Only the code comes in with the answer. The text "first" was kept with the callback since
    // the request.
    platform().OnPopupsShow(1);
    EXPECT_EQ(first.got, (std::vector<std::pair<std::string, int>>{{"first", 1}}));
    EXPECT_TRUE(second.got.empty());
    EXPECT_FALSE(QPlatform::PopupPending());

    platform().PopupsShow(third.callback(), "third", "t", "m", "ok", "no", "later");
    EXPECT_EQ(calls.back(), "PopupsShow t m ok no later");
    // The code is handed on as it is, even one that matches no button.
    platform().OnPopupsShow(-99);
    EXPECT_EQ(third.got, (std::vector<std::pair<std::string, int>>{{"third", -99}}));

    // An answer with nothing pending goes nowhere.
    platform().OnPopupsShow(0);
    // One answer for the first, none for the second and one for the third make 2, so the stray
    // answer reached nobody.
    EXPECT_EQ(first.got.size() + second.got.size() + third.got.size(), 2u);
}

TEST_F(QPlatformTest, RewardCallbackWaitsInTheRewardNotifierOnly) {
    RewardAnswer lost;
    // No rewarded notifier exists yet, so the callback has nowhere to wait. The request still goes
    // to the client, but its answer is lost.
    platform().RewardShow(true, lost.callback(), "k", "v");
    EXPECT_EQ(calls, std::vector<std::string>{"RewardShow true k v"});

    auto* reward = scene.create_object("_QNotifier")->add_component<Main::NotifierReward>();
    RewardAnswer kept;
    platform().RewardShow(false, kept.callback(), "k2", "v2");
    EXPECT_EQ(calls.back(), "RewardShow false k2 v2");
    // The close answers the callback that was stored. The earlier one is not picked up by a
    // notifier that was added after its request.
    reward->OnClosed(Support::Enums::EAdNetworkType::_ADMOB, Support::Enums::EAdUnitPrice::_LOW);
    EXPECT_EQ(lost.calls, 0);
    EXPECT_EQ(kept.calls, 1);
}

// A request stays open until the video closes or the SDK reports that there is nothing to show.
// That is longer than the callback is pending: after the reward the first requester has its
// answer, yet a second request is still refused until the close.
TEST_F(QPlatformTest, ARewardRequestWhileAnotherIsOpenIsRefusedAtOnceAndTheFirstKeepsItsAnswer) {
    using N = Support::Enums::EAdNetworkType;
    using P = Support::Enums::EAdUnitPrice;
    enum Event { showing, rewarded, refused, closed };
    struct Case {
        const char* name;
        // What the SDK reports for the first request before the second is made, and after.
        std::vector<Event> before, after;
        // Whether the second request reaches the client. If not, its requester gets false with its
        // own key and value.
        bool second_goes_out;
        std::vector<std::string> first, second;  // each requester's answers in the end
    };
    const std::vector<Event> watched = {showing, rewarded, closed};
    // In the fifth case the close is the first answer, with an empty key and value, so "false " is
    // followed by just the separating space. In the last one the refusal comes without a showing
    // or a close and ends the request by itself, keeping k1 and v1.
    const Case cases[] = {
        {"answer still to come", {}, watched, false, {"true k1 v1"}, {"false k2 v2"}},
        {"video on screen", {showing}, {rewarded, closed}, false, {"true k1 v1"}, {"false k2 v2"}},
        {"rewarded, not yet closed", {showing, rewarded}, {closed}, false, {"true k1 v1"}, {"false k2 v2"}},
        {"video closed", watched, {}, true, {"true k1 v1"}, {"true k2 v2"}},
        {"closed without a reward", {showing, closed}, {}, true, {"false  "}, {"true k2 v2"}},
        {"nothing to show", {refused}, {}, true, {"false k1 v1"}, {"true k2 v2"}},
    };
    struct Answers {
        std::vector<std::string> got;
        void On(bool r, std::string k, std::string v) {
            got.push_back((r ? "true " : "false ") + k + " " + v);
        }
        Support::OnRewardedNotifier callback() {
            return Support::OnRewardedNotifier::bind<&Answers::On>(this);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with a new notifier, because an open request or a pending callback left
        // by the previous case would change the outcome. The assertion below confirms that the new
        // one is the instance in use.
        engine::Scene s;
        s.make_current();
        auto* reward = s.create_object("_QNotifier")->add_component<Main::NotifierReward>();
        ASSERT_EQ(Main::NotifierReward::getInstance(), reward);
        // Plays the SDK's part by calling the notifier directly, since the fake client only
        // records requests.
        auto report = [&](const std::vector<Event>& events, const std::string& k, const std::string& v) {
            for (Event e : events) {
                if (e == showing) reward->OnShowing(N::_ADMOB, P::_LOW);
                if (e == rewarded) reward->OnRewarded(N::_ADMOB, P::_LOW, true, k, v);
                if (e == refused) reward->OnRewarded(N::_ERROR, P::_LOW, false, k, v);
                if (e == closed) reward->OnClosed(N::_ADMOB, P::_LOW);
            }
        };
        calls.clear();
        Answers first, second;
        platform().RewardShow(false, first.callback(), "k1", "v1");
        report(c.before, "k1", "v1");
        platform().RewardShow(false, second.callback(), "k2", "v2");
        EXPECT_EQ(calls.size(), c.second_goes_out ? 2u : 1u);
        // Checked before any further event is reported, so the refusal can only have come from
        // within RewardShow.
        if (!c.second_goes_out) {
            EXPECT_EQ(second.got, c.second) << "answered in the call itself";
        }
        // These events belong to the first request, whose answer must not be disturbed by the
        // second one.
        report(c.after, "k1", "v1");
        if (c.second_goes_out) report(watched, "k2", "v2");
        EXPECT_EQ(first.got, c.first);
        EXPECT_EQ(second.got, c.second);
        EXPECT_FALSE(reward->IsRequestOpen());
    }
}

// Sets each identifier field of ad unit data to its own name, without the "m_".
struct IdentifierFiller {
    Support::AdUnitData* units;
    // RegisterFields passes each field's name with a pointer to that member, so one template
    // serves them all. The name needs at least two characters, or substr throws.
    template <class Member>
    void field(const std::string& name, Member member) {
        units->*member = name.substr(2);
    }
};

TEST_F(QPlatformTest, AdUnitDataGoesOutInTierOrderAndFeedsTheStoreLinks) {
    engine::App::set_identifier("com.qiro.mobgates");
    auto* host = scene.create_object("_QiroManager");
    auto* units = host->add_component<Main::AdUnitsAndroid>();
    // The fake client now has the component to give out as its ad unit data.
    client->adUnitData = units;

    // Before the data is known the links open nothing.
    platform().RateApp();
    EXPECT_TRUE(opened.empty());

    // Every identifier its own value, so that each must go out in its own place: low, medium, high.
    IdentifierFiller filler{units};
    Support::AdUnitData::RegisterFields(filler);
    platform().SetAdUnitData("admob-app", "fb-app", host);
    // Each network gets its app identifier first, then banner and interstitial tiers from low to
    // high, then the single low tier for rewards. The third network gets just a game id.
    EXPECT_EQ(calls,
              (std::vector<std::string>{
                  "AddNetworkAdmobData admob-app admobBannerLow admobBannerMedium admobBannerHigh "
                  "admobInterstitialLow admobInterstitialMedium admobInterstitialHigh admobRewardLow",
                  "AddNetworkFacebookData fb-app facebookBannerLow facebookBannerMedium facebookBannerHigh "
                  "facebookInterstitialLow facebookInterstitialMedium facebookInterstitialHigh "
                  "facebookRewardLow",
                  "AddNetworkNuvexAdsData nuvexGameId"}));
    platform().RateApp();
    platform().OpenSite("https://qiro.games");
    platform().MoreGames("QiroGames");
    // The app's identifier, set at the top, ends up in the rating link and in the page under the
    // site's address. The search link takes the publisher name from the call instead.
    EXPECT_EQ(opened, (std::vector<std::string>{"market://details?id=com.qiro.mobgates",
                                                "https://qiro.games/game/com.qiro.mobgates",
                                                "market://search?q=pub:QiroGames"}));
}

// Each request must give exactly one entry with its arguments unchanged and in order. The gravity
// is recorded as its number, 5 for BottomRight.
TEST_F(QPlatformTest, ForwardsTheRestUnchanged) {
    platform().ScenarioInit();
    platform().SetNetworksParams(true, false, true, false, true, false);
    platform().Start();
    platform().ApplicationPause(true);
    platform().BannerShow();
    platform().BannerHide();
    platform().BannerSetGravity(Support::QManager::BannerGravity::BottomRight);
    platform().BannerSetBackground(false);
    // The height comes from the fake client. Asking for it leaves no entry in the list below.
    EXPECT_EQ(platform().BannerGetHeight(), 0.25f);
    platform().InterstitialSetPeriodShow(30);
    platform().InterstitialShow();
    platform().ToastShow(2, "hi");
    platform().AppTryQuit(3);
    platform().AppQuit();
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "ScenarioInit", "SetNetworksParams true false true false true false", "Start",
                         "ApplicationPause true", "BannerShow", "BannerHide", "BannerSetGravity 5",
                         "BannerSetBackground false", "InterstitialSetPeriodShow 30", "InterstitialShow",
                         "ToastShow 2 hi", "AppTryQuit 3", "AppQuit"}));
}

// Without a client no answer could come to free the popup slot, so taking it would block every
// later popup.
TEST_F(QPlatformTest, WithoutAClientNothingIsForwardedAndNoSlotIsTaken) {
    // Removes the client that SetUp put in.
    QPlatform::reset();
    PopupAnswer answer;
    platform().PopupsShow(answer.callback(), "p", "t", "m", "ok");
    EXPECT_FALSE(QPlatform::PopupPending());
    EXPECT_EQ(platform().BannerGetHeight(), 0.0f);
    platform().OnGetInstance();  // no caller yet: nothing to call
    platform().OnAppTryQuit(1);
    EXPECT_TRUE(calls.empty());
}

// The key and value cross to the Java side as text and come back with the result: bytes that are not UTF-8
// would come back altered there, so such a request is refused here and answered with its own bytes.
TEST_F(QPlatformTest, ARewardKeyOrValueThatIsNotUtf8IsRefusedWithItsOwnBytes) {
    struct Case {
        const char* name;
        std::string key, value;
        bool refused;
    };
    // One notifier serves all the cases, so no case may leave a request open for the next.
    scene.create_object("_QNotifier")->add_component<Main::NotifierReward>();
    // The byte ff occurs nowhere in UTF-8, c3 announces a second byte that is not there, and ed a0
    // 80 would encode the surrogate D800. In the valid key the last letter is written as 65 in
    // hex, because a plain e after a9 would be read as one more hex digit.
    for (const auto& c : {Case{"stray byte in the key", "gold\xff", "7", true},
                          Case{"truncated sequence in the value", "gold", "7\xc3", true},
                          Case{"a surrogate written as UTF-8", "\xed\xa0\x80", "7", true},
                          Case{"UTF-8 text", "\xc3\xa9p\xc3\xa9\x65", "\xe2\x82\xac", false}}) {
        calls.clear();
        struct Got {
            std::vector<std::string> answers;
            void On(bool r, std::string k, std::string v) {
                answers.push_back((r ? "yes " : "no ") + k + "|" + v);
            }
        } got;
        // A capture for each case, so the count of one line below covers this request alone.
        plugin_test::LogCapture log;
        platform().RewardShow(false, Support::OnRewardedNotifier::bind<&Got::On>(&got), c.key, c.value);
        if (c.refused) {
            EXPECT_TRUE(calls.empty()) << c.name << ": nothing reaches the SDK";
            // The answer is given within the call and carries the bytes just as they came in, the
            // invalid ones included.
            EXPECT_EQ(got.answers, std::vector<std::string>{"no " + c.key + "|" + c.value}) << c.name;
            ASSERT_EQ(log.lines.size(), 1u) << c.name;
            EXPECT_EQ(log.lines[0].first, engine::LogLevel::error) << c.name;
            EXPECT_NE(log.lines[0].second.find("is not UTF-8 text"), std::string::npos) << c.name;
        } else {
            EXPECT_EQ(calls, std::vector<std::string>{"RewardShow false " + c.key + " " + c.value}) << c.name;
            EXPECT_TRUE(got.answers.empty()) << c.name << ": the answer comes with the video";
            // Ends the accepted request, so the notifier does not keep a callback bound to an
            // object that dies with this pass of the loop.
            Main::NotifierReward::getInstance()->OnClosed(Support::Enums::EAdNetworkType::_ADMOB,
                                                          Support::Enums::EAdUnitPrice::_LOW);
        }
    }
}
