// SPDX-License-Identifier: MIT
// Shared helpers for the engine tests: a log sink that keeps lines, a trace sink that keeps parsed events.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/trace.hpp"

namespace engine::testing {

// Keeps log and trace lines in memory for a test to query: building a capture hooks it into Log or
// Trace and destroying it unhooks it, so its scope bounds what is recorded.
struct LogCapture : LogSink {
    std::vector<std::pair<LogLevel, std::string>> lines;
    LogCapture() {
        Log::set_console(false);
        Log::add_sink(this);
    }
    ~LogCapture() override {
        Log::remove_sink(this);
        Log::set_console(true);
    }
    void write(LogLevel level, std::string_view text) override {
        lines.emplace_back(level, std::string(text));
    }
    bool contains(LogLevel level, std::string_view part) const {
        // The level must be equal, not merely as severe; an empty `part` matches any line of that
        // level.
        for (auto& [l, t] : lines)
            if (l == level && t.find(part) != std::string::npos) return true;
        return false;
    }
};

struct TraceCapture : TraceSink {
    std::vector<std::string> raw;
    TraceCapture() { Trace::set_sink(this); }
    // Leaves no sink set, rather than putting back an earlier one.
    ~TraceCapture() override { Trace::set_sink(nullptr); }
    void write_line(std::string_view line) override { raw.emplace_back(line); }
    std::vector<nlohmann::ordered_json> of_kind(std::string_view kind) const {
        std::vector<nlohmann::ordered_json> out;
        for (auto& l : raw) {
            auto j = nlohmann::ordered_json::parse(l);
            // An object without "kind" gains a null here, which equals no string, so it is
            // skipped.
            if (j["kind"] == kind) out.push_back(j);
        }
        return out;
    }
};

}  // namespace engine::testing
