// SPDX-License-Identifier: MIT
// The components of the facade and the AdMob ad manager, and what they plug into the mobgates command: the
// simulated ad network (--ads-sim), the analytics log in the data folder, the Java support library, and the
// per-frame settling of the SDK's answers.
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "ads/admob_only/AdOverlay.hpp"
#include "ads/admob_only/QiroSDKOnlyAdmob.hpp"
#include "ads/admob_only/ScriptAds.hpp"
#include "ads/admob_only/android/AdmobIdAndroid.hpp"
#include "ads/admob_only/ios/AdmobIdiOS.hpp"
#include "ads/facade/QiroManager.hpp"
#include "ads/inspector/AdInspector.hpp"
#include "engine/app/extensions.hpp"
#include "engine/core/log.hpp"
#include "engine/files/files.hpp"
#include "engine/scene_io/registry.hpp"
#include "sdk/analytics/analytics.hpp"
#include "sdk/java/support_library.hpp"
#include "sdk/mobile_ads/simulation.hpp"

namespace {

using QiroPlugin::Support::QManager;

// Every token in the facade's template is a secret before anything is loaded, so that not even a load error
// can print it; the text is read leniently, so a damaged template cannot hide its token.
void register_template_secrets(const std::filesystem::path& assets) {
    if (auto text = engine::Files::read(assets / "_QiroManager.json")) engine::Secrets::find_in(*text);
}

}  // namespace

void register_admob_components(engine::scene_io::Registry& reg) {
    // Scene and template files are searched for it before they are parsed.
    engine::Secrets::add_key("m_qiroAdsToken");
    reg.enumeration<QManager::BannerGravity>("BannerGravity",
                                             {{"Top", QManager::BannerGravity::Top},
                                              {"Bottom", QManager::BannerGravity::Bottom},
                                              {"TopLeft", QManager::BannerGravity::TopLeft},
                                              {"TopRight", QManager::BannerGravity::TopRight},
                                              {"BottomLeft", QManager::BannerGravity::BottomLeft},
                                              {"BottomRight", QManager::BannerGravity::BottomRight}});
    reg.component<QiroManager>("QiroManager")
        .field("m_isTesting", &QManager::m_isTesting)
        .field("m_isCOPPA", &QManager::m_isCOPPA)
        .field("m_DeveloperName", &QManager::m_DeveloperName)
        .field("m_urlYourSite", &QManager::m_urlYourSite)
        .field("m_qiroAdsAccountId", &QManager::m_qiroAdsAccountId)
        .field("m_qiroAdsToken", &QManager::m_qiroAdsToken)
        .field("m_admobAppId", &QManager::m_admobAppId)
        .field("m_facebookAppId", &QManager::m_facebookAppId)
        .field("m_isAdmob", &QManager::m_isAdmob)
        .field("m_isFacebook", &QManager::m_isFacebook)
        .field("m_isNuvexAds", &QManager::m_isNuvexAds)
        .field("m_isQiroAdvertising", &QManager::m_isQiroAdvertising)
        .field("m_isCrossPromotion", &QManager::m_isCrossPromotion)
        .field("m_isExchange", &QManager::m_isExchange)
        .field("m_bannerStartAwake", &QManager::m_bannerStartAwake)
        .field("m_bannerIsBackgraund", &QManager::m_bannerIsBackgraund)
        .field("m_bannerBackgraungColor", &QManager::m_bannerBackgraungColor)
        .field("m_bannerGravity", &QManager::m_bannerGravity)
        .field("m_interstitialPeriodShow", &QManager::m_interstitialPeriodShow)
        .field("m_isBannerNotifier", &QManager::m_isBannerNotifier)
        .field("m_isInterstitialNotifier", &QManager::m_isInterstitialNotifier)
        .field("m_isRewardNotifier", &QManager::m_isRewardNotifier);

    using Manager = QiroSDKOnlyAdmob::QiroSDKOnlyAdmob;
    reg.component<Manager>("QiroSDKOnlyAdmob")
        .field("m_isTest", &Manager::m_isTest)
        .field("m_forChildrenUnder13YearsOld", &Manager::m_forChildrenUnder13YearsOld)
        .field("m_isUseBanners", &Manager::m_isUseBanners)
        .field("m_isUseInters", &Manager::m_isUseInters)
        .field("m_isUseReward", &Manager::m_isUseReward)
        .field("m_showInterPeriod", &Manager::m_showInterPeriod)
        .field("m_showRewardPeriod", &Manager::m_showRewardPeriod)
        .field("m_developerName", &Manager::m_developerName)
        .field("m_urlSite", &Manager::m_urlSite);
    // A lambda here shares the friendship of this function with the ad unit classes.
    auto admob_ids = [](auto&& b) {
        using P = QiroSDKOnlyAdmob::AdmobPlatform;
        b.field("m_appIdentifier", &P::m_appIdentifier)
            .field("m_admobAppID", &P::m_admobAppID)
            .field("m_bannerLow", &P::m_bannerLow)
            .field("m_bannerMedium", &P::m_bannerMedium)
            .field("m_bannerHigh", &P::m_bannerHigh)
            .field("m_interLow", &P::m_interLow)
            .field("m_interMedium", &P::m_interMedium)
            .field("m_interHigh", &P::m_interHigh)
            .field("m_rewardLow", &P::m_rewardLow);
    };
    admob_ids(reg.component<QiroSDKOnlyAdmob::Android::AdmobIdAndroid>("AdmobIdAndroid"));
    admob_ids(reg.component<QiroSDKOnlyAdmob::iOS::AdmobIdiOS>("AdmobIdiOS"));
    reg.component<QiroSDKOnlyAdmob::AdOverlay>("AdOverlay");
    reg.component<QiroSDKOnlyAdmob::AdInspector>("AdInspector");
}

void install_admob_extensions(engine::Extensions& ext) {
    sdk::java::register_support_library();
    QiroSDKOnlyAdmob::install_script_ads();
    ext.before_load.push_back([](const engine::RunSetup& run) -> std::string {
        const engine::RunOptions& o = run.options;
        register_template_secrets(o.assets_dir);
        sdk::mobile_ads::Simulation::reset();
        if (!o.ads_sim.empty()) {
            try {
                sdk::mobile_ads::Simulation::configure(run.ads_sim);
            } catch (const std::exception& e) {
                return "--ads-sim: " + o.ads_sim.string() + ": " + e.what();
            }
        }
        // Headless runs have nobody to close a full-screen ad: the simulated viewer does.
        sdk::mobile_ads::Simulation::set_auto_viewer(o.headless);
        if (!o.data_dir.empty()) {
            std::error_code ec;
            std::filesystem::create_directories(o.data_dir, ec);
            sdk::analytics::Analytics::set_log_file(o.data_dir / "analytics.jsonl");
        }
        return {};
    });
    // Answers of the simulated network are queued before the frame that is due to run them.
    ext.per_frame.push_back([] { sdk::mobile_ads::Simulation::settle(); });
    QiroSDKOnlyAdmob::AdOverlay::install_input_layers();
    QiroSDKOnlyAdmob::AdInspector::install_input_layer();
    ext.after_run.push_back([] { sdk::mobile_ads::Simulation::shutdown(); });
}
