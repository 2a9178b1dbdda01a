// SPDX-License-Identifier: MIT
// The makers' Java ad SDK, simulated as host-side Java classes:
//   com.qiroads.qiroplugin.QiroSDK: static Init(Object activity, Object IOnNuvexSDK, String account,
//       String token, String package, boolean coppa, boolean testing) -> QiroSDK; instance methods
//       ScenarioInit(), SetNetworksParams(boolean x6), AddNetworkAdmobData(String x8),
//       AddNetworkFacebookData(String x8), AddNetworkNuvexAdsData(String), CreateBannerXml(boolean, int,
//       boolean, String), Start(), ApplicationPause(boolean), BannerShow(), BannerHide(),
//       BannerSetGravity(int), BannerSetBackground(boolean), BannerSetBackgroundColor(String),
//       BannerGetHeight() -> float, InterstitialSetPeriodShow(int), InterstitialShow(),
//       RewardShow(boolean, String, String), ToastShow(int, String), PopupsShow(String x3 | x4 | x5),
//       AppTryQuit(int), AppQuit()
//   com.qiroads.qiroplugin.IOnNuvexSDK: OnGetInstance(), OnPopupsShow(int), OnAppTryQuit(int)
//   com.qiroads.qiroplugin.NotifierAdUnitType: static AddNotifier_BANNER / _INTERSTITIAL / _REWARD(Object
//       IOnNotifier) -> NotifierAdUnitType
//   com.qiroads.qiroplugin.IOnNotifier: OnLoaded(int, int), OnFailedToLoad(int, int, String),
//       OnShowing(int, int), OnClicked(int, int), OnClosed(int, int), OnRewarded(int, int, boolean, String,
//       String)
//
// The SDK reports ready (OnGetInstance) `ready_after` seconds of game time after Init. Once started it loads
// the AdMob units it was given for each registered notifier, highest price first, and answers as the ads
// simulation says for that unit (sdk::mobile_ads::Simulation::behaviour; a unit's scripted `answers` are
// taken in turn, this SDK keeping its own place in them): network 3 (AdMob), price 2, 1, 0
// (the rewarded video has the low tier only). Its full-screen ads go on the app's one screen through
// sdk::mobile_ads::Screen::show_hosted (paused app, the overlay, one at a time with the mobile ads SDK's);
// shows report OnShowing, OnClicked when the viewer clicks, OnRewarded for a video watched to the end, then
// OnClosed, and load again. Pop-ups, the quit dialog and
// toasts go on screen through sdk::java::NativeUi like the support library's, so the same overlay draws them
// and the same answers (the player's, or the input script's) come back, here through IOnNuvexSDK.
// Every call from the Java side reaches C++ on the main thread.
#pragma once
#include <nlohmann/json.hpp>
#include <string_view>

namespace sdk::java::qiroads {

inline constexpr std::string_view sdk_class = "com.qiroads.qiroplugin.QiroSDK";
inline constexpr std::string_view sdk_interface = "com.qiroads.qiroplugin.IOnNuvexSDK";
inline constexpr std::string_view notifier_class = "com.qiroads.qiroplugin.NotifierAdUnitType";
inline constexpr std::string_view notifier_interface = "com.qiroads.qiroplugin.IOnNotifier";

// The network and price codes the SDK reports with.
inline constexpr int network_admob = 3;
inline constexpr int network_error = -99;

struct Settings {
    double ready_after = 0.5;  // game seconds from Init to OnGetInstance
    double retry_after = 15;   // game seconds before a waterfall that failed on every tier starts again
};

// Defines the classes (again after Classes::clear()) and forgets every SDK object and notifier.
void register_qiro_sdk();
void configure(const Settings& s);
// Reads the "java" part of an ads simulation document ({"java": {"ready_after": S}}); other keys are ignored.
// Throws std::runtime_error naming the key when a value has the wrong type.
Settings settings_from_json(std::string_view json_text);
Settings settings_from_document(const nlohmann::json& doc);
const Settings& settings();

// What the SDK holds now, for tests.
struct Snapshot {
    bool initialised = false, started = false, paused = false;
    bool banner_visible = false;
    int notifiers = 0;
    int banner_price = -1, interstitial_price = -1, reward_price = -1;  // loaded tier, -1 none
};
Snapshot snapshot();

void reset();

}  // namespace sdk::java::qiroads
