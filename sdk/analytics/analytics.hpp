// SPDX-License-Identifier: MIT
// The analytics client: log an event with no parameter, one, or a list. Values are a text, a 32-bit or
// 64-bit integer or a double, kept exactly as given. Each event is appended to a durable local log (one JSON
// line a event, flushed to disk before log_event returns, or when its Batch ends) and written to the trace as
// `analytics`. A log that ends in half a line is cut back to its last whole line when it is opened.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sdk::analytics {

// The service's predefined event and parameter names.
namespace event {
inline constexpr const char* login = "login";
inline constexpr const char* post_score = "post_score";
inline constexpr const char* join_group = "join_group";
inline constexpr const char* level_up = "level_up";
}  // namespace event
namespace param {
inline constexpr const char* score = "score";
inline constexpr const char* group_id = "group_id";
inline constexpr const char* level = "level";
inline constexpr const char* character = "character";
}  // namespace param

using ParamValue = std::variant<std::string, int32_t, int64_t, double>;

struct Parameter {
    std::string name;
    ParamValue value;

    Parameter(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
    Parameter(std::string n, const char* v) : name(std::move(n)), value(std::string(v)) {}
    Parameter(std::string n, int32_t v) : name(std::move(n)), value(v) {}
    Parameter(std::string n, int64_t v) : name(std::move(n)), value(v) {}
    Parameter(std::string n, double v) : name(std::move(n)), value(v) {}
    friend bool operator==(const Parameter&, const Parameter&) = default;
};

// "string", "int", "long", "double".
const char* type_name(const ParamValue& v);

struct Event {
    std::string name;
    std::vector<Parameter> params;
    friend bool operator==(const Event&, const Event&) = default;
};

class Analytics {
  public:
    static void log_event(std::string_view name);
    static void log_event(std::string_view name, std::string_view param, std::string_view value);
    static void log_event(std::string_view name, std::string_view param, const char* value);
    static void log_event(std::string_view name, std::string_view param, int32_t value);
    static void log_event(std::string_view name, std::string_view param, int64_t value);
    static void log_event(std::string_view name, std::string_view param, double value);
    static void log_event(std::string_view name, const std::vector<Parameter>& params);

    // The durable log; empty path: events are only kept in memory (and traced). A file that cannot be
    // opened is reported once at error level and the events go on in memory.
    static void set_log_file(const std::filesystem::path& file);
    static const std::filesystem::path& log_file();
    // Reads back a log written by this client (tests, tools); lines that do not parse are skipped.
    static std::vector<Event> read_log(const std::filesystem::path& file);

    // Every event logged in this run, in order: read back from this run's part of the log (events on disk are
    // not also held in memory), then those the log could not take.
    static std::vector<Event> recorded();

    // While one is alive, events are collected and written with one flush when the last one ends (a batch of
    // events sent at once, such as the start-up ones).
    class Batch {
      public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };
    static void clear();  // tests: forget the recorded events and close the file
};

}  // namespace sdk::analytics
