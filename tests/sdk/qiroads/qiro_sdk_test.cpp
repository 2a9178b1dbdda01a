/*
 * Tests an emulated Java ads SDK through its bridge: calls go in by method name with typed
 * arguments, and answers come back as calls on C++ proxies. The fixture registers the classes and
 * drives a scene frame by frame, which is what delivers the queued answers. Init yields the SDK
 * object; notifiers and ad units are added next, and Start sets off the loads. Those loads are
 * answered by the mobile ads simulation, so a test scripts the units there and compares the exact
 * list of calls its listeners wrote down.
 */
#include "sdk/java/qiroads/qiro_sdk.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/app_pause.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/main_thread.hpp"
#include "engine/core/scene.hpp"
#include "sdk/java/bridge.hpp"
#include "sdk/java/support_library.hpp"
#include "sdk/mobile_ads/mobile_ads.hpp"
#include "sdk/mobile_ads/simulation.hpp"
#include "tests/support/fresh_context.hpp"

using namespace sdk::java;
namespace q = sdk::java::qiroads;

namespace {

// Renders arguments as compact text, such as "(3,2,No Fill)", so that a whole call can be compared
// as one string. Strings are not quoted, so the String "3" and the int 3 look alike; checks on
// types have to be made elsewhere. Types other than int, boolean and String appear as their type
// name.
std::string describe(const Args& a) {
    std::string s = "(";
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (i) s += ",";
        switch (a[i].type()) {
            case Type::Int:
                s += std::to_string(a[i].as_int());
                break;
            case Type::Boolean:
                s += a[i].as_bool() ? "true" : "false";
                break;
            case Type::String:
                s += a[i].as_string();
                break;
            default:
                s += type_name(a[i].type());
                break;
        }
    }
    return s + ")";
}

// A C++ proxy that writes down each call with the game time it came at.
struct Listener : Proxy {
    explicit Listener(std::string_view iface) : Proxy(iface) {}
    Value invoke(const std::string& m, const Args& a) override {
        calls.push_back(m + describe(a));
        times.push_back(engine::Time::time_d());
        return {};
    }
    std::vector<std::string> calls;
    std::vector<double> times;
};

// Sets up a current scene, the registered classes and default settings before each test. Time
// moves only through run(), so answers arrive at repeatable frames.
class QiroSdkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scene.make_current();
        register_support_library();
        q::register_qiro_sdk();
        q::configure({});
        // Its full-screen ads take the app's screen; the simulated viewer closes them.
        sdk::mobile_ads::Simulation::set_auto_viewer(true);
    }
    // Rounds to the nearest whole frame at 60 per second: 0.75 s is 45 frames and 1.0 / 60 is one.
    // Without the added 0.5, a product that came out as 41.999 would lose a frame.
    void run(double seconds) {
        for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5); i < n; ++i) scene.update(1.0f / 60.0f);
    }
    // The flags coppa and test are the last two arguments and both boolean, so swapping them would
    // still match the method's types and raise no error.
    ObjectRef init(Listener& l, bool coppa = false, bool test = true) {
        auto activity = get_static(player_class, "currentActivity").as_object();
        return call_static(q::sdk_class, "Init",
                           {activity, l.object(), "acc", "tok", "com.qiro.mobgates", coppa, test})
            .as_object();
    }
    // The SDK with AdMob units and the three notifiers, started.
    ObjectRef started(Listener& sdkListener, Listener* notifiers[3]) {
        auto sdk = init(sdkListener);
        const char* names[] = {"AddNotifier_BANNER", "AddNotifier_INTERSTITIAL", "AddNotifier_REWARD"};
        for (int i = 0; i < 3; ++i) call_static(q::notifier_class, names[i], {notifiers[i]->object()});
        sdk->call("AddNetworkAdmobData", {"app", "b0", "b1", "b2", "i0", "i1", "i2", "r0"});
        sdk->call("CreateBannerXml", {false, int32_t{1}, false, "#000000"});
        sdk->call("Start");
        return sdk;
    }

    test_support::FreshContext context;  // first: what follows lives in it
    engine::Scene scene;
};

}  // namespace

TEST_F(QiroSdkTest, CallsOutsideTheTableRaiseTheBridgeError) {
    Listener l(q::sdk_interface);
    auto sdk = init(l);
    ASSERT_TRUE(sdk);
    EXPECT_EQ(sdk->class_name(), q::sdk_class);

    // Each case misses the table by its name, its number of arguments or a type. Nothing is
    // converted: a float 5.0 is no int, and the text "false" is no boolean. PopupsShow accepts
    // three to five strings, so two and six lie just outside on either side.
    struct Case {
        const char* method;
        Args args;
    } cases[] = {
        {"Scenario", {}},                                           // unknown name
        {"ScenarioInit", {int32_t{1}}},                             // one argument too many
        {"SetNetworksParams", {true, true, true, true, true}},      // five booleans instead of six
        {"BannerSetGravity", {true}},                               // boolean instead of int
        {"BannerSetGravity", {5.0f}},                               // float instead of int
        {"CreateBannerXml", {true, int32_t{1}, true, int32_t{3}}},  // int instead of String
        {"RewardShow", {"false", "k", "v"}},                        // String instead of boolean
        {"PopupsShow", {"t", "m"}},                                 // two strings
        {"PopupsShow", {"t", "m", "a", "b", "c", "d"}},             // six strings
        {"AddNetworkNuvexAdsData", {}},
        {"AppTryQuit", {"en"}},
    };
    for (const auto& c : cases) EXPECT_THROW(sdk->call(c.method, c.args), JavaException) << c.method;

    auto activity = get_static(player_class, "currentActivity").as_object();
    // Init: six arguments, a flag as a String, a listener that is not an IOnNuvexSDK.
    EXPECT_THROW(call_static(q::sdk_class, "Init", {activity, l.object(), "a", "t", "p", false}),
                 JavaException);
    EXPECT_THROW(call_static(q::sdk_class, "Init", {activity, l.object(), "a", "t", "p", "false", true}),
                 JavaException);
    // Implements the notifier interface where Init wants the SDK's own. The reverse mix-up is
    // tried below, with an SDK listener offered as a banner notifier.
    Listener wrong(q::notifier_interface);
    EXPECT_THROW(call_static(q::sdk_class, "Init", {activity, wrong.object(), "a", "t", "p", false, true}),
                 JavaException);
    EXPECT_THROW(call_static(q::notifier_class, "AddNotifier_VIDEO", {wrong.object()}), JavaException);
    EXPECT_THROW(call_static(q::notifier_class, "AddNotifier_BANNER", {l.object()}), JavaException);
    // The Java side may call the proxies only with their interfaces' methods.
    EXPECT_THROW(Proxy::post(l.object(), "OnPopupsShow", {"1"}), JavaException);
    // Elsewhere OnLoaded carries two values, so a single one is refused. The exception comes from
    // post() itself and not from a later frame, which puts the error at the caller.
    EXPECT_THROW(Proxy::post(wrong.object(), "OnLoaded", {int32_t{3}}), JavaException);

    // Every method of the table, with its exact types, goes through.
    EXPECT_NO_THROW({
        sdk->call("ScenarioInit");
        sdk->call("SetNetworksParams", {true, false, false, false, false, true});
        sdk->call("AddNetworkAdmobData", {"a", "b", "c", "d", "e", "f", "g", "h"});
        sdk->call("AddNetworkFacebookData", {"a", "b", "c", "d", "e", "f", "g", "h"});
        sdk->call("AddNetworkNuvexAdsData", {"n"});
        sdk->call("CreateBannerXml", {true, int32_t{5}, false, "#FF7F00"});
        sdk->call("ApplicationPause", {true});
        sdk->call("BannerShow");
        sdk->call("BannerHide");
        sdk->call("BannerSetGravity", {int32_t{0}});
        sdk->call("BannerSetBackground", {true});
        sdk->call("BannerSetBackgroundColor", {"#FFFFFF"});
        EXPECT_EQ(sdk->call("BannerGetHeight").type(), Type::Float);
        sdk->call("InterstitialSetPeriodShow", {int32_t{30}});
        sdk->call("InterstitialShow");
        sdk->call("RewardShow", {false, "k", "v"});
        sdk->call("ToastShow", {int32_t{0}, "t"});
        sdk->call("PopupsShow", {"t", "m", "y"});
        sdk->call("PopupsShow", {"t", "m", "y", "n"});
        sdk->call("PopupsShow", {"t", "m", "y", "n", "l"});
        sdk->call("AppTryQuit", {int32_t{0}});
        sdk->call("Start");
    });
}

TEST_F(QiroSdkTest, ReadyOnlyAfterTheConfiguredDelay) {
    q::configure(q::settings_from_json(R"({"units": {}, "java": {"ready_after": 0.75}})"));
    EXPECT_DOUBLE_EQ(q::settings().ready_after, 0.75);
    // Moves the clock before Init, so the test can tell a delay counted from Init from one counted
    // from the start of the clock.
    run(0.1);
    Listener l(q::sdk_interface);
    init(l);
    // Init came at 0.1 s, so the answer is due at 0.85 s. This run stops at 0.8 s and the next at
    // 1.0 s.
    run(0.7);
    EXPECT_TRUE(l.calls.empty());
    run(0.2);
    ASSERT_EQ(l.calls, std::vector<std::string>{"OnGetInstance()"});
    // The small allowance absorbs floating-point error in the summed frame times. The upper bound
    // leaves three frames, 0.05 s, for the answer to be queued and delivered.
    EXPECT_GE(l.times[0], 0.1 + 0.75 - 1e-9);
    EXPECT_LT(l.times[0], 0.1 + 0.75 + 3.0 / 60);
}

TEST_F(QiroSdkTest, SettingsFromTheSimulationFile) {
    // A document without a "java" section keeps the default delay. An explicit zero is valid and
    // must not be taken for a missing value, while a negative number, a string or a section that
    // is no object is refused.
    EXPECT_DOUBLE_EQ(q::settings_from_json("{}").ready_after, q::Settings{}.ready_after);
    EXPECT_DOUBLE_EQ(q::settings_from_json(R"({"java": {"ready_after": 0}})").ready_after, 0.0);
    EXPECT_THROW(q::settings_from_json(R"({"java": {"ready_after": "soon"}})"), std::runtime_error);
    EXPECT_THROW(q::settings_from_json(R"({"java": {"ready_after": -1}})"), std::runtime_error);
    EXPECT_THROW(q::settings_from_json(R"({"java": 2})"), std::runtime_error);
}

TEST_F(QiroSdkTest, WaterfallFromTheHighestPriceAsTheSimulationSays) {
    // The tiers are asked one after another from 2 down to 0, each only after the one above has
    // failed. For the banner the answers therefore come at about 0.1, 0.2 and 0.3 s. The
    // interstitial fills at tier 2, so i1 and i0 are not asked.
    sdk::mobile_ads::Simulation::configure(nlohmann::json::parse(R"({"units": {
        "b2": {"fail": "Network Error", "latency": 0.1},
        "b1": {"fill": false, "latency": 0.1},
        "b0": {"latency": 0.1},
        "i2": {"latency": 0.2, "show_time": 0.5, "click": true},
        "r0": {"latency": 0.3, "duration": 1.0}}})"));
    Listener sdkListener(q::sdk_interface), b(q::notifier_interface), i(q::notifier_interface),
        r(q::notifier_interface);
    // The order matters to started(), which pairs these by position with the banner, interstitial
    // and reward notifiers.
    Listener* n[3] = {&b, &i, &r};
    auto sdk = started(sdkListener, n);
    run(1.0);
    EXPECT_EQ(b.calls, (std::vector<std::string>{"OnFailedToLoad(3,2,Network Error)",
                                                 "OnFailedToLoad(3,1,No Fill)", "OnLoaded(3,0)"}));
    EXPECT_EQ(i.calls, std::vector<std::string>{"OnLoaded(3,2)"});
    EXPECT_EQ(r.calls, std::vector<std::string>{"OnLoaded(3,0)"});
    // Holds the tier that filled, the same number as the second value of OnLoaded.
    EXPECT_EQ(q::snapshot().banner_price, 0);

    // The banner shows when asked; the interstitial shows, is clicked, closes and loads again.
    sdk->call("BannerShow");
    sdk->call("InterstitialShow");
    // Long enough for the interstitial's 0.5 s on screen and the 0.2 s latency of the load that
    // follows its close. That reload is why OnLoaded appears a second time without being asked
    // for.
    run(1.0);
    EXPECT_EQ(b.calls.back(), "OnShowing(3,0)");
    EXPECT_EQ(i.calls, (std::vector<std::string>{"OnLoaded(3,2)", "OnShowing(3,2)", "OnClicked(3,2)",
                                                 "OnClosed(3,2)", "OnLoaded(3,2)"}));
}

TEST_F(QiroSdkTest, RewardedVideoWatchedOrClosed) {
    sdk::mobile_ads::Simulation::configure(nlohmann::json::parse(R"({"units": {
        "r0": {"latency": 0.1, "duration": 1.0, "rewarded": "complete"},
        "*": {"latency": 0.1}}})"));
    Listener sdkListener(q::sdk_interface), b(q::notifier_interface), i(q::notifier_interface),
        r(q::notifier_interface);
    Listener* n[3] = {&b, &i, &r};
    auto sdk = started(sdkListener, n);
    // Nothing loaded yet: the requester hears at once that there is no reward.
    sdk->call("RewardShow", {false, "k", "v"});
    run(0.5);
    ASSERT_EQ(r.calls.size(), 2u);
    // The first value is -99 where no ad took part, and the flag says there was no reward. The
    // caller's key and value come back unchanged, so the answer can be matched to the request.
    EXPECT_EQ(r.calls[0], "OnRewarded(-99,0,false,k,v)");
    EXPECT_EQ(r.calls[1], "OnLoaded(3,0)");

    r.calls.clear();
    sdk->call("RewardShow", {true, "key", "value"});
    // The video takes 1.0 s, the close 0.5 s more and the new load 0.1 s, 1.6 s in all, which
    // leaves 0.1 s to spare.
    run(1.7);  // watched to its end, closed half a second later
    EXPECT_EQ(r.calls, (std::vector<std::string>{"OnShowing(3,0)", "OnRewarded(3,0,true,key,value)",
                                                 "OnClosed(3,0)", "OnLoaded(3,0)"}));

    // The video about to be shown was loaded under the earlier configuration, yet it follows this
    // one. The viewer's behaviour is thus taken from the settings in force after the load.
    sdk::mobile_ads::Simulation::configure(nlohmann::json::parse(
        R"({"units": {"r0": {"latency": 0.1, "duration": 1.0, "rewarded": "close"}}})"));
    r.calls.clear();
    sdk->call("RewardShow", {false, "key", "value"});
    run(1.5);
    // Closing without the reward brings no OnRewarded with false, unlike a request made with
    // nothing loaded. A caller waiting for a result has to treat OnClosed as the end.
    EXPECT_EQ(r.calls, (std::vector<std::string>{"OnShowing(3,0)", "OnClosed(3,0)", "OnLoaded(3,0)"}));
}

TEST_F(QiroSdkTest, DialogsAnswerThroughTheSdkListenerOnTheMainThread) {
    Listener l(q::sdk_interface);
    auto sdk = init(l);
    // Lets the answer to Init arrive, so that after the clear the list holds nothing but replies
    // to the dialogs.
    run(1.0);
    l.calls.clear();

    sdk->call("PopupsShow", {"title", "mess", "ok", "cancel", "laiter"});
    auto popup = NativeUi::popup();
    ASSERT_TRUE(popup);
    // The number of strings after title and message decides the number of buttons, and their text
    // is passed on as given.
    EXPECT_EQ(popup->buttons, (std::vector<std::string>{"ok", "cancel", "laiter"}));
    // Stands in for the player's press. The reply is queued rather than called from here, so it
    // takes one frame to reach the listener.
    EXPECT_TRUE(NativeUi::answer_popup(-99));
    EXPECT_TRUE(l.calls.empty());  // queued to the frame loop
    run(1.0 / 60);
    EXPECT_EQ(l.calls, std::vector<std::string>{"OnPopupsShow(-99)"});

    // The quit question is a dialog of its own, with its own answer function and its own callback,
    // separate from the popup.
    sdk->call("AppTryQuit", {int32_t{1}});
    ASSERT_TRUE(NativeUi::quit_dialog());
    EXPECT_TRUE(NativeUi::answer_quit(0));
    run(1.0 / 60);
    EXPECT_EQ(l.calls.back(), "OnAppTryQuit(0)");

    sdk->call("ToastShow", {int32_t{1}, "test toats"});
    auto toasts = NativeUi::toasts(engine::Time::time_d());
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].message, "test toats");
}

// A toast counts on the run clock, as the overlay that draws it does: after a full-screen ad has held game
// time back, a new toast is on screen for its whole length, not gone before its first frame.
TEST_F(QiroSdkTest, AToastAfterAPauseLastsItsWholeLength) {
    Listener l(q::sdk_interface);
    auto sdk = init(l);
    engine::AppPause::pause("interstitial");
    run(4.0);
    engine::AppPause::resume();
    // Makes sure the two clocks really are apart. A toast stamped with game time would end at
    // time_d() + 2, already behind run_time() by more than a second, and would fail the next
    // check.
    ASSERT_GT(engine::Time::run_time(), engine::Time::time_d() + 3.0);
    sdk->call("ToastShow", {int32_t{0}, "after the ad"});
    EXPECT_EQ(NativeUi::toasts(engine::Time::run_time()).size(), 1u);
    // The toast asked for with 0 lasts 2 s on the run clock: still listed after 1.9 s and gone
    // after 2.1 s.
    EXPECT_EQ(NativeUi::toasts(engine::Time::run_time() + 1.9).size(), 1u);
    EXPECT_TRUE(NativeUi::toasts(engine::Time::run_time() + 2.1).empty());
}

TEST_F(QiroSdkTest, AnswersForAGoneProxyAreDropped) {
    auto l = std::make_unique<Listener>(q::sdk_interface);
    init(*l);
    // Destroys the listener while OnGetInstance() is still due. The queued call has to notice that
    // its target is gone when the frame loop reaches it.
    l.reset();
    EXPECT_NO_THROW(run(1.0));
}

TEST_F(QiroSdkTest, ScriptedAnswersAreTakenInTurnWithTheLastRepeating) {
    // The retry delay of 1 s is set so that the moments below can be worked out. It applies once
    // all tiers of a format have failed, and the new pass starts again from the highest tier.
    q::configure({.ready_after = 0.5, .retry_after = 1.0});
    // Only the high tiers are set, so every load of a format goes to the same unit.
    sdk::mobile_ads::Simulation::configure(nlohmann::json::parse(R"({"units": {
        "*": {"fail": "Network Error", "latency": 0.1},
        "i2": {"answers": ["No Fill", "fill", "Timeout"], "latency": 0.1, "show_time": 0.2}}})"));
    Listener sdkListener(q::sdk_interface), b(q::notifier_interface), i(q::notifier_interface),
        r(q::notifier_interface);
    Listener* n[3] = {&b, &i, &r};
    auto sdk = started(sdkListener, n);
    // The interstitial tiers fail at about 0.1, 0.2 and 0.3 s. Units i1 and i0 have no entry and
    // take their failure from "*".
    run(0.5);
    EXPECT_EQ(i.calls,
              (std::vector<std::string>{"OnFailedToLoad(3,2,No Fill)", "OnFailedToLoad(3,1,Network Error)",
                                        "OnFailedToLoad(3,0,Network Error)"}));
    // Ends at 1.5 s. The retry starts at about 1.3 s and its answer is due at about 1.4 s.
    run(1.0);  // the retry: the second answer fills
    EXPECT_EQ(i.calls.back(), "OnLoaded(3,2)");
    sdk->call("InterstitialShow");
    run(2.0);  // closed and loaded again: the third answer, then the same at the retry
    // After the 0.2 s show, the reload gets the third answer at about 1.8 s. The lower tiers fail
    // too, and the retry gets the repeated "Timeout" at about 3.1 s. The run ends at 3.5 s, before
    // a further retry could add a third.
    EXPECT_EQ(std::count(i.calls.begin(), i.calls.end(), "OnFailedToLoad(3,2,Timeout)"), 2);
    EXPECT_EQ(std::count(i.calls.begin(), i.calls.end(), "OnLoaded(3,2)"), 1);
}
