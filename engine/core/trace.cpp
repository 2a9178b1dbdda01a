#include "engine/core/trace.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/float_text.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"

namespace engine {

TraceSink* Trace::sink_ = nullptr;

namespace {

std::mutex& trace_mutex() {
    static std::mutex m;
    return m;
}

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

// Mirrors Trace::sink_ for the writers below; both change under the trace mutex.
TraceSink* g_sink = nullptr;

// The frequent kinds (a walking mob changes its sprite every few frames) are written straight into one
// reused buffer: building a JSON tree per event cost more than the frame that made it.
class Line {
  public:
    explicit Line(std::string_view kind) : s_(buffer()) {
        // Most events of a frame share its `frame` and `t`: their text is made once per frame.
        struct Prefix {
            uint64_t frame = 0;
            double time = -1, run_time = -1;
            std::string text;
        };
        thread_local Prefix prefix;
        Scene* sc = Scene::current();
        uint64_t frame = frame_of(sc);
        double time = sc ? sc->clock().time : 0.0;
        double run_time = sc ? sc->clock().run_time : 0.0;
        if (prefix.frame != frame || prefix.time != time || prefix.run_time != run_time ||
            prefix.text.empty()) {
            s_.clear();
            s_ += "{\"frame\":";
            number(frame);
            s_ += ",\"t\":";
            number(time);
            // Once a pause has held game time back, the run's own clock follows (input-script times are on
            // it).
            if (run_time != time) {
                s_ += ",\"run_t\":";
                number(run_time);
            }
            s_ += ",\"kind\":";
            prefix = {frame, time, run_time, s_};
        }
        s_.assign(prefix.text);
        string(kind);
    }
    Line& key(std::string_view k) {
        s_ += ",\"";
        s_ += k;
        s_ += "\":";
        return *this;
    }
    Line& string(std::string_view v) {
        s_ += '"';
        escape(v);
        s_ += '"';
        return *this;
    }
    Line& path(const SceneObject& o) {
        s_ += '"';
        if (o.cached_path_plain())
            s_ += o.cached_path();
        else
            escape(o.cached_path());
        s_ += '"';
        return *this;
    }
    Line& null() {
        s_ += "null";
        return *this;
    }
    Line& boolean(bool b) {
        s_ += b ? "true" : "false";
        return *this;
    }
    Line& number(uint64_t v, bool negative = false) {
        if (negative) s_ += '-';
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        s_.append(buf, r.ptr);
        return *this;
    }
    // As the JSON library writes doubles: shortest round trip, integral values with ".0", non-finite as null.
    Line& number(double v) {
        if (!std::isfinite(v)) {
            s_ += "null";
            return *this;
        }
        char buf[32];
        char* end = write_shortest(buf, buf + sizeof buf, v);
        std::string_view text(buf, static_cast<std::size_t>(end - buf));
        s_ += text;
        if (text.find_first_of(".e") == std::string_view::npos) s_ += ".0";
        return *this;
    }
    // A float (scale, colour, volume) is written as the shortest text that reads back as that float: a scale
    // set to 0.95f shows as 0.95, not as the double nearest to the float.
    Line& number(float v) {
        if (!std::isfinite(v)) {
            s_ += "null";
            return *this;
        }
        // Whole numbers (scales and colours of 1 and 0) need no shortest-form search.
        if (v == static_cast<float>(static_cast<int32_t>(v)) && std::fabs(v) < 1e7f) {
            number(static_cast<uint64_t>(std::fabs(v)), v < 0 || std::signbit(v));
            s_ += ".0";
            return *this;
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
            char* end = write_shortest(slot.text, slot.text + sizeof slot.text, v);
            slot.size = static_cast<uint8_t>(end - slot.text);
            slot.bits = bits;
        }
        std::string_view text(slot.text, slot.size);
        s_ += text;
        if (text.find_first_of(".e") == std::string_view::npos) s_ += ".0";
        return *this;
    }
    Line& vec(Vec3 v) {
        s_ += '[';
        number(v.x);
        s_ += ',';
        number(v.y);
        s_ += ',';
        number(v.z);
        s_ += ']';
        return *this;
    }
    Line& rgba(float r, float g, float b, float a) {
        s_ += '[';
        for (float v : {r, g, b}) {
            number(v);
            s_ += ',';
        }
        number(a);
        s_ += ']';
        return *this;
    }
    void send();

  private:
    static std::string& buffer() {
        thread_local std::string b;
        return b;
    }
    void escape(std::string_view v) {
        // Plain runs are appended whole; only quotes, backslashes and control characters need a rewrite.
        std::size_t run = 0;
        for (std::size_t i = 0; i < v.size(); ++i) {
            auto c = static_cast<unsigned char>(v[i]);
            if (c >= 0x20 && c != '"' && c != '\\') continue;
            s_.append(v.data() + run, i - run);
            run = i + 1;
            switch (c) {
                case '"':
                    s_ += "\\\"";
                    break;
                case '\\':
                    s_ += "\\\\";
                    break;
                case '\n':
                    s_ += "\\n";
                    break;
                case '\r':
                    s_ += "\\r";
                    break;
                case '\t':
                    s_ += "\\t";
                    break;
                case '\b':
                    s_ += "\\b";
                    break;
                case '\f':
                    s_ += "\\f";
                    break;
                default: {
                    static const char* const hex = "0123456789abcdef";
                    s_ += "\\u00";
                    s_ += hex[c >> 4];
                    s_ += hex[c & 15];
                }
            }
        }
        s_.append(v.data() + run, v.size() - run);
    }
    std::string& s_;
};

}  // namespace

void Trace::set_sink(TraceSink* sink) {
    std::lock_guard lock(trace_mutex());
    sink_ = sink;
    g_sink = sink;
}

void Trace::flush() {
    std::lock_guard lock(trace_mutex());
    if (sink_) sink_->flush();
}

void Trace::emit(std::string_view kind, const nlohmann::ordered_json& fields) {
    if (!sink_) return;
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
    std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    std::lock_guard lock(trace_mutex());
    if (sink_) sink_->write_line(text);
}

void Line::send() {
    s_ += '}';
    Secrets::redact_in_place(s_);
    std::lock_guard lock(trace_mutex());
    if (g_sink) g_sink->write_line(s_);
}

void Trace::active(const SceneObject& o, bool on) {
    if (!enabled()) return;
    Line("active").key("object").path(o).key("active").boolean(on).send();
}

void Trace::scale(const SceneObject& o, Vec3 s) {
    if (!enabled()) return;
    Line("scale").key("object").path(o).key("scale").vec(s).send();
}

void Trace::sprite(const SceneObject& o, const std::string* sprite_path) {
    if (!enabled()) return;
    Line line("sprite");
    line.key("object").path(o).key("sprite");
    if (sprite_path)
        line.string(*sprite_path);
    else
        line.null();
    line.send();
}

void Trace::color(const SceneObject& o, float r, float g, float b, float a) {
    if (!enabled()) return;
    Line("color").key("object").path(o).key("color").rgba(r, g, b, a).send();
}

void Trace::enabled(const SceneObject& o, std::string_view component, bool on) {
    if (!enabled()) return;
    Line("enabled")
        .key("object")
        .path(o)
        .key("component")
        .string(component)
        .key("enabled")
        .boolean(on)
        .send();
}

void Trace::sound(const SceneObject& source, std::string_view clip, bool oneshot) {
    if (!enabled()) return;
    Line("sound").key("source").path(source).key("clip").string(clip).key("oneshot").boolean(oneshot).send();
}

void Trace::volume(const SceneObject& source, float v) {
    if (!enabled()) return;
    Line("volume").key("source").path(source).key("volume").number(v).send();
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
    Line("log").key("level").string(level).key("text").string(text).send();
}

}  // namespace engine
