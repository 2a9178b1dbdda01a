#include "sdk/mobile_ads/mobile_ads.hpp"

#include <algorithm>
#include <atomic>
#include <nlohmann/json.hpp>

#include "engine/core/app_pause.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/context.hpp"
#include "engine/core/main_thread.hpp"
#include "engine/core/screen.hpp"
#include "engine/core/trace.hpp"
#include "engine/input/input_layers.hpp"
#include "sdk/mobile_ads/simulation.hpp"

namespace sdk::mobile_ads {

const char* to_string(Format f) {
    switch (f) {
        case Format::banner:
            return "banner";
        case Format::interstitial:
            return "interstitial";
        case Format::rewarded:
            return "rewarded";
    }
    return "?";
}

const char* to_string(AdPosition p) {
    switch (p) {
        case AdPosition::Top:
            return "top";
        case AdPosition::Bottom:
            return "bottom";
        case AdPosition::TopLeft:
            return "top-left";
        case AdPosition::TopRight:
            return "top-right";
        case AdPosition::BottomLeft:
            return "bottom-left";
        case AdPosition::BottomRight:
            return "bottom-right";
        case AdPosition::Center:
            return "center";
    }
    return "?";
}

const AdSize AdSize::Banner{320, 50, false, "BANNER"};
const AdSize AdSize::SmartBanner{-1, -2, true, "SMART_BANNER"};
const AdSize AdSize::MediumRectangle{300, 250, false, "MEDIUM_RECTANGLE"};
const AdSize AdSize::IABBanner{468, 60, false, "IAB_BANNER"};
const AdSize AdSize::Leaderboard{728, 90, false, "LEADERBOARD"};

struct AdState {
    Format format;
    std::string unit;
    void* sender = nullptr;
    AdSize size;
    AdPosition position = AdPosition::Bottom;

    AdEvent loaded, opening, started, closed, leaving;
    AdFailedEvent failed, failed_to_show;
    RewardEvent rewarded;

    AdRequest last_request;   // a banner's refresh asks again with it
    uint64_t generation = 0;  // a load or a destroy makes the answers in flight stale
    bool loading = false, is_loaded = false, visible = false, destroyed = false;
    bool counted = false;  // among the banners on screen (SdkState::shown_banners)
    bool click_planned = false;

    // A full-screen ad another SDK of the app put on this screen (Screen::show_hosted): no ad object of
    // ours, its listener instead.
    const char* layer = nullptr;
    HostedListener hosted;
};

namespace {

struct Session {
    std::shared_ptr<AdState> ad;
    uint64_t id = 0;
    double shown_at = 0, duration = 0, closable_at = 0;
    bool rewarded = false;
};

struct SdkState {
    std::string app_id;
    bool initialized = false;
    bool ios_pause = false;
    // The states of the banner views alive, in the order they were made; each view takes its own out when
    // it goes, so the overlay reads them every frame without taking a shared_ptr (two atomic updates).
    std::vector<AdState*> banners;
    std::optional<Session> fullscreen;
    uint64_t sessions = 0;
    std::size_t shown_banners = 0;  // so that an idle overlay needs no walk over the views
};
SdkState& sdk() {
    return engine::Context::current().get<SdkState>(engine::HotState::ads_sdk);
}

// The SDK and its network go on while the app is paused under one of its ads: they keep the run's clock.
double now() {
    return engine::Time::run_time();
}

// Keeps SdkState::shown_banners after any change of a banner's flags.
void recount(AdState& s) {
    bool on = s.format == Format::banner && s.visible && s.is_loaded && !s.destroyed;
    if (on == s.counted) return;
    s.counted = on;
    if (on)
        ++sdk().shown_banners;
    else
        --sdk().shown_banners;
}

std::atomic<uint64_t> raised_off_main{0};

// Every event goes through here: handlers take no locks, so an event raised on another thread is a fault,
// counted so that runs can show there was none. While a full-screen ad has the app paused the event waits,
// and the game hears it, in order, when it runs again.
template <class List, class Args>
void raise(const std::shared_ptr<AdState>& s, List AdState::*list, Args args) {
    if (!engine::MainThread::is_main_thread()) raised_off_main.fetch_add(1, std::memory_order_relaxed);
    engine::AppPause::deliver([w = std::weak_ptr<AdState>(s), list, args = std::move(args)] {
        auto s = w.lock();
        if (s && s->sender) ((*s).*list).send(s->sender, args);  // not for an ad object that is gone
    });
}

using Extra = std::vector<std::pair<const char*, nlohmann::ordered_json>>;

AdObserver& observer() {
    return engine::Context::current().get<AdObserver>();
}

// Whether an event needs its fields: the trace, or a report of the run, takes it.
bool tracing() {
    return engine::Trace::enabled() || observer();
}

void trace(const char* op, const AdState& s, const Extra& extra = {}) {
    if (observer()) {
        AdRecord r{op, s.format, s.unit, {}, s.layer, false, engine::Time::run_time()};
        for (const auto& [k, v] : extra) {
            if (std::string_view(k) == "error" && v.is_string()) r.error = v.get_ref<const std::string&>();
            if (std::string_view(k) == "joined") r.joined = v.is_boolean() && v.get<bool>();
        }
        observer()(r);
    }
    if (!engine::Trace::enabled()) return;
    nlohmann::ordered_json f;
    f["op"] = op;
    f["format"] = to_string(s.format);
    f["unit"] = s.unit;
    if (s.layer) f["layer"] = s.layer;
    for (const auto& [k, v] : extra) f[k] = v;
    engine::Trace::emit("ad", f);
}

void add_banner_fields(const AdState& s, Extra& extra) {
    extra.emplace_back("size", s.size.name);
    extra.emplace_back("position", to_string(s.position));
}

int32_t smart_height_dp() {
    float dp = static_cast<float>(engine::Screen::height()) / density;
    return dp <= 400 ? 32 : dp <= 720 ? 50 : 90;
}

void load(const std::shared_ptr<AdState>& s, const AdRequest& request) {
    if (s->destroyed) return;
    if (s->loading && s->format != Format::banner) {
        // A full-screen ad object that is loading already keeps that load: this request joins it, so the
        // first answer makes the ad ready, however often the app asks meanwhile. (A banner view's new load
        // replaces the old one, as a real view's does.)
        if (tracing()) trace("load", *s, {{"joined", true}});
        return;
    }
    s->last_request = request;
    uint64_t gen = ++s->generation;
    s->loading = true;
    // A banner view goes on showing the ad it has while it loads the next, as a real one refreshing does.
    if (s->format != Format::banner) s->is_loaded = false;
    s->click_planned = false;
    recount(*s);
    if (tracing()) {
        Extra extra;
        auto c = request.child_directed();
        extra.emplace_back("child_directed",
                           c ? nlohmann::ordered_json(*c) : nlohmann::ordered_json(nullptr));
        if (s->format == Format::banner) add_banner_fields(*s, extra);
        trace("load", *s, extra);
    }
    Simulation::request(s->unit, now(), [w = std::weak_ptr<AdState>(s), gen](const LoadAnswer& a) {
        auto s = w.lock();
        if (!s || s->destroyed || s->generation != gen) return;
        s->loading = false;
        if (a.filled) {
            s->is_loaded = true;
            recount(*s);
            trace("loaded", *s);
            raise(s, &AdState::loaded, EventArgs{});
        } else {
            s->is_loaded = false;
            recount(*s);
            trace("failed", *s, {{"error", a.error}});
            raise(s, &AdState::failed, AdFailedToLoadEventArgs{{}, a.error});
        }
        // A banner view refreshes itself, whether its last answer filled or failed.
        if (s->format != Format::banner || s->destroyed || s->generation != gen) return;
        double every = Simulation::behaviour(s->unit).refresh;
        if (every <= 0) return;
        engine::RunClock::post_at(now() + every, [w = std::weak_ptr<AdState>(s), gen] {
            auto s = w.lock();
            if (s && !s->destroyed && s->generation == gen) load(s, s->last_request);
        });
    });
}

// The viewer follows a banner: the SDK reports opening and leaving at once, and closed when the player is
// back.
void banner_click(const std::shared_ptr<AdState>& s) {
    if (s->destroyed || !s->is_loaded || !s->visible) return;
    trace("opening", *s);
    raise(s, &AdState::opening, EventArgs{});
    trace("leaving", *s);
    raise(s, &AdState::leaving, EventArgs{});
    engine::RunClock::post_at(now() + 0.5, [w = std::weak_ptr<AdState>(s)] {
        auto s = w.lock();
        if (!s || s->destroyed) return;
        trace("closed", *s);
        raise(s, &AdState::closed, EventArgs{});
    });
}

// A point of the screen inside the banner's strip, at its top or bottom edge.
engine::Vec2 banner_point(const AdState& s) {
    const bool top = s.position == AdPosition::Top || s.position == AdPosition::TopLeft ||
                     s.position == AdPosition::TopRight;
    const auto w = static_cast<float>(engine::Screen::width()),
               h = static_cast<float>(engine::Screen::height());
    return {w / 2, top ? 1.0f : h - 1.0f};
}

void plan_banner_click(const std::shared_ptr<AdState>& s) {
    if (s->click_planned || !s->visible || !s->is_loaded || !Simulation::auto_viewer()) return;
    if (!Simulation::behaviour(s->unit).click) return;
    s->click_planned = true;
    engine::RunClock::post_at(now() + 1.0, [w = std::weak_ptr<AdState>(s), gen = s->generation] {
        auto s = w.lock();
        if (!s || s->generation != gen) return;
        // The viewer presses where the banner shows; what covers it (a full-screen ad, a dialog) takes the
        // press instead. The next show of the banner plans another click.
        if (engine::InputLayers::covered(engine::InputLayer::banner, banner_point(*s))) {
            s->click_planned = false;
            return;
        }
        banner_click(s);
    });
}

std::optional<Session>& session() {
    return sdk().fullscreen;
}

// A full-screen ad is an activity of its own: the app is paused from its show to its close.
void end_session() {
    if (!session()) return;
    session().reset();
    engine::AppPause::resume();
}

template <class F>
void at_session(double t, uint64_t id, F f) {
    engine::RunClock::post_at(t, [id, f] {
        auto& ss = session();
        if (ss && ss->id == id) f(*ss);
    });
}

void grant_reward(Session& ss) {
    if (ss.rewarded) return;
    ss.rewarded = true;
    Reward r;
    trace("rewarded", *ss.ad, {{"type", r.type}, {"amount", r.amount}});
    auto ad = ss.ad;
    raise(ad, &AdState::rewarded, r);
}

bool show_fullscreen(const std::shared_ptr<AdState>& s) {
    if (s->destroyed || !s->is_loaded) return false;
    if (session()) {
        if (s->layer) return false;  // the other SDK hears it from the result
        // One full-screen ad at a time; the caller hears it, as from a real SDK, rather than nothing.
        trace("failed_to_show", *s, {{"error", already_showing}});
        raise(s, &AdState::failed_to_show, AdFailedToLoadEventArgs{{}, already_showing});
        return false;
    }
    s->is_loaded = false;
    UnitBehaviour b = Simulation::behaviour(s->unit);
    double t = now();
    uint64_t id = ++sdk().sessions;
    const bool video = s->format == Format::rewarded;
    const double skip = video ? std::min(b.skip_after, b.duration) : 0.0;
    session() = Session{s, id, t, video ? b.duration : 0.0, t + skip, false};
    trace("show", *s);
    engine::AppPause::pause(to_string(s->format));
    at_session(t, id, [](Session& ss) {
        trace("opening", *ss.ad);
        auto ad = ss.ad;
        raise(ad, &AdState::opening, EventArgs{});
        if (ad->format == Format::rewarded) raise(ad, &AdState::started, EventArgs{});
    });
    const bool auto_viewer = Simulation::auto_viewer();
    // A viewer who gives up closes the video as soon as its close button appears, before it ends: no
    // reward, even when the button comes only at the end (or the video is 0 s long).
    const bool gives_up = auto_viewer && video && !b.rewarded_complete;
    if (video && !gives_up) at_session(t + b.duration, id, grant_reward);
    if (!auto_viewer) return true;
    if (b.click) at_session(t + 0.5, id, [](Session&) { Screen::click_fullscreen(); });
    double close_at = !video ? b.show_time : gives_up ? skip : b.duration + 0.5;
    at_session(t + close_at, id, [](Session&) { Screen::close_fullscreen(); });
    return true;
}

}  // namespace

// ---- MobileAds ------------------------------------------------------------------------------------------

void MobileAds::initialize(const std::string& app_id) {
    sdk().app_id = app_id;
    sdk().initialized = true;
    if (engine::Trace::enabled()) engine::Trace::emit("ad", {{"op", "init"}, {"unit", app_id}});
}
bool MobileAds::initialized() {
    return sdk().initialized;
}
const std::string& MobileAds::app_id() {
    return sdk().app_id;
}
void MobileAds::set_ios_app_pause_on_background(bool pause) {
    sdk().ios_pause = pause;
}
bool MobileAds::ios_app_pause_on_background() {
    return sdk().ios_pause;
}
uint64_t MobileAds::events_off_main_thread() {
    return raised_off_main.load();
}

void MobileAds::reset() {
    raised_off_main = 0;
    sdk().app_id.clear();
    sdk().initialized = false;
    sdk().ios_pause = false;
}

// ---- BannerView -----------------------------------------------------------------------------------------

namespace {
std::shared_ptr<AdState> make_state(Format f, std::string unit) {
    auto s = std::make_shared<AdState>();
    s->format = f;
    s->unit = std::move(unit);
    return s;
}
}  // namespace

BannerView::BannerView(std::string ad_unit_id, AdSize size, AdPosition position)
    : state_(make_state(Format::banner, std::move(ad_unit_id))),
      on_ad_loaded(state_->loaded),
      on_ad_failed_to_load(state_->failed),
      on_ad_opening(state_->opening),
      on_ad_closed(state_->closed),
      on_ad_leaving_application(state_->leaving),
      size_(size),
      position_(position) {
    state_->sender = this;
    state_->size = size;
    state_->position = position;
    sdk().banners.push_back(state_.get());
}

// Going out of scope releases the view without an explicit destroy(): nothing is traced.
BannerView::~BannerView() {
    std::erase(sdk().banners, state_.get());
    state_->destroyed = true;
    state_->visible = false;
    recount(*state_);
    ++state_->generation;
    state_->sender = nullptr;
}

void BannerView::load_ad(const AdRequest& request) {
    load(state_, request);
}

void BannerView::show() {
    if (state_->destroyed) return;
    state_->visible = true;
    recount(*state_);
    if (tracing()) {
        Extra extra;
        add_banner_fields(*state_, extra);
        trace("show", *state_, extra);
    }
    plan_banner_click(state_);
}

void BannerView::hide() {
    if (state_->destroyed) return;
    state_->visible = false;
    recount(*state_);
    trace("hide", *state_);
}

void BannerView::destroy() {
    if (state_->destroyed) return;
    state_->destroyed = true;
    state_->visible = false;
    recount(*state_);
    ++state_->generation;
    trace("destroy", *state_);
}

float BannerView::get_height_in_pixels() const {
    int32_t dp = size_.smart ? smart_height_dp() : size_.height;
    return static_cast<float>(dp) * density;
}

float BannerView::get_width_in_pixels() const {
    return size_.smart ? static_cast<float>(engine::Screen::width())
                       : static_cast<float>(size_.width) * density;
}

const std::string& BannerView::ad_unit_id() const {
    return state_->unit;
}
bool BannerView::is_loaded() const {
    return state_->is_loaded;
}
bool BannerView::is_visible() const {
    return state_->visible;
}
bool BannerView::is_destroyed() const {
    return state_->destroyed;
}
void BannerView::click() {
    banner_click(state_);
}

// ---- InterstitialAd -------------------------------------------------------------------------------------

InterstitialAd::InterstitialAd(std::string ad_unit_id)
    : state_(make_state(Format::interstitial, std::move(ad_unit_id))),
      on_ad_loaded(state_->loaded),
      on_ad_failed_to_load(state_->failed),
      on_ad_failed_to_show(state_->failed_to_show),
      on_ad_opening(state_->opening),
      on_ad_closed(state_->closed),
      on_ad_leaving_application(state_->leaving) {
    state_->sender = this;
}

InterstitialAd::~InterstitialAd() {
    state_->destroyed = true;
    ++state_->generation;
    if (session() && session()->ad == state_) end_session();
    state_->sender = nullptr;
}

void InterstitialAd::load_ad(const AdRequest& request) {
    load(state_, request);
}
bool InterstitialAd::is_loaded() const {
    return state_->is_loaded && !state_->destroyed;
}
void InterstitialAd::show() {
    show_fullscreen(state_);
}
bool InterstitialAd::is_showing() const {
    return session() && session()->ad == state_;
}

void InterstitialAd::destroy() {
    if (state_->destroyed) return;
    state_->destroyed = true;
    ++state_->generation;
    trace("destroy", *state_);
    // An ad destroyed while on screen leaves the screen without a closed event.
    if (session() && session()->ad == state_) end_session();
}

const std::string& InterstitialAd::ad_unit_id() const {
    return state_->unit;
}

// ---- RewardBasedVideoAd ---------------------------------------------------------------------------------

RewardBasedVideoAd::RewardBasedVideoAd()
    : state_(make_state(Format::rewarded, "")),
      on_ad_loaded(state_->loaded),
      on_ad_failed_to_load(state_->failed),
      on_ad_failed_to_show(state_->failed_to_show),
      on_ad_opening(state_->opening),
      on_ad_started(state_->started),
      on_ad_rewarded(state_->rewarded),
      on_ad_closed(state_->closed),
      on_ad_leaving_application(state_->leaving) {
    state_->sender = this;
}

RewardBasedVideoAd& RewardBasedVideoAd::instance() {
    return engine::Context::current().get<RewardBasedVideoAd>();
}

void RewardBasedVideoAd::load_ad(const AdRequest& request, const std::string& ad_unit_id) {
    state_->unit = ad_unit_id;
    load(state_, request);
}

bool RewardBasedVideoAd::is_loaded() const {
    return state_->is_loaded;
}
bool RewardBasedVideoAd::is_loading() const {
    return state_->loading;
}
void RewardBasedVideoAd::show() {
    show_fullscreen(state_);
}
bool RewardBasedVideoAd::is_showing() const {
    return session() && session()->ad == state_;
}
const std::string& RewardBasedVideoAd::ad_unit_id() const {
    return state_->unit;
}

void RewardBasedVideoAd::reset() {
    ++state_->generation;
    state_->loading = state_->is_loaded = false;
    state_->unit.clear();
    // The lists cannot be reassigned (handlers hold on to them); empty them one handler at a time.
    auto clear = [](auto& list) {
        auto handlers = list.handlers();
        for (std::size_t i = handlers->size(); i > 1; --i) list.unsubscribe((*handlers)[i - 1]);
    };
    clear(state_->loaded);
    clear(state_->failed);
    clear(state_->failed_to_show);
    clear(state_->opening);
    clear(state_->started);
    clear(state_->rewarded);
    clear(state_->closed);
    clear(state_->leaving);
}

// ---- Screen ---------------------------------------------------------------------------------------------

void MobileAds::set_observer(AdObserver o) {
    observer() = std::move(o);
}

std::size_t Screen::banners_on_screen() {
    return sdk().shown_banners;
}

bool Screen::idle() {
    return sdk().shown_banners == 0 && !session();
}

std::size_t Screen::banner_count() {
    return sdk().banners.size();
}

std::optional<ShownBanner> Screen::banner(std::size_t i) {
    auto& list = sdk().banners;
    if (i >= list.size()) return std::nullopt;
    const AdState* s = list[i];
    if (s->destroyed || !s->visible || !s->is_loaded || !s->sender) return std::nullopt;
    auto* view = static_cast<BannerView*>(s->sender);
    return ShownBanner{
        s->unit, s->size, s->position, view->get_width_in_pixels(), view->get_height_in_pixels(), view};
}

std::optional<ShownFullScreen> Screen::fullscreen() {
    auto& ss = session();
    if (!ss) return std::nullopt;
    return ShownFullScreen{ss->ad->format, ss->ad->unit,    ss->shown_at,
                           ss->duration,   ss->closable_at, ss->rewarded};
}

bool Screen::close_fullscreen() {
    auto& ss = session();
    if (!ss) return false;
    auto ad = ss->ad;
    const bool rewarded = ss->rewarded;
    trace("closed", *ad);
    end_session();
    raise(ad, &AdState::closed, EventArgs{});
    if (ad->hosted.closed) ad->hosted.closed(rewarded);
    return true;
}

bool Screen::fullscreen_closable() {
    auto& ss = session();
    // The sum of frame times may fall a hair short of the moment written as a number of seconds.
    return ss && now() + 1e-6 >= ss->closable_at;
}

void Screen::click_fullscreen() {
    auto& ss = session();
    if (!ss) return;
    auto ad = ss->ad;
    trace("leaving", *ad);
    raise(ad, &AdState::leaving, EventArgs{});
    if (ad->hosted.clicked) ad->hosted.clicked();
}

bool Screen::show_hosted(Format format, std::string unit, const char* layer, HostedListener listener) {
    if (format == Format::banner) return false;
    auto s = make_state(format, std::move(unit));
    s->layer = layer;
    s->hosted = std::move(listener);
    s->is_loaded = true;
    return show_fullscreen(s);
}

void Screen::reset() {
    end_session();
    for (AdState* s : sdk().banners) s->counted = false;
    sdk().shown_banners = 0;
    sdk().banners.clear();
    sdk().sessions = 0;
}

}  // namespace sdk::mobile_ads
