/*
 * Lets a test script close the ad on screen and make ad requests the way game code does. A command
 * is first checked against a table of operations and then dispatched to the ad service, its
 * QSupport front or the multi-network plugin. Outcomes are written as "ads" trace events: some
 * straight after the call, others when a callback arrives, possibly much later. Those callbacks
 * are bound to one receiver object kept in the engine context, so it must outlive the requests.
 */
#include "ads/admob_only/ScriptAds.hpp"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "ads/admob_only/QRewards.hpp"
#include "ads/facade/QSupport.hpp"
#include "ads/facade/QiroManager.hpp"
#include "ads/plugin/platforms/QPlatform.hpp"
#include "engine/app/script_commands.hpp"
#include "engine/core/app_pause.hpp"
#include "engine/core/context.hpp"
#include "engine/core/log.hpp"
#include "engine/core/trace.hpp"
#include "sdk/mobile_ads/mobile_ads.hpp"

namespace QiroSDKOnlyAdmob {
namespace {

using Args = std::vector<std::string>;

// Puts the operation name first and the other fields after it in the order given, as ordered_json
// keeps insertion order. A height of 50 for BannerShow gives op "BannerShow", then height 50. A
// field itself named "op" would overwrite the name.
void answer(std::string_view op, nlohmann::ordered_json fields = nlohmann::ordered_json::object()) {
    if (!engine::Trace::enabled()) return;
    nlohmann::ordered_json f;
    f["op"] = op;
    for (auto it = fields.begin(); it != fields.end(); ++it) f[it.key()] = it.value();
    engine::Trace::emit("ads", f);
}

// The receivers of the callbacks a script's requests hand to the facade.
struct Answers {
    // Shared by the service and QSupport requests, with or without Ignore, so the trace says
    // "RewardShow" for all four; the key and value tell requests apart.
    void Rewarded(bool _isRewarded, std::string _key, std::string _value) {
        answer("RewardShow", {{"rewarded", _isRewarded}, {"key", _key}, {"value", _value}});
    }
    void PluginRewarded(bool _isRewarded, std::string _key, std::string _value) {
        answer("Plugin.RewardShow", {{"rewarded", _isRewarded}, {"key", _key}, {"value", _value}});
    }
    void LoadingStatus(bool _isLoad) { answer("loading_status", {{"ready", _isLoad}}); }
    void DisableAds(bool _isDisableAds) { answer("DisableAds", {{"disabled", _isDisableAds}}); }
};
// The delegates hold this object's address, and a reward may be answered long after run_ads has
// returned, so a local object there would not do.
Answers& answers() {
    return engine::Context::current().get<Answers>();
}

QiroPlugin::Support::OnRewardedNotifier rewarded_cb() {
    return QiroPlugin::Support::OnRewardedNotifier::bind<&Answers::Rewarded>(&answers());
}

struct Operation {
    std::string_view name;
    std::size_t max_args;  // KEY and VALUE for the rewarded requests
};
// The names must match the strings compared in run_ads and run_plugin. One missing here is refused
// by check_ads, while one listed here without a branch in run_ads would pass the check and then do
// nothing, without a trace.
constexpr std::array operations{
    Operation{"InterstitialShow", 0},
    Operation{"RewardShow", 2},
    Operation{"RewardShowIgnore", 2},
    Operation{"QSupport.InterstitialShow", 0},
    Operation{"QSupport.RewardShow", 2},
    Operation{"QSupport.RewardShowIgnore", 2},
    Operation{"BannerShow", 0},
    Operation{"BannerHide", 0},
    Operation{"DisableAds", 0},
    Operation{"EnableAds", 0},
    Operation{"RewardAddLoadingStatus", 0},
    Operation{"RewardRemoveLoadingStatus", 0},
    Operation{"Plugin.InterstitialShow", 0},
    Operation{"Plugin.RewardShow", 2},
    Operation{"Plugin.RewardShowIgnore", 2},
};

// Returns an empty string for a valid command and otherwise the error text. The list of names is
// gathered during the search and is used only when nothing matches.
std::string check_ads(const Args& a) {
    std::string names;
    for (const auto& o : operations) {
        if (!a.empty() && a[0] == o.name) {
            // The list is not empty here, so the subtraction cannot wrap. RewardShow with three
            // further words gives 4 - 1 = 3, above its limit of 2, and is refused; fewer words
            // than the limit are accepted.
            if (a.size() - 1 > o.max_args)
                return "too many words for \"ads " + a[0] + "\"" +
                       (o.max_args ? " (expected at most KEY VALUE)" : " (it takes none)");
            return {};
        }
        names += (names.empty() ? "" : ", ") + std::string(o.name);
    }
    return (a.empty() ? std::string("missing operation") : "unknown operation \"" + a[0] + "\"") +
           " after \"ads\" (expected " + names + ")";
}

// A rewarded video on screen does not count, so it cannot pass for a shown interstitial.
bool interstitial_up() {
    auto fs = sdk::mobile_ads::Screen::fullscreen();
    return fs && fs->format == sdk::mobile_ads::Format::interstitial;
}

// The multi-network plugin's own full-screen ads, as a caller of its facade asks for them.
void run_plugin(const std::string& op, std::string key, std::string value) {
    using QiroPlugin::Platforms::QPlatform;
    // Tested before getInstance() is used, and answered as well as logged, so the trace holds a
    // result for the request.
    if (!QPlatform::PlatformClient()) {
        engine::Log::error("ads " + op + ": the plugin has not started (nothing called its InitPlatform)");
        answer(op, {{"error", "not started"}});
        return;
    }
    if (op == "Plugin.InterstitialShow") {
        // Compared with the state afterwards, so an interstitial that was already up is not
        // credited to this request.
        bool before = interstitial_up();
        QPlatform::getInstance()->InterstitialShow();
        answer(op, {{"shown", !before && interstitial_up()}});
        return;
    }
    // Nothing is traced here: the outcome comes through PluginRewarded. The first argument is true
    // for the Ignore form alone.
    QPlatform::getInstance()->RewardShow(
        op == "Plugin.RewardShowIgnore",
        QiroPlugin::Support::OnRewardedNotifier::bind<&Answers::PluginRewarded>(&answers()), std::move(key),
        std::move(value));
}

void run_ads(const Args& a) {
    // Relies on check_ads having refused an empty list.
    const std::string& op = a[0];
    // A request in the frame an ad closed comes after the app has heard of the close (and of the reward),
    // as game code does and as a phone delivers an ad's dismissal before the app runs on; otherwise another
    // ad shown now would hold the closed one's answer back until it had gone too.
    if (!engine::AppPause::paused()) engine::AppPause::deliver_waiting();
    // Handled before the service is looked up, since the plugin has its own start and its own test
    // for it.
    if (op.starts_with("Plugin.")) {
        run_plugin(op, a.size() > 1 ? a[1] : "", a.size() > 2 ? a[2] : "");
        return;
    }
    QiroManager* facade = QiroManager::existing();
    if (!facade) {
        // Asking for the instance here would start the service out of the game's order.
        engine::Log::error("ads " + op + ": the ad service has not started yet");
        answer(op, {{"error", "not started"}});
        return;
    }
    // Words left out become empty strings, so a reward can be requested without a key or value.
    const std::string key = a.size() > 1 ? a[1] : "", value = a.size() > 2 ? a[2] : "";
    if (op == "InterstitialShow" || op == "QSupport.InterstitialShow") {
        bool before = interstitial_up();
        op == "InterstitialShow" ? facade->InterstitialShow() : QSupport::InterstitialShow();
        answer(op, {{"shown", !before && interstitial_up()}});
    } else if (op == "RewardShow") {
        // The four reward branches write no answer of their own; the trace entry comes when the
        // notifier is called, with false for a request that was refused.
        facade->RewardShow(rewarded_cb(), key, value);
    } else if (op == "RewardShowIgnore") {
        facade->RewardShowIgnore(rewarded_cb(), key, value);
    } else if (op == "QSupport.RewardShow") {
        QSupport::RewardShow(rewarded_cb(), key, value);
    } else if (op == "QSupport.RewardShowIgnore") {
        QSupport::RewardShowIgnore(rewarded_cb(), key, value);
    } else if (op == "BannerShow" || op == "BannerHide") {
        op == "BannerShow" ? facade->BannerShow() : facade->BannerHide();
        // The height is read after the call, so it reflects the banner's new state.
        answer(op, {{"height", facade->BannerGetHeight()}});
    } else if (op == "DisableAds") {
        // Disabling is reported by the callback, whereas EnableAds below has none and reads the
        // flag back for its answer.
        QSupport::DisableAds(QSupport::delegateDisableAds::bind<&Answers::DisableAds>(&answers()));
    } else if (op == "EnableAds") {
        QSupport::OnDisableAds(false);
        answer(op, {{"disabled", QSupport::m_isDisableAds}});
    } else if (op == "RewardAddLoadingStatus") {
        // Without this test the call would return false, which looks the same as a video that is
        // not ready yet.
        if (!QRewards::mc_this) {
            answer(op, {{"error", "rewarded videos are not used"}});
            return;
        }
        // The returned value is the state now; later changes appear as separate "loading_status"
        // entries until the listener is removed or replaced.
        bool ready = facade->RewardAddLoadingStatus(
            QRewards::delegateLoadingStatus::bind<&Answers::LoadingStatus>(&answers()));
        answer(op, {{"ready", ready}});
    } else if (op == "RewardRemoveLoadingStatus") {
        facade->RewardRemoveLoadingStatus();
        answer(op);
    }
}

}  // namespace

void install_script_ads() {
    engine::ScriptCommands::add("ad", {[](const Args& a) -> std::string {
                                           if (a.size() == 1 && a[0] == "close") return {};
                                           return "expected \"T ad close\"";
                                       },
                                       [](const Args&) {
                                           // Whether or not the close button is there yet: a script may close
                                           // a video early.
                                           if (!sdk::mobile_ads::Screen::close_fullscreen())
                                               engine::Log::warning("ad close: no full-screen ad on screen");
                                       }});
    // The check comes first in the pair and the action second; run_ads depends on the check for a
    // known operation and a limited number of words.
    engine::ScriptCommands::add("ads", {check_ads, run_ads});
}

}  // namespace QiroSDKOnlyAdmob
