/*
 * Drives the ad facade from its first call to its last and checks what leaves it: Java calls, ad
 * trace events, log lines, analytics events and the quit request. A typical test has the templates
 * written, lets one getInstance() create the objects and takes the facade from a second call;
 * start() does all of that, while tests about creation or damaged templates do it by hand. Dialog
 * and pop-up answers take the way back: they are queued first and reach the facade with a later
 * frame, so a test has to run that frame before it looks for their effect.
 */
#include <gtest/gtest.h>

#include "ads/admob_only/AdOverlay.hpp"
#include "ads/facade/QFirebase.hpp"
#include "engine/app/answers.hpp"
#include "engine/app/app.hpp"
#include "engine/input/input.hpp"
#include "engine/input/input_layers.hpp"
#include "sdk/java/support_library.hpp"
#include "tests/ads/ads_test_support.hpp"
#include "tests/param_name.hpp"

namespace {

using namespace ads_test;
using sdk::analytics::Parameter;

class FacadeTest : public AdsFixture {
  protected:
    void TearDown() override {
        // The script's answers are held statically, so one left unread would still be queued when
        // the next test opens a dialog.
        engine::Answers::clear();
        AdsFixture::TearDown();
    }
};

TEST_F(FacadeTest, TheFirstCallCreatesBothObjectsOnceAndLaterCallsHandThemOut) {
    write_templates({});
    EXPECT_EQ(QiroManager::getInstance(), nullptr);
    std::vector<std::string> warnings;
    // Only warnings are collected, but the whole list is compared: the facade has to come before
    // the ad manager, and a third warning would fail the test as well.
    for (auto& [l, t] : log.lines)
        if (l == engine::LogLevel::warning) warnings.push_back(t);
    EXPECT_EQ(warnings,
              (std::vector<std::string>{"Create _QiroManager ...", "Create _QiroSDKOnlyAdmob ..."}));
    auto* obj = scene.find("_QiroManager");
    ASSERT_NE(obj, nullptr);
    EXPECT_TRUE(obj->kept_across_loads());
    EXPECT_TRUE(scene.find("_QiroSDKOnlyAdmob")->kept_across_loads());

    // Creation leaves warnings, so with the log emptied here any line found below would point to a
    // second creation.
    log.lines.clear();
    QiroManager* first = QiroManager::getInstance();
    EXPECT_EQ(first, obj->get_component<QiroManager>());
    EXPECT_EQ(QiroManager::getInstance(), first);
    EXPECT_TRUE(log.lines.empty());
    // Objects not marked as kept are dropped here. The same pointer afterwards shows that the
    // facade stayed and was not made again.
    scene.clear_unkept();  // another scene is loaded
    EXPECT_EQ(QiroManager::getInstance(), first);
    EXPECT_EQ(sdk::java::NativeUi::supports_created(), 1) << "one Java support object a run";
}

TEST_F(FacadeTest, ATemplateWithoutItsIdentifiersStopsTheStartAndLeavesTheFacadeSafe) {
    write_templates({});
    // The reading stream is a temporary that closes at the end of this statement, so the same file
    // can be opened for writing below.
    auto doc = nlohmann::json::parse(std::ifstream(root / "_QiroSDKOnlyAdmob.json"));
    // Index 1 relies on the component order in write_templates: ad manager, identifiers, overlay.
    // Reordering them there would make this line remove something else.
    doc["components"].erase(1);  // the AdmobIdAndroid component
    std::ofstream(root / "_QiroSDKOnlyAdmob.json") << doc.dump();
    // A start-up error that ends the run, not a throw out of the scene's start.
    EXPECT_EQ(QiroManager::getInstance(), nullptr);
    EXPECT_TRUE(engine::App::faulted());
    // The facade object exists although the start failed. Each call below has to return without
    // throwing, and none may open an address.
    QiroManager* f = QiroManager::getInstance();
    ASSERT_NE(f, nullptr);
    f->RateApp();
    f->OpenSite();
    f->InterstitialShow();
    f->BannerShow();
    EXPECT_TRUE(trace.of_kind("url").empty());
    f->AppTryQuit();
    EXPECT_TRUE(sdk::java::NativeUi::quit_dialog_shown()) << "the support bridge was made before the failure";
}

TEST_F(FacadeTest, ATemplateWithoutTheAdManagerAbortsEachCallAndStillQuits) {
    write_templates({});
    auto doc = nlohmann::json::parse(std::ifstream(root / "_QiroSDKOnlyAdmob.json"));
    doc["components"].erase(0);  // the QiroSDKOnlyAdmob component
    std::ofstream(root / "_QiroSDKOnlyAdmob.json") << doc.dump();
    EXPECT_EQ(QiroManager::getInstance(), nullptr);
    EXPECT_TRUE(engine::App::faulted()) << "the run ends at its start-up error";
    QiroManager* f = QiroManager::getInstance();
    ASSERT_NE(f, nullptr);
    // With the ad manager itself gone these calls throw to their caller, unlike the case above,
    // where only its identifiers are missing. AppQuit still gets through, which leaves a way to
    // end the app.
    EXPECT_THROW(f->InterstitialShow(), std::runtime_error);
    EXPECT_THROW(f->AppTryQuit(), std::runtime_error);
    f->AppQuit();
    EXPECT_TRUE(engine::App::quit_requested());
}

TEST_F(FacadeTest, AFreshFacadeSitsAtTheBottom) {
    // Built directly, with no templates and no start, so the value read is the one the class gives
    // itself. Deriving from QManager lets the probe read m_bannerGravity.
    struct Probe : QiroPlugin::Support::QManager {
        BannerGravity gravity() const { return m_bannerGravity; }
    } probe;
    EXPECT_EQ(probe.gravity(), QiroPlugin::Support::QManager::BannerGravity::Bottom);
    // The number is pinned next to the name: reordering the enumerators would keep the check above
    // passing and fail this one.
    EXPECT_EQ(static_cast<int32_t>(probe.gravity()), 1);
}

// One answer code, the text its log line must contain, and whether the app should end on it.
struct QuitCase {
    int answer;
    const char* line;
    bool quits;
};
class QuitAnswerTest : public FacadeTest, public ::testing::WithParamInterface<QuitCase> {};

// The whole way: the quit button, the dialog in the device's language, the script's answer, the facade.
TEST_P(QuitAnswerTest, OnlyAnExitAnswerEndsTheAppThroughTheQuitObject) {
    // The language is set before the dialog is asked for because it travels as the argument of the
    // Java call, and it also decides the button text checked below.
    engine::App::set_system_language(engine::SystemLanguage::French);
    start();
    facade->AppTryQuit();
    auto dialog = sdk::java::NativeUi::quit_dialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->exit, "Quitter");
    auto calls = trace.of_kind("java");
    EXPECT_EQ(calls.back()["method"], "AppTryQuitShow");
    EXPECT_EQ(calls.back()["args"][0]["value"], static_cast<int>(engine::SystemLanguage::French));

    // Pushing only queues the answer and answer_from_script() hands it to the dialog. The facade's
    // log line is expected only after frame(), hence the same search before and after it.
    engine::Answers::push("quit", GetParam().answer);
    QiroSDKOnlyAdmob::AdOverlay::answer_from_script();
    EXPECT_FALSE(log.has(engine::LogLevel::error, GetParam().line)) << "the answer arrives with the frame";
    frame();
    EXPECT_TRUE(log.has(engine::LogLevel::error, GetParam().line));
    EXPECT_EQ(engine::App::quit_requested(), GetParam().quits);
    EXPECT_EQ(sdk::java::NativeUi::quits_created(), GetParam().quits ? 1 : 0);
}
// -1 is Back and 0 is Continue, and both leave the app running. 7 is there beside 1 to show that
// exit is not tied to the single value 1.
INSTANTIATE_TEST_SUITE_P(Answers, QuitAnswerTest,
                         ::testing::Values(QuitCase{-1, "pressed the button \"Esc\"", false},
                                           QuitCase{0, "pressed the button \"Continue\"", false},
                                           QuitCase{1, "pressed the button \"Exit\"", true},
                                           QuitCase{7, "pressed the button \"Exit\"", true}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // minus sign of -1 has to be converted.
                             return "answer_" + test_names::from_text(std::to_string(info.param.answer));
                         });

// What the game sees of the input in its per-frame step.
struct InputProbe : engine::Component {
    // One entry per update: "down", "-", "down+back" or "-+back". Frames without input leave an
    // entry too, so positions in the list match frame numbers.
    std::vector<std::string> seen;
    void on_frame() override {
        seen.push_back(std::string(engine::Input::get_pointer_down() ? "down" : "-") +
                       (engine::Input::get_key_down(engine::KeyCode::escape) ? "+back" : ""));
    }
};

TEST_F(FacadeTest, TheGameDoesNotSeeTheInputWhileANativeDialogIsUp) {
    start();
    auto* probe = scene.create_object("probe")->add_component<InputProbe>();
    engine::InputState press;
    press.pointer_down = press.pointer_held = true;
    press.escape_down = true;
    QiroSDKOnlyAdmob::AdOverlay::install_input_layers();
    auto frame_with = [&](const engine::InputState& in) {
        sdk::mobile_ads::Simulation::settle();
        engine::InputLayers::route(in);  // as the frame's input stage
        scene.update(1.0f / 60);
        scene.gui_pass();
    };
    frame_with(press);
    facade->AppTryQuit();
    frame_with(press);  // the Back key answers the dialog, and the game sees neither
    frame_with({});     // the answer arrives
    frame_with(press);
    // Frame 1 has no dialog and the press gets through. Frame 2 carries the same press but the
    // dialog takes it. Frame 3 has no input at all, and in frame 4 the press is seen again, so the
    // block ended with the answer.
    EXPECT_EQ(probe->seen, (std::vector<std::string>{"down+back", "-", "-", "down+back"}));
    EXPECT_TRUE(log.has(engine::LogLevel::error, "pressed the button \"Esc\""));
    EXPECT_FALSE(engine::App::quit_requested());
}

// A scripted answer and a Back in the frame the dialog is up both answer that dialog: Back's stands, and the
// scripted one goes with the dialog instead of ending the app at the next quit dialog's first frame.
TEST_F(FacadeTest, AScriptedAnswerDueAsBackAnswersTheDialogDoesNotAnswerTheNextOne) {
    start();
    engine::InputState back;
    back.escape_down = true;
    QiroSDKOnlyAdmob::AdOverlay::install_input_layers();
    auto frame_with = [&](const engine::InputState& in) {
        sdk::mobile_ads::Simulation::settle();
        engine::InputLayers::route(in);
        scene.update(1.0f / 60);
        scene.gui_pass();
    };
    facade->AppTryQuit();
    // One idle frame with the dialog up, so that the next frame is the one in which the scripted
    // answer and Back meet.
    frame_with({});
    engine::Answers::push("quit", 1);
    frame_with(back);
    frame_with({});
    EXPECT_TRUE(log.has(engine::LogLevel::error, "pressed the button \"Esc\""));
    facade->AppTryQuit();
    // Several idle frames give a leftover answer time to surface; a stale 1 would log "Exit" and
    // ask the app to quit.
    for (int i = 0; i < 3; ++i) frame_with({});
    EXPECT_FALSE(log.has(engine::LogLevel::error, "pressed the button \"Exit\""));
    EXPECT_FALSE(engine::App::quit_requested());
    EXPECT_TRUE(sdk::java::NativeUi::quit_dialog_shown()) << "the second dialog waits for its own answer";
}

TEST_F(FacadeTest, AnErrorFromTheBridgeEndsTheAppThroughAppQuit) {
    start();
    // The Java side lost its quit dialog: the call fails in the bridge.
    sdk::java::Classes::define(std::string(sdk::java::support_class));
    // The failure must not leave this call as an exception. It is logged, and the app still ends
    // through one Java quit object.
    facade->AppTryQuit();
    EXPECT_TRUE(log.contains("NoSuchMethodError"));
    EXPECT_TRUE(engine::App::quit_requested());
    EXPECT_EQ(sdk::java::NativeUi::quits_created(), 1);
}

TEST_F(FacadeTest, TheAppEndsEvenWhenTheJavaQuitCannotBeMade) {
    start();
    sdk::java::Classes::define(std::string(sdk::java::quit_class));  // no constructor
    // The quit object fails to be created, yet the request to end the app has to be made all the
    // same and the error only logged.
    facade->AppQuit();
    EXPECT_TRUE(engine::App::quit_requested());
    EXPECT_TRUE(log.contains("NoSuchMethodError"));
}

TEST_F(FacadeTest, PopupsSendTheirTextsInOrderAndTheAnswerComesBackOnceWithAnEmptyText) {
    start();
    // Records each answer as "[text] number", so an empty text stays visible as "[]".
    struct Asker {
        std::vector<std::string> got;
        void On(std::string p, int32_t b) { got.push_back("[" + p + "] " + std::to_string(b)); }
    } first, second;
    using QiroPlugin::Platforms::OnPopupsShow;
    facade->PopupsShow(OnPopupsShow::bind<&Asker::On>(&first), "mine", "t", "m", "yes", "no", "later");
    auto call = trace.of_kind("java").back();
    EXPECT_EQ(call["method"], "PopupsShow");
    std::vector<std::string> sent;
    for (auto& a : call["args"]) sent.push_back(a["value"]);
    // "mine" is not among the five texts: the caller's own parameter is not sent to Java.
    EXPECT_EQ(sent, (std::vector<std::string>{"t", "m", "yes", "no", "later"}));

    // A second request before any answer takes the place of the first, whose callback is then
    // dropped.
    facade->PopupsShow(OnPopupsShow::bind<&Asker::On>(&second), "theirs", "t2", "m2", "ok");
    engine::Answers::push("popup", -99);
    QiroSDKOnlyAdmob::AdOverlay::answer_from_script();
    frame();
    EXPECT_TRUE(first.got.empty()) << "replaced before it was answered";
    // The number passes through unchanged, but the text arrives empty, not as "theirs".
    EXPECT_EQ(second.got, (std::vector<std::string>{"[] -99"}));
    // A second answer, with nothing pending, reaches nobody.
    auto* bridge = dynamic_cast<sdk::java::Proxy*>(QiroSDKOnlyAdmob::Platforms::GetPlatformSupport());
    ASSERT_NE(bridge, nullptr);
    // Delivered straight to the bridge object by method name, past the pop-up, to imitate a
    // repeated call from Java.
    sdk::java::Proxy::deliver(bridge->object(), "OnPopupsShow", {int32_t{1}});
    EXPECT_EQ(second.got.size(), 1u);
    EXPECT_TRUE(first.got.empty());
}

TEST_F(FacadeTest, ToastsReachTheJavaSide) {
    start();
    facade->ToastShow(1, "saved");
    auto toasts = sdk::java::NativeUi::toasts(now());
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].message, "saved");
    EXPECT_EQ(toasts[0].show_time, 1);
}

TEST_F(FacadeTest, TheAdsOffSwitchHidesTheBannerAndCallsItsCallbackOnce) {
    // Every unit loads in 0.1 seconds, so the 0.2 seconds run below are enough to get a banner on
    // screen.
    sdk::mobile_ads::Simulation::configure({{"units", {{"*", {{"latency", 0.1}}}}}});
    Manager* m = start();
    run(0.2);
    ASSERT_TRUE(m->banners()->active()->view()->is_visible());
    struct Cb {
        std::vector<bool> got;
        void On(bool off) { got.push_back(off); }
    } cb;
    // No frame is run before the checks: the flag, the hidden banner and the callback all have to
    // be done when this call returns.
    QSupport::DisableAds(QSupport::delegateDisableAds::bind<&Cb::On>(&cb));
    EXPECT_TRUE(QSupport::m_isDisableAds);
    EXPECT_FALSE(m->banners()->active()->view()->is_visible());
    EXPECT_EQ(cb.got, (std::vector<bool>{true}));
    QSupport::OnDisableAds(false);
    EXPECT_FALSE(QSupport::m_isDisableAds);
    // Still one entry, so the callback was used up by the first switch and is not called for later
    // ones.
    EXPECT_EQ(cb.got, (std::vector<bool>{true}));
    EXPECT_FALSE(m->banners()->active()->view()->is_visible()) << "turning ads on shows nothing by itself";

    // While off, the gated rewarded video never answers; the ignoring one and the facade's own still go on.
    QSupport::OnDisableAds(true);
    struct Answer {
        int calls = 0;
        void On(bool, std::string, std::string) { ++calls; }
    } a;
    auto cb2 = QiroPlugin::Support::OnRewardedNotifier::bind<&Answer::On>(&a);
    QSupport::RewardShow(cb2, "k", "v");
    EXPECT_EQ(a.calls, 0);
    EXPECT_TRUE(units("show", "rewarded").empty());
    QSupport::RewardShowIgnore(cb2, "k", "v");
    EXPECT_EQ(units("show", "rewarded").size(), 1u);
    sdk::mobile_ads::Screen::close_fullscreen();
    // Both requests used the same callback. A total of one shows that the gated request left
    // nothing behind to fire when this ad closes.
    EXPECT_EQ(a.calls, 1);
    QSupport::InterstitialShow();
    EXPECT_TRUE(analytics_shows().empty()) << "the gated interstitial does not reach the waterfall";
}

TEST_F(FacadeTest, TheSwitchBeforeTheFacadeExistsMakesItWithoutCrashing) {
    write_templates({});
    struct Cb {
        int calls = 0;
        void On(bool) { ++calls; }
    } cb;
    QSupport::DisableAds(QSupport::delegateDisableAds::bind<&Cb::On>(&cb));
    EXPECT_EQ(cb.calls, 1);
    // The creating call returns null, so a non-null result here proves that DisableAds had already
    // made the facade.
    EXPECT_NE(QiroManager::getInstance(), nullptr);
}

TEST_F(FacadeTest, TheStartUpBatchIsFiveEventsWithExactTypesAndValues) {
    QFirebase::Init();
    // The long decimals are the floats 0.4 and 3.14 widened to double. The integer widths count as
    // well: score is 32-bit and level 64-bit.
    std::vector<sdk::analytics::Event> want = {
        {"login", {}},
        {"progress", {Parameter("percent", 0.4000000059604645)}},
        {"post_score", {Parameter("score", int32_t{42})}},
        {"join_group", {Parameter("group_id", "spoon_welders")}},
        {"level_up",
         {Parameter("level", int64_t{5}), Parameter("character", "mrspoon"),
          Parameter("hit_accuracy", 3.140000104904175)}},
    };
    EXPECT_EQ(sdk::analytics::Analytics::recorded(), want);
    // The value is sent as the text "false", not as a boolean.
    QFirebase::InterShow("false");
    EXPECT_EQ(sdk::analytics::Analytics::recorded().back(),
              (sdk::analytics::Event{"InterShow", {Parameter("show", "false")}}));
}

TEST_F(FacadeTest, TheTokenIsASecretFromTheMomentTheTemplateIsLoaded) {
    start();
    // Logged after the template is loaded, through the ordinary log call: the marker must stand
    // where the token was. The trace events are searched as well, since they are a separate
    // output.
    engine::Log::error(std::string("token is ") + kToken);
    EXPECT_FALSE(log.contains(kToken));
    EXPECT_TRUE(log.contains(engine::Secrets::marker));
    for (auto& e : trace.events) EXPECT_EQ(e.dump().find(kToken), std::string::npos) << e.dump();
}

}  // namespace
