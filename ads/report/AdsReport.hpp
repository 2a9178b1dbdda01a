// SPDX-License-Identifier: MIT
// The ad layer's figures over a run (--ads-report FILE): per format and ad unit, with the price tiers the ad
// manager gives that unit, the loads asked of the network, the asks that joined a load in flight, fills,
// fill rate, failures by error, shows, refused shows, clicks and rewards, and how long no banner was on
// screen; the multi-network plugin's full-screen ads on their own. Counted from the same events the trace
// shows (sdk::mobile_ads::AdRecord), so a report and the trace of its run agree. Written as JSON at the end
// of the run; with --autoplay the figures summed per format also go to standard output, one line each.
#pragma once
#include <array>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "sdk/mobile_ads/mobile_ads.hpp"

namespace engine {
struct Extensions;
}

namespace ads {

// The ad unit identifiers of each tier (0 low, 1 medium, 2 high), as the ad manager uses them.
struct TierUnits {
    std::array<std::string, 3> banner, interstitial;
    std::string rewarded;
};

class AdsReport {
  public:
    explicit AdsReport(double start_run_time) : last_change_(start_run_time), start_(start_run_time) {}

    struct Counts {
        uint64_t loads = 0, joined = 0, fills = 0, shows = 0, refused = 0, clicks = 0, rewards = 0;
        std::map<std::string, uint64_t> failures;
        std::string last_error;
    };
    struct Event {
        double run_time;
        sdk::mobile_ads::Format format;
        std::string op, unit, error;
        bool plugin;
    };
    static constexpr std::size_t kept_events = 20;

    void add(const sdk::mobile_ads::AdRecord& r, std::size_t banners_on_screen);
    // The figures of one unit so far (nullptr: nothing seen), and the last events, oldest first.
    const Counts* counts(sdk::mobile_ads::Format f, const std::string& unit) const;
    std::vector<Event> last_events() const;
    double seconds_without_banner(double now) const;
    nlohmann::ordered_json to_json(double end_run_time, const TierUnits& tiers) const;
    // "ads banner loads=3 fills=1 ..." a line per format, from a report made by to_json.
    static std::vector<std::string> summary(const nlohmann::ordered_json& report);

  private:
    using Key = std::pair<int, std::string>;  // format, unit
    std::map<Key, Counts> units_, plugin_;
    std::vector<Key> order_;     // units in the order they were first seen
    std::vector<Event> events_;  // a ring of kept_events
    std::size_t next_event_ = 0;
    bool banner_on_ = false;
    double last_change_, start_, without_banner_ = 0;
};

// The report of the run, from its first frame (the ad inspector shows it); written at its end with
// --ads-report.
void install_ads_report(engine::Extensions& ext);
const AdsReport* run_report();
// A report from now on, without a file (tests; the run starts its own); and none.
void begin_run_report();
void end_run_report();

}  // namespace ads
