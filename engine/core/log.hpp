// SPDX-License-Identifier: MIT
// The engine log: three levels and pluggable sinks. Registered secrets are replaced by a marker in every line
// before any sink sees it.
#pragma once
#include <atomic>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { info, warning, error };
const char* to_string(LogLevel);

class LogSink {
  public:
    virtual ~LogSink() = default;
    virtual void write(LogLevel level, std::string_view text) = 0;
};

class Log {
  public:
    static void info(std::string_view text);
    static void warning(std::string_view text);
    static void error(std::string_view text);
    static void write(LogLevel level, std::string_view text);

    static void add_sink(LogSink* sink);
    static void remove_sink(LogSink* sink);
    // The console sink (stderr) is on by default; tests and the headless runner may turn it off.
    static void set_console(bool on);
    // The lowest level the console shows (default info); the trace and the other sinks get every line.
    static void set_console_level(LogLevel lowest);
};

// Values that must never appear in a log line or the trace (tokens, keys).
class Secrets {
  public:
    static constexpr std::string_view marker = "[redacted]";
    static void add(std::string value);
    static void clear();
    // `text` with every registered secret replaced by the marker.
    static std::string redact(std::string_view text);
    // The same on `text` itself; no copy when it holds no secret.
    static void redact_in_place(std::string& text);
    static bool any();
    // False when no secret can be in `text` (every one is longer), without taking the lock: the trace asks
    // for each string it writes.
    static bool may_hold(std::string_view text);

    // Keys of text files ("m_adsToken") whose string values are secrets.
    static void add_key(std::string key);
    // Registers the value of every secret key in `text`, read leniently, so that a file that is not valid
    // JSON (or that a parser quotes in an error) cannot show them either. Call before parsing the text.
    static void find_in(std::string_view text);
};

// `text` safe to print on one line: control characters and bytes that are not UTF-8 as \n, \t, \xNN.
std::string printable(std::string_view text);

}  // namespace engine
