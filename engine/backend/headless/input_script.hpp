// SPDX-License-Identifier: MIT
// The input script of headless runs: one event a line, "T VERB ...", '#' starts a comment.
//
//   T down TARGET | T up TARGET | T move TARGET | T tap TARGET     the pointer (tap: down now, up next frame)
//   T key back                                                     the Back key (Escape)
//   T answer quit N | T answer popup N                             the next dialog of that kind answers N
//   T quit                                                         the app is asked to end
//   T VERB ARGS...                                                 an event another layer added
//   (ScriptCommands)
//
// TARGET is "X,Y" (pixels, origin top-left), "@NAME" (first object active in the hierarchy with that name),
// "@TAG:NAME" (the same with that tag too) or "@A/B/C" (by path from a root). An object target is its world
// position projected to the screen by the main camera, worked out when the event fires. An event fires in the
// first frame whose run time at its start is at least T (the same as game time until a full-screen ad pauses
// the app; the script goes on meanwhile). Double quotes keep blanks and '#' inside a word:
// "@Main Camera", @"Game/Main Camera".
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/input/input_source.hpp"

namespace engine {

class Scene;

struct ScriptTarget {
    enum class Kind { none, pixels, name, tag_name, path } kind = Kind::none;
    Vec2 pixels{};
    std::string tag, name;  // name holds the path for Kind::path
    std::string text;       // as written, for messages
};

struct ScriptEvent {
    enum class Kind {
        down,
        up,
        move,
        tap,
        key_back,
        answer_quit,
        answer_popup,
        quit,
        command
    } kind = Kind::quit;
    double time = 0;
    ScriptTarget target;
    int value = 0;
    std::vector<std::string> words;  // command: the verb, then its arguments
    int line = 0;
};

struct ScriptParse {
    std::vector<ScriptEvent> events;  // sorted by time, lines of equal time in file order
    std::string error;                // "FILE:LINE: what is wrong"; empty when the script is good
    explicit operator bool() const { return error.empty(); }
};

ScriptParse parse_input_script(std::string_view text, std::string_view file_name);
ScriptParse load_input_script(const std::filesystem::path& file);

class InputScript : public InputSource {
  public:
    // Events fire against `scene` (targets are found in it when they fire).
    InputScript(std::vector<ScriptEvent> events, Scene& scene, std::string file_name = "input");

    void before_frame(uint64_t frame, double t, InputState& state) override;
    // Events still to fire.
    std::size_t pending() const { return events_.size() - next_; }
    // The app was away (in the background) from `from` to `to` on the script's clock: the pointer and key
    // events timed in that span are dropped, each said as an error (a skipped event, as a target not there),
    // since an app away gets no touch or key. Answers, commands and quit still fire, once it is back.
    void drop_input_while_away(double from, double to);

  private:
    bool resolve(const ScriptEvent& e, Vec2& out) const;

    std::vector<ScriptEvent> events_;
    std::vector<bool> dropped_;  // by event index
    std::size_t next_ = 0;
    Scene* scene_;
    std::string file_name_;
    bool up_next_frame_ = false;
};

}  // namespace engine
