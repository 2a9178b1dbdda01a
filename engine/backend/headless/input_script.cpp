#include "engine/backend/headless/input_script.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

#include "engine/app/answers.hpp"
#include "engine/app/app.hpp"
#include "engine/app/script_commands.hpp"
#include "engine/backend/headless/runner.hpp"
#include "engine/core/app_pause.hpp"
#include "engine/core/float_text.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/files/files.hpp"
#include "engine/render/camera.hpp"

namespace engine {

namespace {

// The pointer's verbs, read from a script and named again in messages about an event.
struct PointerVerb {
    const char* word;
    ScriptEvent::Kind kind;
};
constexpr PointerVerb pointer_verbs[] = {{"down", ScriptEvent::Kind::down},
                                         {"up", ScriptEvent::Kind::up},
                                         {"move", ScriptEvent::Kind::move},
                                         {"tap", ScriptEvent::Kind::tap}};

// Words are separated by blanks; double quotes keep blanks and '#' inside a word ("@Main Camera") and are
// dropped; '#' outside quotes starts a comment. Returns false on a quote left open.
bool split_words(std::string_view line, std::vector<std::string>& words) {
    words.clear();
    std::string word;
    bool in_word = false, quoted = false;
    for (char ch : line) {
        if (quoted) {
            if (ch == '"')
                quoted = false;
            else
                word += ch;
            continue;
        }
        if (ch == '#') break;
        if (ch == ' ' || ch == '\t' || ch == '\r') {
            if (in_word) words.push_back(std::move(word));
            word.clear();
            in_word = false;
            continue;
        }
        in_word = true;
        if (ch == '"')
            quoted = true;
        else
            word += ch;
    }
    if (in_word) words.push_back(std::move(word));
    return !quoted;
}

bool parse_double(std::string_view s, double& out) {
    return read_number(s, out);
}

bool parse_int(std::string_view s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// Returns an empty string when good, else what is wrong.
std::string parse_target(std::string_view s, ScriptTarget& t) {
    t.text = std::string(s);
    if (s.starts_with('@')) {
        std::string_view rest = s.substr(1);
        if (rest.empty()) return "empty object name in target \"" + t.text + "\"";
        if (auto colon = rest.find(':'); colon != std::string_view::npos) {
            t.kind = ScriptTarget::Kind::tag_name;
            t.tag = std::string(rest.substr(0, colon));
            t.name = std::string(rest.substr(colon + 1));
            if (t.tag.empty() || t.name.empty()) return "bad target \"" + t.text + "\" (expected @TAG:NAME)";
        } else if (rest.find('/') != std::string_view::npos) {
            t.kind = ScriptTarget::Kind::path;
            t.name = std::string(rest);
        } else {
            t.kind = ScriptTarget::Kind::name;
            t.name = std::string(rest);
        }
        return {};
    }
    auto comma = s.find(',');
    double x = 0, y = 0;
    if (comma == std::string_view::npos || !parse_double(s.substr(0, comma), x) ||
        !parse_double(s.substr(comma + 1), y))
        return "bad target \"" + t.text + "\" (expected X,Y or @NAME or @TAG:NAME or @A/B/C)";
    t.kind = ScriptTarget::Kind::pixels;
    t.pixels = {static_cast<float>(x), static_cast<float>(y)};
    return {};
}

std::string parse_line(const std::vector<std::string>& w, ScriptEvent& e) {
    // "inf" would be a time that never comes: an event that can never fire is a mistake in the script.
    if (!parse_double(w[0], e.time) || !(e.time >= 0) || !std::isfinite(e.time))
        return "bad time \"" + std::string(w[0]) + "\" (expected a finite number of seconds >= 0)";
    if (w.size() < 2) return "missing event after the time";
    std::string_view verb = w[1];
    auto want = [&](std::size_t n, std::string_view form) -> std::string {
        if (w.size() != n) return "expected \"T " + std::string(form) + "\"";
        return {};
    };
    using K = ScriptEvent::Kind;
    for (const PointerVerb& p : pointer_verbs)
        if (verb == p.word) {
            e.kind = p.kind;
            if (auto err = want(3, std::string(verb) + " TARGET"); !err.empty()) return err;
            return parse_target(w[2], e.target);
        }
    if (verb == "key") {
        if (w.size() != 3 || w[2] != "back") return "expected \"T key back\"";
        e.kind = K::key_back;
        return {};
    }
    if (verb == "answer") {
        if (w.size() != 4 || (w[2] != "quit" && w[2] != "popup"))
            return "expected \"T answer quit N\" or \"T answer popup N\"";
        e.kind = w[2] == "quit" ? K::answer_quit : K::answer_popup;
        if (!parse_int(w[3], e.value))
            return "bad answer \"" + std::string(w[3]) + "\" (expected an integer from " +
                   std::to_string(std::numeric_limits<int>::min()) + " to " +
                   std::to_string(std::numeric_limits<int>::max()) + ")";
        return {};
    }
    if (verb == "quit") {
        e.kind = K::quit;
        return want(2, "quit");
    }
    if (const ScriptCommand* c = ScriptCommands::find(verb)) {
        e.kind = K::command;
        e.words.assign(w.begin() + 1, w.end());
        std::vector<std::string> args(w.begin() + 2, w.end());
        return c->check ? c->check(args) : std::string();
    }
    std::string known = "down, up, move, tap, key, answer";
    for (const std::string& v : ScriptCommands::verbs()) known += ", " + v;
    return "unknown event \"" + std::string(verb) + "\" (expected " + known + " or quit)";
}

}  // namespace

ScriptParse parse_input_script(std::string_view text, std::string_view file_name) {
    ScriptParse out;
    int line_no = 0;
    std::vector<std::string> words;
    // Some editors start a UTF-8 file with a byte-order mark; it is not part of the first time.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    while (!text.empty()) {
        auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        ++line_no;
        const bool closed = split_words(line, words);
        if (closed && words.empty()) continue;
        ScriptEvent e;
        e.line = line_no;
        if (std::string err = closed ? parse_line(words, e) : "a double quote is not closed"; !err.empty()) {
            out.events.clear();
            // The line's words come back in the message: printable, so a stray byte cannot reach a terminal.
            out.error = printable(std::string(file_name) + ":" + std::to_string(line_no) + ": " + err);
            return out;
        }
        out.events.push_back(std::move(e));
    }
    std::stable_sort(out.events.begin(), out.events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.time < b.time; });
    return out;
}

ScriptParse load_input_script(const std::filesystem::path& file) {
    std::string why;
    auto text = Files::read(file, &why);
    if (!text) {
        ScriptParse out;
        out.error = file.string() + ": " +
                    (why.find(too_large) != std::string::npos ? too_large : "cannot open the input script");
        return out;
    }
    return parse_input_script(*text, file.string());
}

InputScript::InputScript(std::vector<ScriptEvent> events, Scene& scene, std::string file_name)
    : events_(std::move(events)), scene_(&scene), file_name_(std::move(file_name)) {}

void InputScript::drop_input_while_away(double from, double to) {
    for (std::size_t i = next_; i < events_.size() && events_[i].time < to; ++i) {
        const ScriptEvent& e = events_[i];
        const char* verb = e.kind == ScriptEvent::Kind::key_back ? "key back" : nullptr;
        for (const PointerVerb& p : pointer_verbs)
            if (e.kind == p.kind) verb = p.word;
        if (!verb || e.time < from) continue;
        dropped_.resize(events_.size());
        dropped_[i] = true;
        // Said in the frame the app is back in, which is where the trace stamps it.
        char at[32];
        const std::string time(at, write_shortest(at, at + sizeof at, e.time));
        std::string text = file_name_ + ":" + std::to_string(e.line) + ": '" + verb + "' at " + time +
                           " s came while the app was away: dropped";
        RunClock::post([text = std::move(text)] { Log::error(text); });
    }
}

bool InputScript::resolve(const ScriptEvent& e, Vec2& out) const {
    const ScriptTarget& t = e.target;
    if (t.kind == ScriptTarget::Kind::pixels) {
        out = t.pixels;
        return true;
    }
    SceneObject* o = nullptr;
    if (t.kind == ScriptTarget::Kind::name) {
        o = scene_->find(t.name);
    } else if (t.kind == ScriptTarget::Kind::path) {
        o = scene_->find_path(t.name);
    } else if (t.kind == ScriptTarget::Kind::tag_name) {
        for (SceneObject* c : scene_->find_with_tag(t.tag))
            if (c->name() == t.name) {
                o = c;
                break;
            }
    }
    std::string where = file_name_ + ":" + std::to_string(e.line) + ": ";
    // Reported from inside the frame the event belongs to, so the trace stamps it with that frame, not the
    // one before (this runs ahead of the frame's clock); on the run clock, which goes on under a pause.
    auto report = [](std::string text) { RunClock::post([text = std::move(text)] { Log::error(text); }); };
    if (!o) {
        report(where + "no object for target " + t.text);
        return false;
    }
    Camera* cam = Camera::main();
    if (!cam) {
        report(where + "no main camera to place target " + t.text);
        return false;
    }
    Vec3 s = cam->world_to_screen(o->transform().position());
    out = {s.x, s.y};
    return true;
}

void InputScript::before_frame(uint64_t, double t, InputState& state) {
    if (up_next_frame_) {
        up_next_frame_ = false;
        state.pointer_up = true;
        state.pointer_held = false;
    }
    using K = ScriptEvent::Kind;
    while (next_ < events_.size() && time_reached(t, events_[next_].time)) {
        if (!dropped_.empty() && dropped_[next_]) {
            ++next_;
            continue;
        }
        const ScriptEvent& e = events_[next_++];
        switch (e.kind) {
            case K::down:
            case K::up:
            case K::move:
            case K::tap: {
                Vec2 p;
                if (!resolve(e, p)) break;
                state.pointer_position = p;
                if (e.kind == K::down || e.kind == K::tap) {
                    state.pointer_down = true;
                    state.pointer_held = true;
                }
                if (e.kind == K::up) {
                    state.pointer_up = true;
                    state.pointer_held = false;
                }
                if (e.kind == K::tap) up_next_frame_ = true;
                break;
            }
            case K::key_back:
                state.escape_down = true;
                break;
            case K::answer_quit:
                Answers::push("quit", e.value);
                break;
            case K::answer_popup:
                Answers::push("popup", e.value);
                break;
            // Posted, so that it happens inside this frame (after its clock has advanced) as a quit made by
            // the game would, and is traced with this frame's number and time; on the run clock, so that it
            // ends a run paused under an ad too.
            case K::quit:
                RunClock::post([] { App::quit(); });
                break;
            // On the run clock: inside this frame, paused or not.
            case K::command:
                if (const ScriptCommand* c = ScriptCommands::find(e.words[0]); c && c->run)
                    RunClock::post([run = c->run, args = std::vector<std::string>(
                                                      e.words.begin() + 1, e.words.end())] { run(args); });
                break;
        }
    }
}

}  // namespace engine
