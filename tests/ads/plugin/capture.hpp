// SPDX-License-Identifier: MIT
// Log and trace capture for the plugin tests.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/trace.hpp"

namespace plugin_test {

// Adds itself to the engine's sinks on construction and takes itself out on destruction, so it
// records what is logged during its own lifetime. The engine holds a bare pointer to it, hence the
// removal in the destructor. Console output is turned off and stays off afterwards.
class LogCapture : public engine::LogSink {
  public:
    LogCapture() {
        engine::Log::set_console(false);
        engine::Log::add_sink(this);
    }
    ~LogCapture() override { engine::Log::remove_sink(this); }
    void write(engine::LogLevel level, std::string_view text) override {
        lines.emplace_back(level, std::string(text));
    }

    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (auto& [l, t] : lines) out.push_back(t);
        return out;
    }
    bool has(engine::LogLevel level, const std::string& text) const {
        for (auto& [l, t] : lines)
            if (l == level && t == text) return true;
        return false;
    }
    void clear() { lines.clear(); }

    std::vector<std::pair<engine::LogLevel, std::string>> lines;
};

// Installs itself as the trace sink. The destructor sets the sink to null instead of putting back
// an earlier one, so two of these must not overlap.
class TraceCapture : public engine::TraceSink {
  public:
    TraceCapture() { engine::Trace::set_sink(this); }
    ~TraceCapture() override { engine::Trace::set_sink(nullptr); }
    void write_line(std::string_view json_line) override {
        // A line that is not valid JSON throws here, at the moment it is written.
        events.push_back(nlohmann::json::parse(json_line));
    }

    // The `java` events, in order.
    std::vector<nlohmann::json> java() const {
        std::vector<nlohmann::json> out;
        // An event without a "kind" reads as an empty string and is skipped.
        for (auto& e : events)
            if (e.value("kind", "") == "java") out.push_back(e);
        return out;
    }
    void clear() { events.clear(); }

    std::vector<nlohmann::json> events;
};

}  // namespace plugin_test
