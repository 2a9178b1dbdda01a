// SPDX-License-Identifier: MIT
// What the stand-in SDK tests share: a current scene stepped by hand, the trace and the log captured, and
// every stand-in put back to its start state.
#pragma once
#include <gtest/gtest.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/app_pause.hpp"
#include "engine/core/log.hpp"
#include "engine/core/main_thread.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/trace.hpp"
#include "sdk/analytics/analytics.hpp"
#include "sdk/java/support_library.hpp"
#include "sdk/mobile_ads/mobile_ads.hpp"
#include "sdk/mobile_ads/simulation.hpp"
#include "tests/support/fresh_context.hpp"

namespace sdk_test {

struct TraceLines : engine::TraceSink {
    std::mutex mutex;
    std::vector<nlohmann::json> events;
    void write_line(std::string_view line) override {
        std::lock_guard lock(mutex);
        events.push_back(nlohmann::json::parse(line));
    }
    std::vector<nlohmann::json> of_kind(std::string_view kind) {
        std::lock_guard lock(mutex);
        std::vector<nlohmann::json> out;
        for (auto& e : events)
            if (e.value("kind", "") == kind) out.push_back(e);
        return out;
    }
    // The `op` of every event of a kind, in order ("load banner", "loaded interstitial", ...).
    std::vector<std::string> ops(std::string_view kind) {
        std::vector<std::string> out;
        for (auto& e : of_kind(kind))
            out.push_back(e.value("op", "") + " " + e.value("format", e.value("class", "")));
        return out;
    }
};

struct LogLines : engine::LogSink {
    std::mutex mutex;
    std::vector<std::pair<engine::LogLevel, std::string>> lines;
    void write(engine::LogLevel level, std::string_view text) override {
        std::lock_guard lock(mutex);
        lines.emplace_back(level, std::string(text));
    }
    bool has(engine::LogLevel level, std::string_view text) {
        std::lock_guard lock(mutex);
        for (auto& [l, t] : lines)
            if (l == level && t == text) return true;
        return false;
    }
    bool contains(std::string_view part) {
        std::lock_guard lock(mutex);
        for (auto& [l, t] : lines)
            if (t.find(part) != std::string::npos) return true;
        return false;
    }
};

// Each test in a context of its own, so every stand-in starts afresh, and steps a bare scene.
class SdkFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // A test may start over with TearDown(); SetUp(): what it made goes while the services it used are
        // still there.
        scene.destroy_all();
        context.restart();
        // The Java classes are the process's: the stand-ins' own, defined again.
        sdk::java::Classes::clear();
        sdk::java::register_support_library();
        scene.make_current();
        engine::MainThread::claim_current_thread();
        engine::Trace::set_sink(&trace);
        engine::Log::add_sink(&log);
        engine::Log::set_console(false);
    }
    void TearDown() override {
        sdk::mobile_ads::Simulation::settle();
        engine::Trace::set_sink(nullptr);
        engine::Log::remove_sink(&log);
    }

    // One frame: the network's answers are queued first, as the frame loop does.
    void frame(float dt = 1.0f / 60) {
        sdk::mobile_ads::Simulation::settle();
        scene.update(dt);
    }
    // Frames until run time has advanced by `s` seconds (game time too, unless a full-screen ad pauses it).
    void run(double s, float dt = 1.0f / 60) {
        double end = scene.clock().run_time + s;
        while (scene.clock().run_time + 1e-9 < end) frame(dt);
    }
    double now() const { return scene.clock().time; }

    test_support::FreshContext context;  // first: what follows lives in it
    TraceLines trace;
    LogLines log;
    engine::Scene scene;
};

}  // namespace sdk_test
