// SPDX-License-Identifier: MIT
// The headless trace: JSON Lines, one event a line with `frame`, `t` and `kind` first. Cheap when off:
// callers test Trace::enabled() before building fields. Registered secrets are redacted in every string.
// A sink that takes blocks gets the frame loop's lines in blocks of many lines, handed on when a block is
// full and at Trace::flush(); lines made on other threads go to it one at a time.
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "engine/core/math.hpp"

namespace engine {

class SceneObject;

class TraceSink {
  public:
    virtual ~TraceSink() = default;
    virtual void write_line(std::string_view json_line) = 0;
    // Whole lines, each ending in '\n'; only called when takes_blocks() is true.
    virtual void write_block(std::string_view lines);
    // A sink read as lines arrive (a test's capture, standard output shared with other output) says no.
    virtual bool takes_blocks() const { return false; }
    // Hands on what the sink holds back (a window run's trace is followed live, frame by frame).
    virtual void flush() {}
};

class Trace {
  public:
    static bool enabled();
    static void set_sink(TraceSink* sink);  // nullptr turns the trace off; what was held back goes first
    // Hands on the lines held back, then the sink's own (call it on the frame loop's thread).
    static void flush();

    // `fields` is an object whose members follow frame, t and kind.
    static void emit(std::string_view kind, const nlohmann::ordered_json& fields);

    static void active(const SceneObject& o, bool on);
    static void scale(const SceneObject& o, Vec3 s);
    static void sprite(const SceneObject& o, const std::string* sprite_path);  // nullptr: no sprite
    static void color(const SceneObject& o, float r, float g, float b, float a);
    // A renderer's or collider's enabled flag; `component` is its type name.
    static void enabled(const SceneObject& o, std::string_view component, bool on);
    static void sound(const SceneObject& source, std::string_view clip, bool oneshot);
    static void volume(const SceneObject& source, float v);
    static void prefs(std::string_view key, const nlohmann::ordered_json& value);
    static void url(std::string_view address);
    static void quit();
    static void log(std::string_view level, std::string_view text);
};

}  // namespace engine
