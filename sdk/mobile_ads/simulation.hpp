// SPDX-License-Identifier: MIT
// The simulated ad network behind the mobile ads SDK. What it answers per ad unit comes from a JSON file
// (--ads-sim):
//
//   {"units": {"<ad unit id or *>": {"fill": true, "fail": "Network Error", "latency": 1.0,
//                                    "answers": ["No Fill", "fill", "Network Error"],
//                                    "rewarded": "complete" | "close", "click": false,
//                                    "show_time": 2.0, "duration": 5.0, "skip_after": 5.0,
//                                    "refresh": 0}}}
//
// `fail` set: every load of that unit fails with that text after `latency` seconds of the run's clock.
// `fill` false without `fail`: "No Fill". `answers`: the answer to each load in turn ("fill" or a failure
// text), the last one repeating; it replaces `fill` and `fail`. `*` applies to every unit not listed (each
// unit keeps its own place in the sequence). An empty ad unit identifier always fails with "Invalid Request",
// as a real network rejects it. `show_time`: how long an interstitial stays up before the simulated viewer
// closes it; `refresh`: a banner view loads again on its own that many seconds after each answer, as a real
// one refreshes (0, the default: never); `duration`: the length of a rewarded video; `skip_after`: when its
// close button appears (default 5 s, at most the duration); `rewarded`: whether the viewer watches it to the
// end or closes it as soon as it may, without the reward; `click`: the viewer follows the ad. Without a file:
// every non-empty unit fills after 1 s.
//
// Loads are answered on worker threads; each answer is queued to the frame loop with engine::RunClock at
// the run time of the request plus the latency, so the network goes on while the app is paused under a
// full-screen ad. settle() (called once per frame before the scene update) waits until every answer in
// flight has been queued, and answers are queued in the order of their requests, so a headless run is the
// same every time.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace sdk::mobile_ads {

struct UnitBehaviour {
    bool fill = true;
    std::optional<std::string> fail;
    double latency = 1.0;
    bool rewarded_complete = true;  // "rewarded": "complete" (or "close")
    bool click = false;
    double show_time = 2.0;
    double duration = 5.0;
    double skip_after = 5.0;
    double refresh = 0;  // a banner view loads again by itself this long after each answer; 0: never
    // Scripted answers: "fill" or a failure text per load; the last repeats. Empty: `fill` / `fail` decide.
    std::vector<std::string> answers;
};

// The outcome of one load, decided on a worker thread.
struct LoadAnswer {
    bool filled = false;
    std::string error;  // when not filled
    double latency = 0;
};

class Simulation {
  public:
    // Throws std::runtime_error naming the file and the key when the file cannot be used (a wrong type, a
    // negative time, a number too large for its type, an unknown key, a key given twice); what it quotes
    // from the file is printable.
    static void load_file(const std::filesystem::path& file);
    static void configure(const nlohmann::json& doc);  // the same, from a document
    // The file as a document, for every part of the run that reads its own keys from it; throws as above
    // when it is not JSON.
    static nlohmann::json read_file(const std::filesystem::path& file);

  private:
    static void configure_checked(const nlohmann::json& doc);

  public:
    static void reset();  // the default network, no viewer

    static UnitBehaviour behaviour(const std::string& unit);
    // What load number `nth` (from 0) of a unit with behaviour `b` gets: its scripted answer when it has
    // any (the last repeats), else its failure, else "No Fill" when it does not fill. Other SDKs that
    // keep their own place in the answers ask this too.
    static LoadAnswer answer(const UnitBehaviour& b, uint64_t nth);

    // The simulated viewer of full-screen ads closes them by itself (headless runs). Off: the overlay's
    // close button, or Screen::close_fullscreen(), does it.
    static void set_auto_viewer(bool on);
    static bool auto_viewer();

    // Worker threads that answer loads (default 2); a tiny random delay on the workers (tests of threading).
    static void set_workers(int n);
    static void set_worker_jitter_us(int max_us);

    // Sends one request to the network: `answer` runs on the main thread at game time `now + latency`.
    static void request(const std::string& unit, double now, std::function<void(const LoadAnswer&)> answer);
    // Waits until every request made so far has been queued to the frame loop.
    static void settle();
    static uint64_t requests_made();
    static void shutdown();  // stops the workers (end of run)
};

}  // namespace sdk::mobile_ads
