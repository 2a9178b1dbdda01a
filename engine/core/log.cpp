#include "engine/core/log.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

#include "engine/core/trace.hpp"
#include "engine/core/utf8.hpp"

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
    std::atomic<bool> any{false};     // lets a line without secrets to look for skip the lock
    std::vector<std::string> values;  // longest first, so a secret inside another is never half-replaced
    std::vector<std::string> keys;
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
    // One call, one line: a newline in a value cannot forge another.
    std::string line = printable(Secrets::redact(text));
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

std::atomic<std::size_t> Secrets::shortest_{std::string::npos};

void Secrets::add(std::string value) {
    if (value.empty()) return;
    SecretState& s = secret_state();
    std::lock_guard lock(s.mutex);
    if (std::find(s.values.begin(), s.values.end(), value) != s.values.end()) return;
    s.values.push_back(std::move(value));
    std::stable_sort(s.values.begin(), s.values.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    Secrets::shortest_.store(s.values.back().size(), std::memory_order_release);
    s.any.store(true, std::memory_order_release);
}

void Secrets::clear() {
    SecretState& s = secret_state();
    std::lock_guard lock(s.mutex);
    s.values.clear();
    s.any.store(false, std::memory_order_release);
    Secrets::shortest_.store(std::string::npos, std::memory_order_release);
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

void Secrets::add_key(std::string key) {
    SecretState& s = secret_state();
    std::lock_guard lock(s.mutex);
    if (std::find(s.keys.begin(), s.keys.end(), key) == s.keys.end()) s.keys.push_back(std::move(key));
}

void Secrets::find_in(std::string_view text) {
    std::vector<std::string> keys;
    {
        SecretState& s = secret_state();
        std::lock_guard lock(s.mutex);
        keys = s.keys;
    }
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    for (const std::string& key : keys) {
        std::string quoted = "\"" + key + "\"";
        for (std::size_t at = text.find(quoted); at != std::string_view::npos;
             at = text.find(quoted, at + 1)) {
            std::size_t i = at + quoted.size();
            while (i < text.size() && blank(text[i])) ++i;
            if (i >= text.size() || text[i] != ':') continue;
            ++i;
            while (i < text.size() && blank(text[i])) ++i;
            if (i >= text.size() || text[i] != '"') continue;
            // The value ends at its closing quote, or where a parser stops reading a damaged one: a control
            // character, a bad escape, the end of the text.
            std::size_t start = ++i;
            while (i < text.size() && text[i] != '"' && static_cast<unsigned char>(text[i]) >= 0x20) {
                if (text[i] == '\\') {
                    if (i + 1 >= text.size() ||
                        std::string_view("\"\\/bfnrtu").find(text[i + 1]) == std::string_view::npos)
                        break;
                    ++i;
                }
                ++i;
            }
            add(std::string(text.substr(start, std::min(i, text.size()) - start)));
        }
    }
}

std::string printable(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) break;
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t n = utf8_length(text, i);
        if (n == 0) break;
        i += n;
    }
    if (i == text.size()) return std::string(text);
    std::string out(text.substr(0, i));
    static const char hex[] = "0123456789abcdef";
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t n = c >= 0x80 ? utf8_length(text, i) : 0;
        if (n > 0) {
            out.append(text.substr(i, n));
            i += n;
            continue;
        }
        ++i;
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c >= 0x7F) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace engine
