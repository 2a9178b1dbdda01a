// SPDX-License-Identifier: MIT
// The plugin against the simulated Java side: every crossing of the bridge, checked against the call table.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ads/plugin/main/Notifiers.hpp"
#include "ads/plugin/platforms/QPlatform.hpp"
#include "ads/plugin/platforms/android/ClientAndroid.hpp"
#include "ads/register_ads.hpp"
#include "engine/app/app.hpp"
#include "engine/core/app_pause.hpp"
#include "engine/core/main_thread.hpp"
#include "engine/core/scene.hpp"
#include "engine/scene_io/loader.hpp"
#include "engine/scene_io/registry.hpp"
#include "sdk/java/qiroads/qiro_sdk.hpp"
#include "sdk/java/support_library.hpp"
#include "sdk/mobile_ads/mobile_ads.hpp"
#include "sdk/mobile_ads/simulation.hpp"
#include "tests/ads/plugin/capture.hpp"
#include "tests/support/fresh_context.hpp"

using namespace QiroPlugin;
using nlohmann::json;
using Platforms::QPlatform;

namespace {

// One crossing as "op class.method(type value, ...)", objects by their class.
std::string crossing(const json& e) {
    // The event must have `op`, `class`, `method` and `args`, because indexing a const json object
    // with a missing key is undefined.
    std::string s = e["op"].get<std::string>() + " " + e["class"].get<std::string>() + "." +
                    e["method"].get<std::string>() + "(";
    bool first = true;
    for (const auto& a : e["args"]) {
        if (!first) s += ", ";
        first = false;
        s += a["type"].get<std::string>() + " ";
        // Strings are inserted without quotes and other values as JSON text, so an int 5 gives
        // "int 5". An empty string leaves only its type and a space, which is why one expected
        // line below ends in "String )".
        s += a["value"].is_string() ? a["value"].get<std::string>() : a["value"].dump();
    }
    return s + ")";
}

struct Ready {
    int calls = 0;
    void On() { ++calls; }
};
struct Quit {
    std::vector<int> answers;
    void On(int32_t a) { answers.push_back(a); }
};

// Runs the plugin through the facade against simulated Java classes. Requests cross the bridge at
// once and are read back from the trace, while many answers need frames, which `run` supplies.
// Static state of the facade and the Android client is reset on both sides of each test.
class JavaClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scene.make_current();
        engine::App::set_identifier("com.qiro.mobgates");
        QPlatform::reset();
        // The Android client has a static handle of its own, which resetting the facade is not
        // relied on to clear.
        Platforms::Android::ClientAndroid::mc_qiroSdk.reset();
        sdk::java::register_support_library();
        sdk::java::qiroads::register_qiro_sdk();
        // Back to the default settings, since a test may have changed them, as the start path test
        // does with `ready_after`.
        sdk::java::qiroads::configure({});
        // The plugin's full-screen ads take the app's screen; the simulated viewer closes them.
        sdk::mobile_ads::Simulation::set_auto_viewer(true);
        // The activity is made once per run; read it here so that it is not part of what the tests count.
        sdk::java::get_static(sdk::java::player_class, "currentActivity");
    }
    // Done before the members go, so the plugin is taken down while the Java context and the
    // captures still exist.
    void TearDown() override {
        QPlatform::reset();
        Platforms::Android::ClientAndroid::mc_qiroSdk.reset();
    }
    void run(double seconds) {
        // Steps the scene in frames of 1/60 second. Adding 0.5 rounds to the nearest count, so 0.4
        // seconds is 24 frames and 1.0 / 60 is one, even if the product comes out just below a
        // whole number.
        for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5); i < n; ++i) scene.update(1.0f / 60.0f);
    }
    std::vector<std::string> crossings() const {
        std::vector<std::string> out;
        for (const auto& e : trace.java()) out.push_back(crossing(e));
        return out;
    }
    // Returns what InitPlatform returns: true when it made the client, false when there already
    // was one. `r` and `q` are bound by address and must live as long as frames are run.
    bool init(Ready& r, Quit& q, std::string token = "tok") {
        return QPlatform::getInstance()->InitPlatform(Platforms::OnGetInstance::bind<&Ready::On>(&r),
                                                      Platforms::OnAppTryQuit::bind<&Quit::On>(&q), "acc",
                                                      token, "com.qiro.mobgates", true, false);
    }

    test_support::FreshContext context;  // first: what follows lives in it
    engine::Scene scene;
    plugin_test::LogCapture log;
    plugin_test::TraceCapture trace;
};

const std::string kSdk = "com.qiroads.qiroplugin.QiroSDK";
const std::string kListener = "com.qiroads.qiroplugin.IOnNuvexSDK";

}  // namespace

TEST_F(JavaClientTest, InitPlatformTwiceMakesOneClientAndFollowsTheLatestCaller) {
    Ready firstReady, secondReady;
    Quit firstQuit, secondQuit;
    // Drops the field read made by SetUp, so the one expected below is InitPlatform's own.
    trace.clear();
    EXPECT_TRUE(init(firstReady, firstQuit));
    auto* client = QPlatform::PlatformClient();
    ASSERT_NE(client, nullptr);
    // The second call keeps the client but replaces both callbacks, so from here on the first
    // caller hears nothing.
    EXPECT_FALSE(init(secondReady, secondQuit));
    EXPECT_EQ(QPlatform::PlatformClient(), client);

    // Exactly one Init crossing: seven arguments, the flags as booleans, the token never in clear.
    EXPECT_EQ(crossings(), (std::vector<std::string>{
                               "field com.mobgates.engine.GamePlayer.currentActivity()",
                               "static " + kSdk + ".Init(Object android.app.Activity, Object " + kListener +
                                   ", String acc, String [redacted], String com.qiro.mobgates, boolean true, "
                                   "boolean false)"}));

    run(1.0);
    EXPECT_EQ(firstReady.calls, 0);
    EXPECT_EQ(secondReady.calls, 1);
    // Calls the listener proxy as the Java side would. The answer is there as soon as this
    // returns, without running a frame, unlike the dialog answers that go through NativeUi further
    // down.
    sdk::java::Proxy::deliver(static_cast<Platforms::Android::ClientAndroid*>(client)->object(),
                              "OnAppTryQuit", {int32_t{1}});
    EXPECT_TRUE(firstQuit.answers.empty());
    EXPECT_EQ(secondQuit.answers, std::vector<int>{1});
}

TEST_F(JavaClientTest, EachRequestIsOneCallWithTheTableTypes) {
    Ready r;
    Quit q;
    ASSERT_TRUE(init(r, q));
    // Lets the SDK's OnGetInstance arrive before the trace is cleared; otherwise its proxy call
    // would be mixed into the list below.
    run(1.0);
    trace.clear();
    QPlatform& p = *QPlatform::getInstance();
    auto noPopup = Platforms::OnPopupsShow{};
    p.BannerSetGravity(Support::QManager::BannerGravity::BottomRight);
    p.PopupsShow(noPopup, "", "t", "m", "y");
    // Each popup is answered before the next one is asked. The answers go to the facade and do not
    // cross the bridge, so the list has no lines for them. The callback is unbound, so this also
    // covers an answer without a receiver.
    p.OnPopupsShow(1);
    p.PopupsShow(noPopup, "", "t", "m", "y", "n");
    p.OnPopupsShow(1);
    p.PopupsShow(noPopup, "", "t", "m", "y", "n", "l");
    p.OnPopupsShow(1);
    p.ApplicationPause(true);
    p.BannerSetBackground(true);
    // Channels are scaled by 255 and cut to whole numbers: 0.5 gives 127.5, then 127, which is 7F.
    // The alpha value does not cross.
    p.BannerSetBackgroundColor({1, 0.5f, 0, 1});
    p.InterstitialSetPeriodShow(12);
    p.ToastShow(1, "test toats");
    p.AppTryQuit(2);
    p.BannerShow();
    p.BannerHide();
    p.InterstitialShow();
    // The empty braces are an unbound callback. It stays on this side; only the flag, the key and
    // the value cross.
    p.RewardShow(true, {}, "k", "v");
    p.AppQuit();
    EXPECT_EQ(p.BannerGetHeight(), 0.0f);  // nothing loaded: the SDK's own answer, unchanged
    const std::string c = "call " + kSdk + ".";
    // The whole list is compared, so an additional crossing fails the test just as a missing one
    // does. The popup name given to the facade is not among the arguments.
    EXPECT_EQ(crossings(), (std::vector<std::string>{
                               c + "BannerSetGravity(int 5)",
                               c + "PopupsShow(String t, String m, String y)",
                               c + "PopupsShow(String t, String m, String y, String n)",
                               c + "PopupsShow(String t, String m, String y, String n, String l)",
                               c + "ApplicationPause(boolean true)",
                               c + "BannerSetBackground(boolean true)",
                               c + "BannerSetBackgroundColor(String #FF7F00)",
                               c + "InterstitialSetPeriodShow(int 12)",
                               c + "ToastShow(int 1, String test toats)",
                               c + "AppTryQuit(int 2)",
                               c + "BannerShow()",
                               c + "BannerHide()",
                               c + "InterstitialShow()",
                               c + "RewardShow(boolean true, String k, String v)",
                               c + "AppQuit()",
                               c + "BannerGetHeight()",
                           }));
}

TEST_F(JavaClientTest, AdUnitDataIsFoundByTypeWithoutCrossing) {
    Ready r;
    Quit q;
    ASSERT_TRUE(init(r, q));
    // Removes the crossings of InitPlatform, so the trace stays empty only if the lookup itself
    // makes none.
    trace.clear();
    auto* bare = scene.create_object("bare");
    EXPECT_EQ(QPlatform::PlatformClient()->GetAdUnitData(bare), nullptr);
    EXPECT_TRUE(trace.java().empty());
}

TEST_F(JavaClientTest, TheTokenCrossesExactlyButIsNeverShown) {
    struct TokenSpy : sdk::java::Instance {};
    std::string seen;
    // A stand-in SDK class that keeps the token it is given.
    sdk::java::Classes::define(std::string(sdk::java::qiroads::sdk_class))
        .static_method(
            "Init",
            {sdk::java::Type::Object, sdk::java::Type::Object, sdk::java::Type::String,
             sdk::java::Type::String, sdk::java::Type::String, sdk::java::Type::Boolean,
             sdk::java::Type::Boolean},
            sdk::java::Type::Object, [&seen](const sdk::java::Args& a) {
                // Index 3 is the token, after the activity, the listener and the account.
                seen = a[3].as_string();
                // Init is declared to return an object, and the activity is one at hand. The test
                // sends no requests to it afterwards.
                return sdk::java::Value(sdk::java::get_static(sdk::java::player_class, "currentActivity"));
            });
    Ready r;
    Quit q;
    ASSERT_TRUE(init(r, q, "tok-SECRET-9f8e7d"));
    EXPECT_EQ(seen, "tok-SECRET-9f8e7d");
    // Written after InitPlatform, when the token is known, to show that ordinary log lines are
    // masked too and not just traced arguments.
    engine::Log::info("token tok-SECRET-9f8e7d here");
    // Searches the full text of every event, not only the `java` ones, so the token would be found
    // in whatever field it turned up.
    for (const auto& e : trace.events) EXPECT_EQ(e.dump().find("tok-SECRET"), std::string::npos) << e.dump();
    for (const auto& t : log.texts()) EXPECT_EQ(t.find("tok-SECRET"), std::string::npos) << t;
    EXPECT_TRUE(log.has(engine::LogLevel::info, "token [redacted] here"));
}

TEST_F(JavaClientTest, WholeStartPathFromInitToStartAndTheNotifiersAfterIt) {
    // The component types have to be registered before load_scene, which builds the scene from
    // their names in the JSON.
    auto& reg = engine::scene_io::Registry::global();
    engine::scene_io::register_engine_components(reg);
    register_ads_components(reg);
    // The digit in a unit's name is its tier, with 0 for low and 2 for high, as the log lines
    // below show. `ai2` fails, so the interstitial has to fall back to `ai1`, while `ab2` and
    // `ar0` load at the first try.
    sdk::mobile_ads::Simulation::configure(json::parse(R"({"units": {
        "ab2": {"latency": 0.2}, "ai2": {"fail": "Network Error", "latency": 0.2}, "ai1": {"latency": 0.1},
        "ar0": {"latency": 0.3}}})"));
    sdk::java::qiroads::configure({.ready_after = 0.5});
    trace.clear();

    auto loaded =
        engine::scene_io::load_scene(scene, MOBGATES_SOURCE_DIR "/tests/ads/plugin/fixtures/start_path.json");
    ASSERT_TRUE(loaded) << loaded.error->to_string();
    // 0.4 seconds is short of the 0.5 set in `ready_after`, so only the Init crossing may have
    // happened.
    run(0.4);
    const std::string c = "call " + kSdk + ".";
    const std::string n = "static com.qiroads.qiroplugin.NotifierAdUnitType.";
    const std::string notifier = "Object com.qiroads.qiroplugin.IOnNotifier";
    std::vector<std::string> init = {
        "field com.mobgates.engine.GamePlayer.currentActivity()",
        "static " + kSdk + ".Init(Object android.app.Activity, Object " + kListener +
            ", String acc-42, String [redacted], String com.qiro.mobgates, boolean false, boolean true)",
    };
    EXPECT_EQ(crossings(), init);

    // Brings the total to 1.0 second, past the ready time. OnGetInstance then sets off the rest of
    // the start sequence.
    run(0.6);
    std::vector<std::string> path = init;
    // The order is part of the check. The notifiers are connected before the networks are set up
    // and before Start, so they are in place when the first ad events come.
    for (const std::string& s : std::vector<std::string>{
             "proxy-call " + kListener + ".OnGetInstance()",
             n + "AddNotifier_BANNER(" + notifier + ")",
             n + "AddNotifier_INTERSTITIAL(" + notifier + ")",
             n + "AddNotifier_REWARD(" + notifier + ")",
             c + "ScenarioInit()",
             // AdMob, Facebook, Nuvex Ads, cross promotion, exchange, and the makers' own advertising last.
             c + "SetNetworksParams(boolean true, boolean false, boolean true, boolean false, boolean true, "
                 "boolean false)",
             c + "AddNetworkAdmobData(String admob-app, String ab0, String ab1, String ab2, String ai0, "
                 "String ai1, "
                 "String ai2, String ar0)",
             c + "AddNetworkFacebookData(String fb-app, String fb0, String fb1, String fb2, String fi0, "
                 "String fi1, "
                 "String fi2, String )",
             c + "AddNetworkNuvexAdsData(String nuvex-7)",
             c + "CreateBannerXml(boolean true, int 5, boolean false, String #33E5FE)",
             c + "Start()",
         })
        path.push_back(s);
    auto all = crossings();
    // Guards the iterator arithmetic below. Only the front of the list is compared, because ad
    // events may already have added crossings after Start.
    ASSERT_GE(all.size(), path.size());
    EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + path.size()), path);

    // After Start the notifiers hear their units: the banner loads and shows itself (start awake), the
    // interstitial falls from the high tier to the medium one, the rewarded video loads.
    run(1.0);
    // The lines are looked up one by one, so their order is not checked. The slowest chain is the
    // interstitial's, 0.2 seconds to fail and 0.1 to load, well within the second just run.
    for (const char* line :
         {"_NotifierBanner___OnLoaded____ADMOB____HIGH", "_NotifierBanner___OnShowing____ADMOB____HIGH",
          "_NotifierInterstitial___OnFailedToLoad____ADMOB____HIGHmessageError : Network Error",
          "_NotifierInterstitial___OnLoaded____ADMOB____MEDIUM",
          "_NotifierReward___OnLoaded____ADMOB____LOW"})
        EXPECT_TRUE(log.has(engine::LogLevel::error, line)) << line;
    for (const auto& t : log.texts()) EXPECT_EQ(t.find("tok-SECRET"), std::string::npos) << t;

    // A rewarded video through the started plugin reaches its requester exactly once.
    struct Result {
        std::vector<std::string> got;
        void On(bool r, std::string k, std::string v) {
            got.push_back((r ? "true " : "false ") + k + " " + v);
        }
    } result;
    // The leading false is a flag of the request. The "true" expected below is the outcome the
    // callback is given.
    QPlatform::getInstance()->RewardShow(false, Support::OnRewardedNotifier::bind<&Result::On>(&result),
                                         "keyTest", "valueTest");
    // Long enough for the simulated viewer to finish and close the video. Comparing the whole
    // vector also rules out a second callback.
    run(8.0);
    EXPECT_EQ(result.got, std::vector<std::string>{"true keyTest valueTest"});
}

TEST_F(JavaClientTest, DialogAnswersOfTheSdkComeBackOnTheMainThread) {
    Ready r;
    Quit q;
    ASSERT_TRUE(init(r, q));
    run(1.0);
    struct Popup {
        std::vector<std::pair<std::string, int>> got;
        void On(std::string p, int32_t c) { got.emplace_back(std::move(p), c); }
    } popup;
    // The name "Test popup" does not go to the SDK. The facade keeps it with the callback and
    // hands it back together with the code.
    QPlatform::getInstance()->PopupsShow(Platforms::OnPopupsShow::bind<&Popup::On>(&popup), "Test popup",
                                         "title", "mess", "ok", "cancel");
    auto shown = sdk::java::NativeUi::popup();
    // The check must stop the test here, since `shown` is dereferenced next.
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->buttons, (std::vector<std::string>{"ok", "cancel"}));
    ASSERT_TRUE(sdk::java::NativeUi::answer_popup(-99));
    EXPECT_TRUE(popup.got.empty());  // not inside the answer: on the next frame
    run(1.0 / 60);
    EXPECT_EQ(popup.got, (std::vector<std::pair<std::string, int>>{{"Test popup", -99}}));
    // The answer has used up the pending popup, which leaves room for the next one.
    EXPECT_FALSE(QPlatform::PopupPending());

    // The number passed is a language code, and it selects the texts of the quit dialog.
    QPlatform::getInstance()->AppTryQuit(static_cast<int32_t>(engine::SystemLanguage::German));
    auto dialog = sdk::java::NativeUi::quit_dialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->exit, "Beenden");
    ASSERT_TRUE(sdk::java::NativeUi::answer_quit(1));
    run(1.0 / 60);
    EXPECT_EQ(q.answers, std::vector<int>{1});
}

TEST_F(JavaClientTest, AMissingJavaSdkFailsInTheBridgeAndLeavesNoClient) {
    // Removes the SDK class that SetUp registered, along with everything else, so the support
    // library has to be put back on its own.
    sdk::java::Classes::clear();
    sdk::java::register_support_library();  // the player class is there, the makers' SDK is not
    Ready r;
    Quit q;
    EXPECT_THROW(init(r, q), sdk::java::JavaException);
    // The exception passes through InitPlatform to the caller, and no half-made client may be left
    // behind.
    EXPECT_EQ(QPlatform::PlatformClient(), nullptr);

    sdk::java::qiroads::register_qiro_sdk();
    // True means a client was made now, so the failed attempt did not count as an initialisation
    // and can be repeated.
    EXPECT_TRUE(init(r, q));
}
