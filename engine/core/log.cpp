#include "engine/core/log.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "engine/core/context.hpp"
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
    return Context::current().get<LogState>();
}

struct SecretState {
    std::mutex mutex;
    std::atomic<bool> any{false};     // lets a line without secrets to look for skip the lock
    std::vector<std::string> values;  // longest first, so a secret inside another is never half-replaced
    std::vector<std::string> keys;
    // The length of the shortest secret (none: the largest size): text shorter holds none, lock or no lock.
    std::atomic<std::size_t> shortest{std::string::npos};
};
SecretState& secret_state() {
    return Context::current().get<SecretState>();
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The four hex digits of a \u escape at text[i] (the backslash), or -1.
long read_u_escape(std::string_view text, std::size_t i) {
    if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') return -1;
    long v = 0;
    for (std::size_t k = i + 2; k < i + 6; ++k) {
        int d = hex_digit(text[k]);
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

struct JsonStringRead {
    std::size_t end;  // the closing quote, or the first byte a parser refuses (at most the text's size)
    bool closed;
    std::string decoded;
};

// The JSON string whose opening quote is at text[at], read as a parser reads it: escapes decoded, and ended
// early where a parser gives up (a control character, a bad escape or surrogate, bytes that are not UTF-8),
// so that what it quotes in its error holds all of the part read. Reading stops too once `limit` bytes are
// decoded.
JsonStringRead read_json_string(std::string_view text, std::size_t at, std::size_t limit) {
    JsonStringRead r{text.size(), false, {}};
    std::size_t i = at + 1;
    while (i < text.size() && r.decoded.size() < limit) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"') {
            r.closed = true;
            break;
        }
        if (c < 0x20) break;
        if (c >= 0x80) {
            std::size_t n = utf8_length(text, i);
            if (n == 0) break;
            r.decoded.append(text.substr(i, n));
            i += n;
            continue;
        }
        if (c != '\\') {
            r.decoded += static_cast<char>(c);
            ++i;
            continue;
        }
        if (i + 1 >= text.size()) break;
        static constexpr std::string_view simple = "\"\\/bfnrt", meant = "\"\\/\b\f\n\r\t";
        if (std::size_t k = simple.find(text[i + 1]); k != std::string_view::npos) {
            r.decoded += meant[k];
            i += 2;
            continue;
        }
        long cp = read_u_escape(text, i);
        if (cp < 0 || (cp >= 0xDC00 && cp <= 0xDFFF)) break;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            long low = read_u_escape(text, i + 6);
            if (low < 0xDC00 || low > 0xDFFF) break;
            append_utf8(r.decoded, 0x10000 + ((static_cast<unsigned long>(cp) - 0xD800) << 10) +
                                       (static_cast<unsigned long>(low) - 0xDC00));
            i += 12;
            continue;
        }
        append_utf8(r.decoded, static_cast<unsigned long>(cp));
        i += 6;
    }
    r.end = std::min(i, text.size());
    return r;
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

void Secrets::add(std::string value) {
    if (value.empty()) return;
    SecretState& s = secret_state();
    std::lock_guard lock(s.mutex);
    if (std::find(s.values.begin(), s.values.end(), value) != s.values.end()) return;
    s.values.push_back(std::move(value));
    std::stable_sort(s.values.begin(), s.values.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    s.shortest.store(s.values.back().size(), std::memory_order_release);
    s.any.store(true, std::memory_order_release);
}

void Secrets::clear() {
    SecretState& s = secret_state();
    std::lock_guard lock(s.mutex);
    s.values.clear();
    s.any.store(false, std::memory_order_release);
    s.shortest.store(std::string::npos, std::memory_order_release);
}

bool Secrets::may_hold(std::string_view text) {
    return text.size() >= secret_state().shortest.load(std::memory_order_acquire);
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
    if (keys.empty()) return;
    std::size_t longest = 0;
    for (const std::string& k : keys) longest = std::max(longest, k.size());
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    auto is_key = [&](std::string_view k) { return std::find(keys.begin(), keys.end(), k) != keys.end(); };
    // The string value after the key that closes at `end`, if one follows its colon.
    auto take_value = [&](std::size_t end) {
        std::size_t i = end + 1;
        while (i < text.size() && blank(text[i])) ++i;
        if (i >= text.size() || text[i] != ':') return;
        ++i;
        while (i < text.size() && blank(text[i])) ++i;
        if (i >= text.size() || text[i] != '"') return;
        JsonStringRead value = read_json_string(text, i, std::string::npos);
        // Both forms: the parser quotes the bytes it read, the program shows the value it holds.
        add(std::string(text.substr(i + 1, value.end - i - 1)));
        add(std::move(value.decoded));
    };
    // Every quote may open a key: a damaged file gives no reliable way to tell keys from values. A key is
    // found where its bytes stand between two quotes, without a look at every string of the file ...
    for (const std::string& k : keys) {
        if (k.find_first_of("\"\\") != std::string::npos)
            continue;  // such a key is only ever spelt with escapes
        const std::string quoted = '"' + k + '"';
        // memmem skips along the text; a find of the quoted key would stop at every quote.
        for (std::size_t at = 0; at < text.size();) {
            const void* hit = ::memmem(text.data() + at, text.size() - at, quoted.data(), quoted.size());
            if (!hit) break;
            const auto pos = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
            take_value(pos + quoted.size() - 1);
            at = pos + 1;
        }
    }
    // ... and where escapes spell it ("m_ads\u0054oken" is the same key to the parser): in the string that
    // the last quote before a backslash opens, and in the one the file's last quote opens, which nothing
    // closes.
    std::size_t seen = std::string_view::npos;
    auto escaped = [&](std::size_t at) {
        if (at == std::string_view::npos || at == seen) return;
        seen = at;
        JsonStringRead key = read_json_string(text, at, longest + 1);
        if (key.closed && is_key(key.decoded)) take_value(key.end);
    };
    for (std::size_t b = text.find('\\'); b != std::string_view::npos; b = text.find('\\', b + 1))
        escaped(text.rfind('"', b));
    escaped(text.rfind('"'));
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
