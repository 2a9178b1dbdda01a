#include "engine/core/trace.hpp"

#include <mutex>
#include <nlohmann/json.hpp>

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

nlohmann::ordered_json vec(Vec3 v) {
    return nlohmann::ordered_json::array({v.x, v.y, v.z});
}

}  // namespace

void Trace::set_sink(TraceSink* sink) {
    std::lock_guard lock(trace_mutex());
    sink_ = sink;
}

void Trace::emit(std::string_view kind, const nlohmann::ordered_json& fields) {
    if (!sink_) return;
    nlohmann::ordered_json line;
    Scene* s = Scene::current();
    line["frame"] = s ? s->clock().frame : 0;
    line["t"] = s ? s->clock().time : 0.0;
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

void Trace::active(const SceneObject& o, bool on) {
    if (!enabled()) return;
    emit("active", {{"object", o.path()}, {"active", on}});
}

void Trace::scale(const SceneObject& o, Vec3 s) {
    if (!enabled()) return;
    emit("scale", {{"object", o.path()}, {"scale", vec(s)}});
}

void Trace::sprite(const SceneObject& o, const std::string* sprite_path) {
    if (!enabled()) return;
    nlohmann::ordered_json f;
    f["object"] = o.path();
    f["sprite"] = sprite_path ? nlohmann::ordered_json(*sprite_path) : nlohmann::ordered_json(nullptr);
    emit("sprite", f);
}

void Trace::sound(const SceneObject& source, std::string_view clip, bool oneshot) {
    if (!enabled()) return;
    emit("sound", {{"source", source.path()}, {"clip", clip}, {"oneshot", oneshot}});
}

void Trace::volume(const SceneObject& source, float v) {
    if (!enabled()) return;
    emit("volume", {{"source", source.path()}, {"volume", v}});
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
    emit("log", {{"level", level}, {"text", text}});
}

}  // namespace engine
