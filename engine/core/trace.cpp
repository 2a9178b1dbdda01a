#include "engine/core/trace.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/context.hpp"
#include "engine/core/float_text.hpp"
#include "engine/core/log.hpp"
#include "engine/core/main_thread.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"

namespace engine {

namespace {

void redact_strings(nlohmann::ordered_json& j) {
    if (j.is_string()) {
        j = Secrets::redact(j.get_ref<const std::string&>());
    } else if (j.is_structured()) {
        for (auto& v : j) redact_strings(v);
    }
}

// Frames count from 1: what happens while a scene loads, before its first frame, belongs to frame 1 (at t 0).
uint64_t frame_of(const Scene* s) {
    uint64_t f = s ? s->clock().frame : 0;
    return f == 0 ? 1 : f;
}

// A block is handed on at this size: a round writes over a thousand lines, and a lock and a call into the
// sink for each cost more than making them.
constexpr std::size_t block_size = 64 * 1024;

// Lines are written through a raw cursor into room reserved ahead: appending to a string character by
// character, with a capacity check each time, cost more than the rest of the line.
struct TextBuffer {
    // Sized ahead and kept so (growing a string fills it with zeros); the first `used` bytes are lines.
    std::string text;
    std::size_t used = 0;

    char* reserve(std::size_t n) {
        if (used + n > text.size()) text.resize(std::max(used + n, 2 * text.size()));
        return text.data() + used;
    }
    std::string_view finished() const { return {text.data(), used}; }
    void clear() { used = 0; }
};

// A context's trace: its sink, and the lines its frame loop's thread holds back for a sink that takes blocks
// (other threads could hold them for ever, so they hold none back). The sink changes under the mutex;
// `blocks` says it takes blocks, read without the lock on every line.
struct TraceState {
    std::mutex mutex;
    TraceSink* sink = nullptr;
    std::atomic<bool> blocks{false};
    TextBuffer held;
};
TraceState& state() {
    return Context::current().get<TraceState>();
}

// One line at a time, for a sink that takes no blocks or a line made on another thread.
TextBuffer& single_line() {
    thread_local TextBuffer b;
    return b;
}

void hand_on(TextBuffer& block) {
    if (block.used == 0) return;
    {
        TraceState& s = state();
        std::lock_guard lock(s.mutex);
        if (s.sink) s.sink->write_block(block.finished());
    }
    block.clear();
}

// What the frame loop's thread held back goes first: called before a line that is not held back.
void hand_on_held() {
    if (MainThread::is_main_thread()) hand_on(state().held);
}

TextBuffer& held_block() {
    return state().held;
}

bool holds_back() {
    return state().blocks.load(std::memory_order_relaxed) && MainThread::is_main_thread();
}

// What a string can grow to once escaped (\u00XX for a control character).
constexpr std::size_t escaped_room(std::size_t n) {
    return 6 * n;
}

// Eight characters at a time: whether any is a control character, a quote or a backslash.
bool needs_escape(std::string_view v) {
    constexpr uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    auto any_zero = [](uint64_t x) { return (x - ones) & ~x & highs; };
    std::size_t i = 0;
    for (; i + 8 <= v.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, v.data() + i, 8);
        // A byte below 0x20 (bytes from 0x80 up are UTF-8 and stay as they are).
        const uint64_t control = (w - 0x20 * ones) & ~w & highs;
        if (control | any_zero(w ^ ('"' * ones)) | any_zero(w ^ ('\\' * ones))) return true;
    }
    for (; i < v.size(); ++i) {
        auto c = static_cast<unsigned char>(v[i]);
        if (c < 0x20 || c == '"' || c == '\\') return true;
    }
    return false;
}

class Line {
  public:
    // `room`: what the variable parts of the line (strings before escaping) may take.
    Line(std::string_view kind, std::size_t room)
        : held_(holds_back()), b_(held_ ? held_block() : single_line()) {
        if (!held_) b_.used = 0;
        // Frame and times, kind, keys, three numbers of up to 32 characters, four floats.
        p_ = b_.reserve(320 + escaped_room(room + kind.size()));
        // Most events of a frame share its `frame` and `t`: their text is made once per frame.
        struct Prefix {
            uint64_t frame = 0;
            double time = -1, run_time = -1;
            char text[128];
            std::size_t size = 0;
        };
        thread_local Prefix prefix;
        Scene* sc = Scene::current();
        uint64_t frame = frame_of(sc);
        double time = sc ? sc->clock().time : 0.0;
        double run_time = sc ? sc->clock().run_time : 0.0;
        if (prefix.frame != frame || prefix.time != time || prefix.run_time != run_time || prefix.size == 0) {
            char* start = p_;
            put("{\"frame\":");
            number(frame);
            put(",\"t\":");
            number(time);
            // Once a pause has held game time back, the run's own clock follows (input-script times are on
            // it).
            if (run_time != time) {
                put(",\"run_t\":");
                number(run_time);
            }
            put(",\"kind\":");
            prefix.frame = frame;
            prefix.time = time;
            prefix.run_time = run_time;
            prefix.size = static_cast<std::size_t>(p_ - start);
            std::memcpy(prefix.text, start, prefix.size);
        } else {
            std::memcpy(p_, prefix.text, prefix.size);
            p_ += prefix.size;
        }
        // Kinds are this file's own literals: nothing to escape or redact.
        *p_++ = '"';
        put(kind);
        *p_++ = '"';
    }
    // Literal text: a key with its comma and colon (`,"object":`), a punctuation mark.
    Line& put(std::string_view text) {
        std::memcpy(p_, text.data(), text.size());
        p_ += text.size();
        return *this;
    }
    // Secrets are redacted string by string, before escaping, as in lines made from JSON.
    Line& string(std::string_view v) {
        if (Secrets::may_hold(v)) return redacted(v);
        *p_++ = '"';
        if (needs_escape(v))
            escape(v);
        else
            put(v);
        *p_++ = '"';
        return *this;
    }
    Line& path(const SceneObject& o) {
        const std::string& path = o.cached_path();
        if (Secrets::may_hold(path)) return redacted(path);
        *p_++ = '"';
        if (needs_escape(path))
            escape(path);
        else
            put(path);
        *p_++ = '"';
        return *this;
    }
    Line& null() { return put("null"); }
    Line& boolean(bool b) { return put(b ? std::string_view("true") : std::string_view("false")); }
    Line& number(uint64_t v, bool negative = false) {
        if (negative) *p_++ = '-';
        p_ = std::to_chars(p_, p_ + 24, v).ptr;
        return *this;
    }
    // As the JSON library writes doubles: shortest round trip, integral values with ".0", non-finite as null.
    Line& number(double v) {
        if (!std::isfinite(v)) return null();
        char* start = p_;
        p_ = write_shortest(p_, p_ + 32, v);
        point_zero(start);
        return *this;
    }
    // A float (scale, colour, volume) is written as the shortest text that reads back as that float: a scale
    // set to 0.95f shows as 0.95, not as the double nearest to the float.
    Line& number(float v) {
        if (!std::isfinite(v)) return null();
        // Whole numbers (scales and colours of 1 and 0) need no shortest-form search.
        if (v == 1.0f) return put("1.0");
        if (v == static_cast<float>(static_cast<int32_t>(v)) && std::fabs(v) < 1e7f) {
            number(static_cast<uint64_t>(std::fabs(v)), v < 0 || std::signbit(v));
            return put(".0");
        }
        // The values a game writes repeat (a colour's red, green and blue; a resting scale): recent texts are
        // kept by bit pattern.
        struct Slot {
            uint32_t bits = 0;
            uint8_t size = 0;
            char text[23];
        };
        thread_local Slot cache[64];
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        Slot& slot = cache[(bits * 2654435761u) >> 26];
        if (slot.size == 0 || slot.bits != bits) {
            char buf[32];
            char* end = write_shortest(buf, buf + sizeof buf, v);
            std::string_view text(buf, static_cast<std::size_t>(end - buf));
            // With ".0" when the text has neither a point nor an exponent.
            std::memcpy(slot.text, buf, text.size());
            slot.size = static_cast<uint8_t>(text.size());
            if (text.find_first_of(".e") == std::string_view::npos) {
                std::memcpy(slot.text + slot.size, ".0", 2);
                slot.size += 2;
            }
            slot.bits = bits;
        }
        return put(std::string_view(slot.text, slot.size));
    }
    Line& vec(Vec3 v) {
        *p_++ = '[';
        number(v.x);
        *p_++ = ',';
        number(v.y);
        *p_++ = ',';
        number(v.z);
        *p_++ = ']';
        return *this;
    }
    Line& rgba(float r, float g, float b, float a) {
        *p_++ = '[';
        number(r);
        *p_++ = ',';
        number(g);
        *p_++ = ',';
        number(b);
        *p_++ = ',';
        number(a);
        *p_++ = ']';
        return *this;
    }
    void send();

  private:
    Line& redacted(std::string_view v) {
        std::string text = Secrets::redact(v);
        // The marker may be longer than what it replaces.
        ensure(escaped_room(text.size()) + 2);
        *p_++ = '"';
        escape(text);
        *p_++ = '"';
        return *this;
    }
    // Room for `n` more characters than reserved at the start (the variable parts grew).
    void ensure(std::size_t n) {
        const auto at = static_cast<std::size_t>(p_ - b_.text.data());
        // 320 characters of fixed parts may still follow.
        if (at + n + 320 > b_.text.size()) {
            b_.text.resize(at + n + 320);
            p_ = b_.text.data() + at;
        }
    }
    void point_zero(const char* start) {
        for (const char* c = start; c < p_; ++c)
            if (*c == '.' || *c == 'e') return;
        put(".0");
    }
    void escape(std::string_view v) {
        for (char ch : v) {
            auto c = static_cast<unsigned char>(ch);
            if (c >= 0x20 && c != '"' && c != '\\') {
                *p_++ = ch;
                continue;
            }
            switch (c) {
                case '"':
                    put("\\\"");
                    break;
                case '\\':
                    put("\\\\");
                    break;
                case '\n':
                    put("\\n");
                    break;
                case '\r':
                    put("\\r");
                    break;
                case '\t':
                    put("\\t");
                    break;
                case '\b':
                    put("\\b");
                    break;
                case '\f':
                    put("\\f");
                    break;
                default: {
                    static const char* const hex = "0123456789abcdef";
                    put("\\u00");
                    *p_++ = hex[c >> 4];
                    *p_++ = hex[c & 15];
                }
            }
        }
    }
    bool held_;
    TextBuffer& b_;
    char* p_ = nullptr;
};

}  // namespace

void TraceSink::write_block(std::string_view lines) {
    while (!lines.empty()) {
        std::size_t end = lines.find('\n');
        if (end == std::string_view::npos) end = lines.size();
        write_line(lines.substr(0, end));
        lines.remove_prefix(std::min(end + 1, lines.size()));
    }
}

bool Trace::enabled() {
    return state().sink != nullptr;
}

void Trace::set_sink(TraceSink* sink) {
    hand_on_held();
    TraceState& s = state();
    std::lock_guard lock(s.mutex);
    s.sink = sink;
    s.blocks.store(sink && sink->takes_blocks(), std::memory_order_relaxed);
}

void Trace::flush() {
    hand_on_held();
    TraceState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.sink) s.sink->flush();
}

namespace {

// A finished line (without its newline) to the sink, or to the block held back for it.
void deliver(std::string_view text) {
    if (holds_back()) {
        TextBuffer& block = held_block();
        char* p = block.reserve(text.size() + 1);
        std::memcpy(p, text.data(), text.size());
        p[text.size()] = '\n';
        block.used += text.size() + 1;
        if (block.used >= block_size) hand_on(block);
        return;
    }
    hand_on_held();
    TraceState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.sink) s.sink->write_line(text);
}

}  // namespace

void Trace::emit(std::string_view kind, const nlohmann::ordered_json& fields) {
    if (!enabled()) return;
    nlohmann::ordered_json line;
    Scene* s = Scene::current();
    line["frame"] = frame_of(s);
    line["t"] = s ? s->clock().time : 0.0;
    if (s && s->clock().run_time != s->clock().time) line["run_t"] = s->clock().run_time;
    line["kind"] = Secrets::redact(kind);
    if (fields.is_object()) {
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            nlohmann::ordered_json v = it.value();
            redact_strings(v);
            line[Secrets::redact(it.key())] = std::move(v);
        }
    }
    deliver(line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

void Line::send() {
    *p_++ = '}';
    if (held_) {
        *p_++ = '\n';
        b_.used = static_cast<std::size_t>(p_ - b_.text.data());
        if (b_.used >= block_size) hand_on(b_);
        return;
    }
    b_.used = static_cast<std::size_t>(p_ - b_.text.data());
    hand_on_held();
    {
        TraceState& s = state();
        std::lock_guard lock(s.mutex);
        if (s.sink) s.sink->write_line(b_.finished());
    }
    b_.clear();
}

void Trace::active(const SceneObject& o, bool on) {
    if (!enabled()) return;
    Line("active", o.cached_path().size()).put(",\"object\":").path(o).put(",\"active\":").boolean(on).send();
}

void Trace::scale(const SceneObject& o, Vec3 s) {
    if (!enabled()) return;
    Line("scale", o.cached_path().size()).put(",\"object\":").path(o).put(",\"scale\":").vec(s).send();
}

void Trace::sprite(const SceneObject& o, const std::string* sprite_path) {
    if (!enabled()) return;
    Line line("sprite", o.cached_path().size() + (sprite_path ? sprite_path->size() : 0));
    line.put(",\"object\":").path(o).put(",\"sprite\":");
    if (sprite_path)
        line.string(*sprite_path);
    else
        line.null();
    line.send();
}

void Trace::color(const SceneObject& o, float r, float g, float b, float a) {
    if (!enabled()) return;
    Line("color", o.cached_path().size())
        .put(",\"object\":")
        .path(o)
        .put(",\"color\":")
        .rgba(r, g, b, a)
        .send();
}

void Trace::enabled(const SceneObject& o, std::string_view component, bool on) {
    if (!enabled()) return;
    Line("enabled", o.cached_path().size() + component.size())
        .put(",\"object\":")
        .path(o)
        .put(",\"component\":")
        .string(component)
        .put(",\"enabled\":")
        .boolean(on)
        .send();
}

void Trace::sound(const SceneObject& source, std::string_view clip, bool oneshot) {
    if (!enabled()) return;
    Line("sound", source.cached_path().size() + clip.size())
        .put(",\"source\":")
        .path(source)
        .put(",\"clip\":")
        .string(clip)
        .put(",\"oneshot\":")
        .boolean(oneshot)
        .send();
}

void Trace::volume(const SceneObject& source, float v) {
    if (!enabled()) return;
    Line("volume", source.cached_path().size())
        .put(",\"source\":")
        .path(source)
        .put(",\"volume\":")
        .number(v)
        .send();
}

void Trace::prefs(std::string_view key, const nlohmann::ordered_json& value) {
    if (!enabled()) return;
    nlohmann::ordered_json f;
    f["key"] = key;
    f["value"] = value;
    emit("prefs", f);
}

void Trace::url(std::string_view address) {
    if (!enabled()) return;
    emit("url", {{"address", address}});
}

void Trace::quit() {
    if (!enabled()) return;
    emit("quit", nlohmann::ordered_json::object());
}

void Trace::log(std::string_view level, std::string_view text) {
    if (!enabled()) return;
    Line("log", level.size() + text.size())
        .put(",\"level\":")
        .string(level)
        .put(",\"text\":")
        .string(text)
        .send();
}

}  // namespace engine
