// SPDX-License-Identifier: MIT
// The plugin's component types for the scene loader, and its part of the mobgates command: the simulated
// makers' SDK on the Java side, with its ready delay from the ads simulation file.
#include <string>

#include "ads/plugin/check_plugin_scene.hpp"
#include "ads/plugin/main/AdUnitsAndroid.hpp"
#include "ads/plugin/main/AdUnitsiOS.hpp"
#include "ads/plugin/main/GuiExample.hpp"
#include "ads/plugin/main/Notifiers.hpp"
#include "ads/plugin/main/QPluginStart.hpp"
#include "ads/plugin/platforms/QPlatform.hpp"
#include "ads/plugin/platforms/android/ClientAndroid.hpp"
#include "engine/app/extensions.hpp"
#include "engine/core/log.hpp"
#include "engine/scene_io/registry.hpp"
#include "sdk/java/qiroads/qiro_sdk.hpp"

using namespace QiroPlugin;

void register_plugin_components(engine::scene_io::Registry& reg) {
    reg.component<Main::GuiExample>("GuiExample");
    {
        auto b = reg.component<Main::AdUnitsAndroid>("AdUnitsAndroid");
        Support::AdUnitData::RegisterFields(b);
    }
    {
        auto b = reg.component<Main::AdUnitsiOS>("AdUnitsiOS");
        Main::AdUnitsiOS::RegisterFields(b);
    }
    reg.component<Main::NotifierBanner>("NotifierBanner");
    reg.component<Main::NotifierInterstitial>("NotifierInterstitial");
    reg.component<Main::NotifierReward>("NotifierReward");
    {
        // The facade's configuration, on the demo's own QManager subclass.
        using Support::QManager;
        auto b = reg.component<Main::QPluginStart>("QPluginStart");
        b.field("m_isTesting", &QManager::m_isTesting);
        b.field("m_isCOPPA", &QManager::m_isCOPPA);
        b.field("m_DeveloperName", &QManager::m_DeveloperName);
        b.field("m_urlYourSite", &QManager::m_urlYourSite);
        b.field("m_qiroAdsAccountId", &QManager::m_qiroAdsAccountId);
        b.field("m_qiroAdsToken", &QManager::m_qiroAdsToken);
        engine::Secrets::add_key("m_qiroAdsToken");  // searched for in a file before it is parsed
        b.field("m_admobAppId", &QManager::m_admobAppId);
        b.field("m_facebookAppId", &QManager::m_facebookAppId);
        b.field("m_isAdmob", &QManager::m_isAdmob);
        b.field("m_isFacebook", &QManager::m_isFacebook);
        b.field("m_isNuvexAds", &QManager::m_isNuvexAds);
        b.field("m_isQiroAdvertising", &QManager::m_isQiroAdvertising);
        b.field("m_isCrossPromotion", &QManager::m_isCrossPromotion);
        b.field("m_isExchange", &QManager::m_isExchange);
        b.field("m_bannerStartAwake", &QManager::m_bannerStartAwake);
        b.field("m_bannerIsBackgraund", &QManager::m_bannerIsBackgraund);
        b.field("m_bannerBackgraungColor", &QManager::m_bannerBackgraungColor);
        b.field("m_bannerGravity", &QManager::m_bannerGravity);
        b.field("m_interstitialPeriodShow", &QManager::m_interstitialPeriodShow);
        b.field("m_isBannerNotifier", &QManager::m_isBannerNotifier);
        b.field("m_isInterstitialNotifier", &QManager::m_isInterstitialNotifier);
        b.field("m_isRewardNotifier", &QManager::m_isRewardNotifier);
    }
}

void install_plugin_extensions(engine::Extensions& ext) {
    ext.scene_checks.push_back({"plugin", is_plugin_scene, check_plugin_scene});
    ext.before_load.push_back([](const engine::RunSetup& run) -> std::string {
        // A fresh plugin for every run: no client, no callbacks, no SDK object left from an earlier one.
        Platforms::QPlatform::reset();
        Platforms::Android::ClientAndroid::mc_qiroSdk.reset();
        sdk::java::qiroads::register_qiro_sdk();
        try {
            sdk::java::qiroads::configure(sdk::java::qiroads::settings_from_document(run.ads_sim));
        } catch (const std::exception& e) {
            // The ad network reads only its own keys, so a bad "java" part is reported here, as the same
            // usage error.
            return "--ads-sim: " + run.options.ads_sim.string() + ": " + e.what();
        }
        return {};
    });
}
