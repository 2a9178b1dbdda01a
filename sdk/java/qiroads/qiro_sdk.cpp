/*
 * Stands in for a Java ad library on the C++ side: it registers the library's classes with the
 * bridge and answers their calls from scripted ad behaviour. Init makes a QiroSdk object and
 * stores it in State as the current one, the Add calls give it unit ids, and Start sets off one
 * load per format. Each load walks the units from dearest to cheapest through timed callbacks, and
 * results reach the game as events posted to the registered notifiers. Loaded ads, notifiers and
 * script positions live in State rather than in the object, so they outlast a second Init and go
 * only with reset().
 */
#include "sdk/java/qiroads/qiro_sdk.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/context.hpp"
#include "engine/core/main_thread.hpp"
#include "engine/core/screen.hpp"
#include "sdk/java/bridge.hpp"
#include "sdk/java/support_library.hpp"
#include "sdk/mobile_ads/mobile_ads.hpp"
#include "sdk/mobile_ads/simulation.hpp"

namespace sdk::java::qiroads {

namespace {

// The values index notifiers, formats and units_, so they must stay 0 to 2.
enum Kind { banner = 0, interstitial = 1, reward = 2 };

struct Format {
    // Empty means nothing is ready. Zero can't mean that, because 0 is the price of the cheapest
    // unit.
    std::optional<int32_t> loaded;  // price tier of the ad that is ready
    std::string loaded_unit;
    bool loading = false;
    bool showing = false;
    // Far enough in the past that the first interstitial passes the period check: at time 5 with a
    // period of 30, 5 + 1e9 is well over 30.
    double last_show = -1e9;
};

class QiroSdk;

// Everything runs on the main thread: the C++ side calls in there, and the SDK's own answers are queued to
// the frame loop.
struct State {
    // Kept across reset(), unlike the rest of the run's state.
    Settings settings;
    uint64_t generation = 0;  // bumped by reset(), so answers still queued from an earlier run are dropped
    // The current object. Delayed work compares its own pointer with this one before it touches
    // the object, and this reference keeps that object alive meanwhile.
    std::shared_ptr<QiroSdk> sdk;
    std::array<ObjectRef, 3> notifiers;
    std::array<Format, 3> formats;
    std::map<std::string, std::size_t> answer_at;  // place in each unit's scripted answers
};
State& state() {
    return engine::Context::current().get<State>();
}

// Runs `work` `delay` seconds of game time from now, unless the SDK was reset meanwhile.
template <class F>
void later(double delay, F work) {
    // The generation is taken when the work is queued and compared when it runs. Work queued in
    // generation 4 does nothing once reset() has made it 5.
    uint64_t gen = state().generation;
    engine::MainThread::post_at(engine::Time::time_d() + delay, [gen, work = std::move(work)]() mutable {
        if (gen == state().generation) work();
    });
}

// One event to the notifier of that format, if one is registered; Proxy::post drops it if the proxy is gone.
void notify(Kind k, std::string method, Args args) {
    if (const ObjectRef& n = state().notifiers[k]) Proxy::post(n, std::move(method), std::move(args));
}

// What a notifier registration hands back to the caller. Events don't pass through it: they go to
// the proxy stored in State.
class NotifierHandle : public Instance {
  public:
    explicit NotifierHandle(Kind k) : kind(k) {}
    Kind kind;
};

class QiroSdk : public Instance {
  public:
    QiroSdk(ObjectRef listener, bool coppa, bool testing)
        : listener_(std::move(listener)), coppa_(coppa), testing_(testing) {}

    void ScenarioInit() { scenario_ = true; }
    void SetNetworksParams(bool admob, bool facebook, bool nuvex, bool cross, bool exchange, bool qiro) {
        networks_ = {admob, facebook, nuvex, cross, exchange, qiro};
    }
    void AddNetworkAdmobData(std::string app, std::string b_low, std::string b_med, std::string b_high,
                             std::string i_low, std::string i_med, std::string i_high, std::string r_low) {
        admob_app_ = std::move(app);
        // The arguments arrive low to high but are stored high first, so that tier 0 of the
        // waterfall asks for the dearest unit. The reward format has a single unit and so a single
        // tier.
        units_[banner] = {std::move(b_high), std::move(b_med), std::move(b_low)};
        units_[interstitial] = {std::move(i_high), std::move(i_med), std::move(i_low)};
        units_[reward] = {std::move(r_low)};
    }
    void AddNetworkFacebookData(std::string app, std::string, std::string, std::string, std::string,
                                std::string, std::string, std::string) {
        facebook_app_ = std::move(app);  // the simulated network serves AdMob units only
    }
    void AddNetworkNuvexAdsData(std::string game) { nuvex_game_ = std::move(game); }
    void CreateBannerXml(bool start_awake, int32_t gravity, bool background, std::string color) {
        // A banner that starts awake is announced by load() as soon as one arrives; otherwise it
        // waits for BannerShow.
        banner_visible_ = start_awake;
        gravity_ = gravity;
        background_ = background;
        color_ = std::move(color);
    }
    void Start() {
        // A second Start would run another waterfall beside the first for every format, so only
        // the first call counts.
        if (started_) return;
        started_ = true;
        for (Kind k : {banner, interstitial, reward}) load(k, 0);
    }
    void ApplicationPause(bool paused) { paused_ = paused; }
    void BannerShow() {
        // The flag is set even when no banner is ready, and load() then announces the banner on
        // arrival. With one loaded, every call reports OnShowing again.
        banner_visible_ = true;
        show_banner();
    }
    // Only visibility changes. The banner stays loaded, so BannerGetHeight still gives its share
    // and BannerShow can bring it back at once.
    void BannerHide() { banner_visible_ = false; }
    void BannerSetGravity(int32_t gravity) { gravity_ = gravity; }
    void BannerSetBackground(bool show) { background_ = show; }
    void BannerSetBackgroundColor(std::string color) { color_ = std::move(color); }
    // The banner's share of the screen height: 50 dp at 2 pixels a dp, while one is loaded.
    float BannerGetHeight() {
        // A zero height would divide by zero, so it gives 0 as well. On a screen 2000 pixels high
        // the result is 100 / 2000 = 0.05.
        if (!state().formats[banner].loaded || engine::Screen::height() <= 0) return 0.0f;
        return 100.0f / static_cast<float>(engine::Screen::height());
    }
    void InterstitialSetPeriodShow(int32_t period) { period_ = period; }
    // Its full-screen ads take the app's one screen, as the mobile ads SDK's do: one at a time whichever
    // layer asks, the app paused, drawn by the overlay, closed by the player or the simulated viewer.
    void InterstitialShow() {
        Format& f = state().formats[interstitial];
        double now = engine::Time::time_d();
        // The period runs from the moment the last interstitial opened, not from its closing. With
        // a period of 60 and a show at 100, calls are refused up to 160 and accepted from 160 on.
        // A refusal here sends no event.
        if (!f.loaded || f.showing || now - f.last_show < period_) return;
        // Copied now because close() clears the loaded price, and OnClosed has to report the same
        // price as OnShowing.
        int32_t price = *f.loaded;
        if (!show_full_screen(interstitial, f.loaded_unit, price,
                              [this, price](bool) { close(interstitial, price); }))
            return;
        // Reached only when the screen took the ad, so a refused attempt doesn't restart the
        // period.
        f.showing = true;
        f.last_show = now;
        notify(interstitial, "OnShowing", {network_admob, price});
    }
    void RewardShow(bool ignore, std::string key, std::string value) {
        (void)ignore;  // the simulated SDK keeps no minimum interval of its own
        Format& f = state().formats[reward];
        // The fallback 0 is never shown: the test below stops at the missing ad before it uses the
        // price.
        int32_t price = f.loaded.value_or(0);
        if (!f.loaded || f.showing ||
            !show_full_screen(reward, f.loaded_unit, price, [this, price, key, value](bool rewarded) {
                // The reward is posted before OnClosed, and an ad closed without earning it gives
                // OnClosed alone. The closure holds its own copies of key and value, which leaves
                // the originals free to be moved in the failure branch.
                if (rewarded) notify(reward, "OnRewarded", {network_admob, price, true, key, value});
                close(reward, price);
            })) {
            // Nothing to show (or another full-screen ad is up): the requester hears at once that there
            // was no reward.
            notify(reward, "OnRewarded",
                   {network_error, int32_t{0}, false, std::move(key), std::move(value)});
            return;
        }
        f.showing = true;
        notify(reward, "OnShowing", {network_admob, price});
    }
    void ToastShow(int32_t show_time, std::string message) {
        NativeUi::show_toast(std::move(message), show_time);
    }
    // The three popup methods are overloads of one Java name, told apart by their number of
    // strings. They have different C++ names so that each can be named without ambiguity as a
    // template argument at registration.
    void Popups3(std::string title, std::string mess, std::string yes) {
        NativeUi::show_popup({std::move(title), std::move(mess), {std::move(yes)}, listener_, {}});
    }
    void Popups4(std::string title, std::string mess, std::string yes, std::string no) {
        NativeUi::show_popup(
            {std::move(title), std::move(mess), {std::move(yes), std::move(no)}, listener_, {}});
    }
    void Popups5(std::string title, std::string mess, std::string yes, std::string no, std::string later_) {
        NativeUi::show_popup({std::move(title),
                              std::move(mess),
                              {std::move(yes), std::move(no), std::move(later_)},
                              listener_,
                              {}});
    }
    void AppTryQuit(int32_t language) {
        // The language picks the dialog's texts; the listener given to Init is attached here.
        QuitDialog d = quit_texts(language);
        d.listener = listener_;
        NativeUi::show_quit(std::move(d));
    }
    void AppQuit() { engine::App::quit(); }

    bool started() const { return started_; }
    bool paused() const { return paused_; }
    bool banner_visible() const { return banner_visible_; }
    const ObjectRef& listener() const { return listener_; }

    // The waterfall of one format, from the highest price down; a format that failed on every tier starts
    // again after a pause.
    void load(Kind k, std::size_t tier) {
        Format& f = state().formats[k];
        const auto& units = units_[k];
        // Past the last unit: tier 3 of three units, or tier 0 when the format was given none. The
        // retry reads units_ afresh, so units added in the meantime are picked up.
        if (tier >= units.size()) {
            f.loading = false;
            later_here(state().settings.retry_after, [this, k] { load(k, 0); });
            return;
        }
        f.loading = true;
        // Copied, since a later Add call may replace units_ before the answer arrives.
        const std::string unit = units[tier];
        // The price counts down as the tier counts up: with three units, tiers 0, 1, 2 have prices
        // 2, 1, 0. A lone reward unit has price 0.
        const int32_t price = static_cast<int32_t>(units.size() - 1 - tier);
        // The answer is drawn when the request is made, and only its delivery waits for the
        // latency.
        auto b = mobile_ads::Simulation::behaviour(unit);
        // This SDK keeps its own place in a unit's scripted answers.
        const auto a = mobile_ads::Simulation::answer(b, state().answer_at[unit]++);
        const std::optional<std::string> error =
            a.filled ? std::nullopt : std::optional<std::string>(a.error);
        later_here(a.latency, [this, k, tier, unit, price, error] {
            Format& f = state().formats[k];
            // A failed tier reports itself and then asks the next one, which has a latency of its
            // own. The game therefore hears one OnFailedToLoad for each unit tried.
            if (error) {
                notify(k, "OnFailedToLoad", {network_admob, price, *error});
                load(k, tier + 1);
                return;
            }
            f.loading = false;
            f.loaded = price;
            f.loaded_unit = unit;
            notify(k, "OnLoaded", {network_admob, price});
            // Only banners show themselves on arrival; the full-screen formats wait for a call.
            if (k == banner) show_banner();
        });
    }

  private:
    template <class F>
    bool show_full_screen(Kind k, const std::string& unit, int32_t price, F closed) {
        // Returns whether the screen accepted the ad; on false the callers leave the format's
        // state as it was.
        QiroSdk* me = this;
        uint64_t gen = state().generation;
        // Both tests matter. Init replaces the object without changing the generation, while after
        // reset() a new object could land at the old address, which the pointer alone wouldn't
        // reveal.
        auto alive = [me, gen] { return state().sdk.get() == me && state().generation == gen; };
        mobile_ads::HostedListener l;
        l.clicked = [alive, k, price] {
            if (alive()) notify(k, "OnClicked", {network_admob, price});
        };
        l.closed = [alive, closed = std::move(closed)](bool rewarded) mutable {
            if (alive()) closed(rewarded);
        };
        return mobile_ads::Screen::show_hosted(
            k == reward ? mobile_ads::Format::rewarded : mobile_ads::Format::interstitial, unit, "plugin",
            std::move(l));
    }

    // Work of this SDK object; dropped when a later Init has replaced it.
    template <class F>
    void later_here(double delay, F work) {
        QiroSdk* me = this;
        later(delay, [me, work = std::move(work)]() mutable {
            if (state().sdk.get() == me) work();
        });
    }

    // Reached from BannerShow and from a finished load, whichever comes last. If the unit's script
    // has a click, the click follows each showing at once.
    void show_banner() {
        Format& f = state().formats[banner];
        if (!banner_visible_ || !f.loaded) return;
        notify(banner, "OnShowing", {network_admob, *f.loaded});
        if (mobile_ads::Simulation::behaviour(f.loaded_unit).click)
            notify(banner, "OnClicked", {network_admob, *f.loaded});
    }
    void close(Kind k, int32_t price) {
        Format& f = state().formats[k];
        // A full-screen ad is used up by one showing. The loaded price is cleared before the new
        // waterfall starts, so show calls are refused until that load succeeds.
        f.showing = false;
        f.loaded.reset();
        notify(k, "OnClosed", {network_admob, price});
        load(k, 0);
    }

    ObjectRef listener_;
    // Kept as the library was given them; no answer here depends on them.
    [[maybe_unused]] bool coppa_, testing_;
    bool scenario_ = false, started_ = false, paused_ = false;
    std::array<bool, 6> networks_{};
    std::string admob_app_, facebook_app_, nuvex_game_;
    // For each format, the unit ids from highest price to lowest.
    std::array<std::vector<std::string>, 3> units_;
    bool banner_visible_ = false, background_ = false;
    int32_t gravity_ = 1;
    std::string color_;
    int32_t period_ = 0;
};

// Bad arguments come back as Java exceptions before any state changes. A later Init takes over as
// the current object, and the older one's queued loads and ad callbacks are then dropped.
Value init(const Args& a) {
    const ObjectRef& activity = a[0].as_object();
    const ObjectRef& listener = a[1].as_object();
    if (!activity) throw JavaException("java.lang.NullPointerException: activity");
    if (!listener || !listener->is_proxy() || listener->class_name() != sdk_interface)
        throw JavaException("java.lang.IllegalArgumentException: the listener is not an IOnNuvexSDK");
    // a[2..4]: account, token and package; the simulated SDK does not check them.
    auto sdk = std::make_shared<QiroSdk>(listener, a[5].as_bool(), a[6].as_bool());
    state().sdk = sdk;
    // Uses later() rather than later_here(), so each Init still answers its own listener when
    // another Init follows before the delay is over. The proxy is captured by value because the
    // arguments don't outlive the call.
    later(state().settings.ready_after, [listener] { Proxy::post(listener, "OnGetInstance"); });
    return Value(Object::wrap(sdk_class, sdk));
}

// Works before Init too, as it only touches State. A second notifier of the same format replaces
// the first.
Value add_notifier(Kind k, const Args& a) {
    const ObjectRef& proxy = a[0].as_object();
    if (!proxy || !proxy->is_proxy() || proxy->class_name() != notifier_interface)
        throw JavaException("java.lang.IllegalArgumentException: the notifier is not an IOnNotifier");
    state().notifiers[k] = proxy;
    return Value(Object::wrap(notifier_class, std::make_shared<NotifierHandle>(k)));
}

}  // namespace

// Starts from a clean run, then declares the classes. The signatures must agree in order and type
// with the arguments that notify() and the listener posts send.
void register_qiro_sdk() {
    reset();
    using T = Type;
    Classes::define_interface(std::string(sdk_interface))
        .interface_method("OnGetInstance", {})
        .interface_method("OnPopupsShow", {T::Int})
        .interface_method("OnAppTryQuit", {T::Int});
    Classes::define_interface(std::string(notifier_interface))
        .interface_method("OnLoaded", {T::Int, T::Int})
        .interface_method("OnFailedToLoad", {T::Int, T::Int, T::String})
        .interface_method("OnShowing", {T::Int, T::Int})
        .interface_method("OnClicked", {T::Int, T::Int})
        .interface_method("OnClosed", {T::Int, T::Int})
        .interface_method("OnRewarded", {T::Int, T::Int, T::Boolean, T::String, T::String});
    Classes::define(std::string(sdk_class))
        .static_method("Init",
                       {T::Object, T::Object, T::String, T::String, T::String, T::Boolean, T::Boolean},
                       T::Object, init)
        .method_of<&QiroSdk::ScenarioInit>("ScenarioInit")
        .method_of<&QiroSdk::SetNetworksParams>("SetNetworksParams")
        .method_of<&QiroSdk::AddNetworkAdmobData>("AddNetworkAdmobData")
        .method_of<&QiroSdk::AddNetworkFacebookData>("AddNetworkFacebookData")
        .method_of<&QiroSdk::AddNetworkNuvexAdsData>("AddNetworkNuvexAdsData")
        .method_of<&QiroSdk::CreateBannerXml>("CreateBannerXml")
        .method_of<&QiroSdk::Start>("Start")
        .method_of<&QiroSdk::ApplicationPause>("ApplicationPause")
        .method_of<&QiroSdk::BannerShow>("BannerShow")
        .method_of<&QiroSdk::BannerHide>("BannerHide")
        .method_of<&QiroSdk::BannerSetGravity>("BannerSetGravity")
        .method_of<&QiroSdk::BannerSetBackground>("BannerSetBackground")
        .method_of<&QiroSdk::BannerSetBackgroundColor>("BannerSetBackgroundColor")
        .method_of<&QiroSdk::BannerGetHeight>("BannerGetHeight")
        .method_of<&QiroSdk::InterstitialSetPeriodShow>("InterstitialSetPeriodShow")
        .method_of<&QiroSdk::InterstitialShow>("InterstitialShow")
        .method_of<&QiroSdk::RewardShow>("RewardShow")
        .method_of<&QiroSdk::ToastShow>("ToastShow")
        .method_of<&QiroSdk::Popups3>("PopupsShow")
        .method_of<&QiroSdk::Popups4>("PopupsShow")
        .method_of<&QiroSdk::Popups5>("PopupsShow")
        .method_of<&QiroSdk::AppTryQuit>("AppTryQuit")
        .method_of<&QiroSdk::AppQuit>("AppQuit");
    // The three entry points differ only in the format they bind.
    Classes::define(std::string(notifier_class))
        .static_method("AddNotifier_BANNER", {T::Object}, T::Object,
                       [](const Args& a) { return add_notifier(banner, a); })
        .static_method("AddNotifier_INTERSTITIAL", {T::Object}, T::Object,
                       [](const Args& a) { return add_notifier(interstitial, a); })
        .static_method("AddNotifier_REWARD", {T::Object}, T::Object,
                       [](const Args& a) { return add_notifier(reward, a); });
}

// Replaces all settings at once. Delays already queued keep the time they were given; later ones
// use the new values.
void configure(const Settings& s) {
    state().settings = s;
}
const Settings& settings() {
    return state().settings;
}

// Text that isn't valid JSON throws from the parser.
Settings settings_from_json(std::string_view json_text) {
    return settings_from_document(nlohmann::json::parse(json_text));
}

Settings settings_from_document(const nlohmann::json& doc) {
    Settings s;
    // No "java" section means defaults, but a section of the wrong type is an error. With {"java":
    // {"retry_after": 5}} only that delay changes, and unknown keys are ignored.
    if (!doc.is_object() || !doc.contains("java")) return s;
    const auto& java = doc["java"];
    if (!java.is_object()) throw std::runtime_error("java: expected an object");
    for (auto [key, field] :
         {std::pair{"ready_after", &s.ready_after}, std::pair{"retry_after", &s.retry_after}}) {
        if (!java.contains(key)) continue;
        const auto& v = java[key];
        // The type is tested first, since reading a non-number as a double would throw the JSON
        // library's own error instead of this message that names the key.
        if (!v.is_number() || v.get<double>() < 0)
            throw std::runtime_error(std::string("java.") + key +
                                     ": expected a number of seconds, 0 or more");
        *field = v.get<double>();
    }
    return s;
}

Snapshot snapshot() {
    Snapshot s;
    const State& st = state();
    if (st.sdk) {
        s.initialised = true;
        s.started = st.sdk->started();
        s.paused = st.sdk->paused();
        s.banner_visible = st.sdk->banner_visible();
    }
    for (const auto& n : st.notifiers) s.notifiers += n ? 1 : 0;
    // -1 stands for no ad ready, because 0 is a real price.
    s.banner_price = st.formats[banner].loaded.value_or(-1);
    s.interstitial_price = st.formats[interstitial].loaded.value_or(-1);
    s.reward_price = st.formats[reward].loaded.value_or(-1);
    return s;
}

void reset() {
    State& s = state();
    // Cuts off everything queued so far. Java-side references may keep the old QiroSdk alive, but
    // its delayed work no longer matches. Fresh formats also clear the interstitial period, and
    // each unit's script starts again from its first answer.
    ++s.generation;
    s.sdk.reset();
    s.notifiers = {};
    s.formats = {};
    s.answer_at.clear();
}

}  // namespace sdk::java::qiroads
