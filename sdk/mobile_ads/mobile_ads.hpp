// SPDX-License-Identifier: MIT
// The mobile ads SDK: start with the application identifier, banner views, interstitial ads, the one shared
// rewarded-video object, and ad requests with the child-directed tag. Ads come from a simulated network
// (sdk/mobile_ads/simulation.hpp) that answers on worker threads; every event is queued to the frame loop
// and raised on the main thread, so handlers need no locks. Every ad operation and event is traced as `ad`.
//
// Ad objects are main-thread objects. An answer for an ad that was destroyed or loaded again meanwhile is
// dropped, as a real SDK cancels the old request.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/context.hpp"
#include "engine/core/event_list.hpp"

namespace sdk::mobile_ads {

enum class Format : uint8_t { banner, interstitial, rewarded };
const char* to_string(Format f);

// ---- Requests, sizes, positions -------------------------------------------------------------------------

class AdRequest {
  public:
    class Builder {
      public:
        Builder& tag_for_child_directed_treatment(bool on) {
            child_directed_ = on;
            return *this;
        }
        AdRequest build() const { return AdRequest(child_directed_); }

      private:
        std::optional<bool> child_directed_;
    };
    AdRequest() = default;
    std::optional<bool> child_directed() const { return child_directed_; }

  private:
    explicit AdRequest(std::optional<bool> c) : child_directed_(c) {}
    std::optional<bool> child_directed_;
};

// Sizes in density-independent pixels; the smart banner spans the screen width and takes its height from
// the screen height (32, 50 or 90 dp).
struct AdSize {
    int32_t width = 320, height = 50;
    bool smart = false;
    const char* name = "BANNER";

    static const AdSize Banner;           // 320 x 50
    static const AdSize SmartBanner;      // full width x 32 / 50 / 90
    static const AdSize MediumRectangle;  // 300 x 250
    static const AdSize IABBanner;        // 468 x 60
    static const AdSize Leaderboard;      // 728 x 90
    friend bool operator==(const AdSize& a, const AdSize& b) {
        return a.width == b.width && a.height == b.height && a.smart == b.smart;
    }
};

enum class AdPosition : int32_t { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
const char* to_string(AdPosition p);

// Pixels a density-independent pixel on the simulated device.
inline constexpr float density = 2.0f;

// ---- Events ---------------------------------------------------------------------------------------------

struct EventArgs {};
struct AdFailedToLoadEventArgs : EventArgs {
    std::string message;  // "No Fill", "Network Error", "Invalid Request", "Internal Error", ...
};
struct Reward : EventArgs {
    std::string type = "coins";
    double amount = 1;
};

// Handlers get the sender (the ad object) and the event data.
using AdEvent = engine::EventList<void*, const EventArgs&>;
using AdFailedEvent = engine::EventList<void*, const AdFailedToLoadEventArgs&>;
using RewardEvent = engine::EventList<void*, const Reward&>;

// One ad event as the trace shows it (`ad` lines but init), for a report of the run. Views valid during the
// call only.
struct AdRecord {
    std::string_view op;  // load, loaded, failed, show, failed_to_show, hide, destroy, opening, ...
    Format format;
    std::string_view unit;
    std::string_view error;  // failed, failed_to_show
    const char* layer;       // another SDK's ad on this screen ("plugin"), else nullptr
    bool joined;             // a load that joined the one in flight
    double run_time;         // engine::Time::run_time of the event
};
using AdObserver = std::function<void(const AdRecord&)>;

// ---- Start-up -------------------------------------------------------------------------------------------

class MobileAds {
  public:
    static void initialize(const std::string& app_id);
    static bool initialized();
    static const std::string& app_id();
    // iOS: pause the app while a full-screen ad is shown in the background.
    static void set_ios_app_pause_on_background(bool pause);
    static bool ios_app_pause_on_background();
    // Events raised on a thread other than the main thread since the last reset (there should be none).
    static uint64_t events_off_main_thread();
    // Every ad event is also handed to this observer (one at a time; empty: none), on the main thread.
    static void set_observer(AdObserver o);
    static void reset();  // tests
};

struct AdState;  // shared with the answers in flight

// ---- Banner ---------------------------------------------------------------------------------------------

class BannerView {
    std::shared_ptr<AdState> state_;  // first: the event references below bind into it

  public:
    BannerView(std::string ad_unit_id, AdSize size, AdPosition position);
    ~BannerView();  // destroys the view
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    void load_ad(const AdRequest& request);
    // A view is not drawn before show(); a loaded view that is shown appears at its position.
    void show();
    void hide();
    void destroy();
    float get_height_in_pixels() const;
    float get_width_in_pixels() const;

    const std::string& ad_unit_id() const;
    AdSize size() const { return size_; }
    AdPosition position() const { return position_; }
    bool is_loaded() const;
    bool is_visible() const;
    bool is_destroyed() const;

    // The player clicks the banner (the overlay): opening, leaving the application, and closed on return.
    void click();

    AdEvent& on_ad_loaded;
    AdFailedEvent& on_ad_failed_to_load;
    AdEvent& on_ad_opening;
    AdEvent& on_ad_closed;
    AdEvent& on_ad_leaving_application;

  private:
    AdSize size_;
    AdPosition position_;
};

// ---- Interstitial ---------------------------------------------------------------------------------------

class InterstitialAd {
    std::shared_ptr<AdState> state_;  // first: the event references below bind into it

  public:
    explicit InterstitialAd(std::string ad_unit_id);
    ~InterstitialAd();
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    void load_ad(const AdRequest& request);
    bool is_loaded() const;
    // Shows the loaded ad full screen; without a loaded ad nothing happens. While another full-screen ad is
    // up the show is refused with on_ad_failed_to_show.
    void show();
    bool is_showing() const;
    void destroy();
    const std::string& ad_unit_id() const;

    AdEvent& on_ad_loaded;
    AdFailedEvent& on_ad_failed_to_load;
    AdFailedEvent& on_ad_failed_to_show;
    AdEvent& on_ad_opening;
    AdEvent& on_ad_closed;
    AdEvent& on_ad_leaving_application;
};

// ---- Rewarded video: one shared object per process ------------------------------------------------------

class RewardBasedVideoAd {
    std::shared_ptr<AdState> state_;  // first: the event references below bind into it

  public:
    static RewardBasedVideoAd& instance();

    void load_ad(const AdRequest& request, const std::string& ad_unit_id);
    bool is_loaded() const;
    bool is_loading() const;
    // As InterstitialAd::show: refused with on_ad_failed_to_show while another full-screen ad is up.
    void show();
    bool is_showing() const;
    const std::string& ad_unit_id() const;

    AdEvent& on_ad_loaded;
    AdFailedEvent& on_ad_failed_to_load;
    AdFailedEvent& on_ad_failed_to_show;
    AdEvent& on_ad_opening;
    AdEvent& on_ad_started;
    RewardEvent& on_ad_rewarded;
    AdEvent& on_ad_closed;
    AdEvent& on_ad_leaving_application;

    void reset();  // tests: forget the loaded video and every handler

  private:
    friend class engine::Context;  // one a context, made there
    RewardBasedVideoAd();
};

// ---- What is on screen (for the overlay that draws it) --------------------------------------------------

// The text of on_ad_failed_to_show when another full-screen ad is on screen.
inline constexpr const char* already_showing = "Ad already showing";

// Views into the SDK's own state: valid until the next SDK call.
struct ShownBanner {
    std::string_view unit;
    AdSize size;
    AdPosition position;
    float width_px = 0, height_px = 0;
    BannerView* view = nullptr;
};

struct ShownFullScreen {
    Format format = Format::interstitial;
    std::string_view unit;
    double shown_at = 0;     // run time (engine::Time::run_time), which goes on while the app is paused
    double duration = 0;     // rewarded: length of the video; interstitial: 0
    double closable_at = 0;  // run time from which the close button (and Back) may close it
    bool rewarded = false;   // the reward has been granted
};

// What another ad SDK of the app hears about its full-screen ad on this screen (Screen::show_hosted), on the
// main thread, on the run's clock.
struct HostedListener {
    std::function<void()> clicked;              // the viewer followed the ad
    std::function<void(bool rewarded)> closed;  // it left the screen; rewarded: a video watched to its end
};

class Screen {
  public:
    // Visible loaded banner views, in the order they were made (no allocation: the overlay calls it a frame).
    template <class F>
    static void each_banner(F&& f) {
        for (std::size_t i = 0, n = banner_count(); i < n; ++i)
            if (auto b = banner(i)) f(*b);
    }
    // Nothing of the SDK's on screen: no banner shown, no full-screen ad (a flag and a count, every frame).
    static bool idle();
    // How many banners are on screen now (shown and loaded).
    static std::size_t banners_on_screen();
    static std::size_t banner_count();
    static std::optional<ShownBanner> banner(std::size_t i);
    static std::optional<ShownFullScreen> fullscreen();
    // The full-screen ad is closed (its close button, Back, the script), or followed (a click on the ad).
    // Whether it may be closed yet is the caller's test (closable_at); returns whether an ad was closed.
    static bool close_fullscreen();
    // Whether the ad on screen may be closed by the player now: its close button is there.
    static bool fullscreen_closable();
    static void click_fullscreen();
    // A full-screen ad of another SDK in the app (the multi-network plugin's) takes this same screen: one
    // full-screen ad at a time whichever SDK asks, it pauses the app, the overlay draws it, and the player
    // or the simulated viewer closes it as any other, with the unit's simulated timing. Traced as `ad` with
    // `layer`. Returns false, showing nothing, while another full-screen ad is up.
    static bool show_hosted(Format format, std::string unit, const char* layer, HostedListener listener);
    static void reset();  // tests: nothing on screen, every ad object forgotten
};

}  // namespace sdk::mobile_ads
