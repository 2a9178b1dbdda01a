#include "engine/core/log.hpp"

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <mutex>
#include <vector>

#include "engine/core/trace.hpp"

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<LogSink*> sinks;
    bool console = true;
    LogLevel console_level = LogLevel::info;
};
LogState& log_state() {
    static LogState s;
    return s;
}

struct SecretState {
    std::mutex mutex;
    std::atomic<bool> any{false};  // lets a line without secrets to look for skip the lock
    std::vector<std::string> values;  // longest first, so a secret inside another is never half-replaced
};
SecretState& secret_state() {
    static SecretState s;
    return s;
}

}  // namespace

const char* to_string(LogLevel l) {
    switch (l) {
        case LogLevel::info:
            return "info";
        case LogLevel::warning:
            return "warning";
        case LogLevel::error:
            return "error";
    }
    return "info";
}

void Log::info(std::string_view text) {
    write(LogLevel::info, text);
}
void Log::warning(std::string_view text) {
    write(LogLevel::warning, text);
}
void Log::error(std::string_view text) {
    write(LogLevel::error, text);
}

void Log::write(LogLevel level, std::string_view text) {
    std::string line = Secrets::redact(text);
    {
        LogState& s = log_state();
        std::lock_guard lock(s.mutex);
        if (s.console && level >= s.console_level) {
            std::string out = "[";
            out += to_string(level);
            out += "] ";
            out += line;
            out += '\n';
            std::fwrite(out.data(), 1, out.size(), stderr);
        }
        for (LogSink* sink : s.sinks) sink->write(level, line);
    }
    if (Trace::enabled()) Trace::log(to_string(level), line);
}

void Log::add_sink(LogSink* sink) {
    LogState& s = log_state();
    std::lock_guard lock(s.mutex);
    s.sinks.push_back(sink);
}

void Log::remove_sink(LogSink* sink) {
    LogState& s = log_state();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(std::remove(s.sinks.begin(), s.sinks.end(), sink), s.sinks.end());
}

void Log::set_console(bool on) {
    LogState& s = log_state();
    std::lock_guard lock(s.mutex);
    s.console = on;
}

void Log::set_console_level(LogLevel lowest) {
    LogState& s = log_state();
    std::lock_guard lock(s.mutex);
    s.console_level = lowest;
}

void Secrets::add(std::string value) {
    if (value.empty()) return;
    SecretState& s = secret_state();
    std::lock_guard lock(s.mutex);
    if (std::find(s.values.begin(), s.values.end(), value) != s.values.end()) return;
    s.values.push_back(std::move(value));
    s.any.store(true, std::memory_order_release);
    std::stable_sort(s.values.begin(), s.values.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

void Secrets::clear() {
    SecretState& s = secret_state();
    std::lock_guard lock(s.mutex);
    s.values.clear();
    s.any.store(false, std::memory_order_release);
}

bool Secrets::any() {
    SecretState& s = secret_state();
    std::lock_guard lock(s.mutex);
    return !s.values.empty();
}

std::string Secrets::redact(std::string_view text) {
    std::string out(text);
    redact_in_place(out);
    return out;
}

void Secrets::redact_in_place(std::string& text) {
    SecretState& s = secret_state();
    if (!s.any.load(std::memory_order_acquire)) return;
    std::lock_guard lock(s.mutex);
    for (const std::string& secret : s.values) {
        std::size_t pos = 0;
        while ((pos = text.find(secret, pos)) != std::string::npos) {
            text.replace(pos, secret.size(), marker);
            pos += marker.size();
        }
    }
}

}  // namespace engine
