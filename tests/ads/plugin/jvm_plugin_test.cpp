// SPDX-License-Identifier: MIT
// The plugin's requests of the makers' SDK beyond the demo panel (interstitials, rewarded videos watched,
// closed or not ready, the banner height, the SDK's own dialogs) over the model and over the Java SDK in a
// real JVM: the same crossings, the same answers at the same frames, the same log.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ads/admob_only/QiroSDKOnlyAdmob.hpp"
#include "ads/facade/QSupport.hpp"
#include "ads/facade/QiroManager.hpp"
#include "ads/plugin/platforms/QPlatform.hpp"
#include "ads/plugin/platforms/android/ClientAndroid.hpp"
#include "ads/register_ads.hpp"
#include "engine/app/app.hpp"
#include "engine/core/app_pause.hpp"
#include "engine/core/main_thread.hpp"
#include "engine/core/scene.hpp"
#include "engine/scene_io/loader.hpp"
#include "engine/scene_io/registry.hpp"
#include "sdk/java/jvm.hpp"
#include "sdk/java/qiroads/qiro_sdk.hpp"
#include "sdk/java/support_library.hpp"
#include "sdk/mobile_ads/mobile_ads.hpp"
#include "sdk/mobile_ads/simulation.hpp"
#include "tests/ads/plugin/capture.hpp"
#include "tests/support/fresh_context.hpp"

using namespace QiroPlugin;
using Platforms::QPlatform;

namespace {

struct Session {
    std::vector<std::string> lines;  // java crossings and log lines, each with its frame
    std::vector<std::string> results;
};

struct Rewarded {
    std::vector<std::string>* out;
    void On(bool r, std::string k, std::string v) { out->push_back((r ? "reward " : "no reward ") + k + v); }
};
struct Popup {
    std::vector<std::string>* out;
    void On(std::string p, int32_t c) { out->push_back("popup " + p + " " + std::to_string(c)); }
};

// The ad layer's own statics; the engine's and the SDKs' state goes with each run's context.
void clean() {
    QiroSDKOnlyAdmob::QiroSDKOnlyAdmob::reset_for_tests();
    QiroManager::reset_for_tests();
    QSupport::reset_for_tests();
    QPlatform::reset();
    Platforms::Android::ClientAndroid::mc_qiroSdk.reset();
}

Session play(sdk::java::Backend backend) {
    Session s;
    sdk::java::set_backend(backend);
    {
        test_support::FreshContext context;
        engine::Scene scene;
        scene.make_current();
        engine::MainThread::claim_current_thread();
        clean();
        engine::App::set_identifier("com.qiro.mobgates");
        sdk::java::Classes::clear();
        sdk::java::register_support_library();
        sdk::java::qiroads::register_qiro_sdk();
        sdk::java::qiroads::configure({.ready_after = 0.5, .retry_after = 2.0});
        sdk::mobile_ads::Simulation::configure(nlohmann::json::parse(R"({"units": {
            "ab2": {"fail": "No Fill", "latency": 0.2}, "ab1": {"latency": 0.3, "click": true},
            "ai2": {"answers": ["Network Error", "fill"], "latency": 0.2}, "ai1": {"latency": 0.1, "click": true,
            "show_time": 1.5}, "ar0": {"latency": 0.3, "duration": 2.0}}})"));
        // The plugin's full-screen ads take the app's screen; the simulated viewer closes them.
        sdk::mobile_ads::Simulation::set_auto_viewer(true);
        plugin_test::LogCapture log;
        plugin_test::TraceCapture trace;
        auto& reg = engine::scene_io::Registry::global();
        engine::scene_io::register_engine_components(reg);
        register_ads_components(reg);
        auto loaded = engine::scene_io::load_scene(
            scene, MOBGATES_SOURCE_DIR "/tests/ads/plugin/fixtures/start_path.json");
        EXPECT_TRUE(loaded);
        auto run = [&](double seconds) {
            for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5); i < n; ++i) {
                sdk::mobile_ads::Simulation::settle();  // the frame loop's pump
                scene.update(1.0f / 60.0f);
            }
        };
        Rewarded rewarded{&s.results};
        Popup popup{&s.results};
        QPlatform* p = QPlatform::getInstance();
        run(2.0);
        s.results.push_back("banner height " + std::to_string(p->BannerGetHeight()));
        p->InterstitialShow();
        p->InterstitialShow();  // while one shows: nothing
        run(3.0);
        p->RewardShow(false, Support::OnRewardedNotifier::bind<&Rewarded::On>(&rewarded), "k", "1");
        p->RewardShow(false, Support::OnRewardedNotifier::bind<&Rewarded::On>(&rewarded), "k", "2");
        run(4.0);
        p->ToastShow(1, "saved");
        p->PopupsShow(Platforms::OnPopupsShow::bind<&Popup::On>(&popup), "mine", "t", "m", "yes", "no",
                      "later");
        run(0.2);
        sdk::java::NativeUi::answer_popup(0);
        run(0.2);
        p->AppTryQuit(static_cast<int32_t>(engine::SystemLanguage::German));
        auto dialog = sdk::java::NativeUi::quit_dialog();
        s.results.push_back(dialog ? dialog->title : "no dialog");
        sdk::java::NativeUi::answer_quit(0);
        run(6.0);  // the failing banner tiers start again every 2 s
        for (const auto& e : trace.events) {
            std::string kind = e.value("kind", "");
            if (kind == "java" || kind == "log") {
                nlohmann::json line = e;
                s.lines.push_back(line.dump());
            }
        }
    }
    clean();
    sdk::java::set_backend(sdk::java::Backend::Model);
    return s;
}

TEST(JvmPlugin, ThePluginsRequestsGetTheSameAnswersOverTheModelAndOverTheJvm) {
    if (!sdk::java::jvm::available()) GTEST_SKIP() << "no JDK when this was built: the JVM backend is off";
    Session model = play(sdk::java::Backend::Model);
    Session jvm = play(sdk::java::Backend::Jvm);
    ASSERT_GT(model.lines.size(), 40u);
    EXPECT_EQ(jvm.results, model.results);
    for (std::size_t i = 0; i < std::min(model.lines.size(), jvm.lines.size()); ++i)
        ASSERT_EQ(jvm.lines[i], model.lines[i]) << "line " << i;
    EXPECT_EQ(jvm.lines.size(), model.lines.size());
    // The second video request, made while the first plays, is refused at once; the first keeps its reward.
    EXPECT_EQ(model.results, (std::vector<std::string>{"banner height 0.078125", "no reward k2", "reward k1",
                                                       "popup mine 0", "Beenden"}));
}

}  // namespace
