#include "app/command.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "ads/register_ads.hpp"
#include "engine/app/app.hpp"
#include "engine/app/extensions.hpp"
#include "engine/app/resources.hpp"
#include "engine/app/runtime.hpp"
#include "engine/backend/headless/input_script.hpp"
#include "engine/backend/headless/runner.hpp"
#include "engine/backend/headless/trace_file.hpp"
#include "engine/backend/window_backend.hpp"
#include "engine/core/log.hpp"
#include "engine/core/trace.hpp"
#include "engine/files/files.hpp"
#include "engine/scene_io/loader.hpp"
#include "engine/scene_io/registry.hpp"
#include "game/register_game.hpp"
#include "sdk/java/jvm.hpp"

namespace mobgates {

using engine::extensions;
using engine::RunOptions;

namespace {

// A headless run without --seconds, --frames or a bot to end it stops here, so it cannot run for ever.
constexpr double default_headless_cap = 600.0;

constexpr const char* help_footer = R"(
A headless run lasts --seconds of run time or --frames frames, or until the app quits; without
them an --autoplay run ends when the bot is done (1.5 s after the finish panel opens) or after
the --screenshot frame, whichever is later, and any other run stops after 600 s.
Without a display, the window falls back to a headless --autoplay round. Run time is game time
until a full-screen ad pauses the app: game time then stands still while run time (script
times, --seconds, --at) goes on.

Input script (--input): one event a line, '#' starts a comment. An event fires in the first
frame whose run time at its start is at least T (seconds).
  T down TARGET       the pointer goes down          T up TARGET     the pointer goes up
  T move TARGET       the pointer moves              T tap TARGET    down in that frame, up in the next
  T key back          the Back key (Escape)
  T answer quit N     the next quit dialog answers N
  T answer popup N    the next pop-up answers N
  T quit              the app is asked to end
  T ad close          the full-screen ad on screen is closed (even before its close button shows)
  T ads OPERATION [KEY [VALUE]]   a call of the ad facade, its answers to the trace (kind ads):
      InterstitialShow, RewardShow [KEY [VALUE]], RewardShowIgnore [KEY [VALUE]] (no interval),
      QSupport.InterstitialShow, QSupport.RewardShow ..., QSupport.RewardShowIgnore ... (gated by
      the ads-off switch), BannerShow, BannerHide, DisableAds, EnableAds,
      RewardAddLoadingStatus, RewardRemoveLoadingStatus
TARGET is X,Y in screen pixels (origin top-left), @NAME (the first object active in the
hierarchy with that name), @TAG:NAME (the same, with that tag too) or @A/B/C (an object by its
path from the root); an object target is its world position projected to the screen. Double
quotes keep blanks and '#' inside a target: "@Main Camera".

Trace (--trace): JSON Lines; every line has frame (from 1), t (game time at the start of that
frame), run_t (run time, once it differs from t) and kind. Kinds: log (level, text), active (object, active), scale (object, scale),
sound (source, clip, oneshot), volume (source, volume), prefs (key, value), url (address),
analytics (name, params), java (op, class, method, args), sprite (object, sprite),
color (object, color [r, g, b, a]), enabled (object, component, enabled),
ad (op, format, unit, ...), ads (op, and the answer), pause (paused, reason), quit. What happens while the scene loads, before the first frame,
carries frame 1 and t 0.

Exit codes: 0 ok; 1 --check-scene findings, a screenshot or trace that could not be written, or a fault
during the run; 2 usage error, bad input script, or a scene that cannot be loaded.)";

int usage_error(const std::string& message) {
    std::cerr << "mobgates: " << message << "\nRun 'mobgates --help' to see the flags.\n";
    return 2;
}

std::filesystem::path default_data_dir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "mobgates";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "mobgates";
    return std::filesystem::current_path() / ".mobgates";
}

void register_everything() {
    auto& reg = engine::scene_io::Registry::global();
    engine::scene_io::register_engine_components(reg);
    register_game_components(reg);
    register_ads_components(reg);
    // The hooks are appended by the install functions, so they go in once per process.
    static bool installed = false;
    if (!installed) {
        installed = true;
        install_game_extensions(extensions());
        install_ads_extensions(extensions());
    }
}

// Renders the frame it is handed into the screenshot file.
class ScreenshotCapture : public engine::RenderBackend {
  public:
    ScreenshotCapture(std::filesystem::path file, int w, int h) : file_(std::move(file)), w_(w), h_(h) {}
    void present(const engine::DrawList& list) override {
        done = true;
        std::string error;
        const engine::WindowBackend* b = engine::window_backend(&error);
        if (!b) std::cerr << "mobgates: no screenshot: " << error << "\n";
        ok = b && b->render_png(list, w_, h_, file_);
    }
    bool done = false, ok = false;

  private:
    std::filesystem::path file_;
    int w_, h_;
};

// Several input sources as one, asked in order.
struct SourceChain : engine::InputSource {
    std::vector<engine::InputSource*> sources;
    void before_frame(uint64_t frame, double t, engine::InputState& state) override {
        for (auto* s : sources) s->before_frame(frame, t, state);
    }
    bool finished() const override {
        for (auto* s : sources)
            if (s->finished()) return true;
        return false;
    }
};

struct HeadlessLimits {
    std::optional<double> seconds;
    std::optional<uint64_t> frames;
    bool autoplay = false;
};

int run_headless(engine::Runtime& runtime, const RunOptions& o, HeadlessLimits limits,
                 const engine::ScriptParse* script) {
    engine::HeadlessRunner runner(runtime, static_cast<float>(o.dt));
    std::unique_ptr<engine::InputScript> input;
    if (script) {
        input = std::make_unique<engine::InputScript>(script->events, runtime.scene(), o.input.string());
        runner.add_source(input.get());
    }
    std::unique_ptr<engine::InputSource> bot;
    if (limits.autoplay) {
        if (!extensions().make_autoplay) {
            std::cerr << "mobgates: autoplay is not available in this build\n";
            return 2;
        }
        bot = extensions().make_autoplay(o);
        if (bot) runner.add_source(bot.get());
    }
    if (!limits.seconds && !limits.frames && !bot) limits.seconds = default_headless_cap;

    std::unique_ptr<ScreenshotCapture> shot;
    if (!o.screenshot.empty()) shot = std::make_unique<ScreenshotCapture>(o.screenshot, o.width, o.height);

    auto start = std::chrono::steady_clock::now();
    while (true) {
        if (limits.frames && runner.frames() >= *limits.frames) break;
        if (limits.seconds && engine::time_reached(runner.next_time(), *limits.seconds)) break;
        if (engine::App::quit_requested()) break;
        // A given length, or a screenshot still to take, wins over the bot, so that a script can go on after
        // the round (replay, menu) and the panel can be captured.
        if (bot && bot->finished() && !limits.seconds && !limits.frames && !(shot && !shot->done)) break;
        if (!limits.seconds && !limits.frames &&
            engine::time_reached(runner.next_time(), default_headless_cap * static_cast<double>(o.rounds)))
            break;
        for (auto& hook : extensions().per_frame) hook();
        bool capture = shot && !shot->done && engine::time_reached(runner.next_time(), o.screenshot_at);
        if (capture) {
            runtime.set_render_backend(shot.get());
            runner.step(true);
            runtime.set_render_backend(nullptr);
            // A frame drawn with nothing to draw still counts as drawn.
            if (!shot->done) shot->present(runtime.draw_list());
        } else {
            runner.step(false);
        }
    }
    double wall_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    int code = 0;
    if (shot && !shot->done) {
        std::cerr << "mobgates: the run ended before run time " << o.screenshot_at
                  << "; no screenshot written\n";
        code = 1;
    } else if (shot && !shot->ok) {
        std::cerr << "mobgates: " << o.screenshot.string() << ": cannot write the screenshot\n";
        code = 1;
    }
    if (bot && extensions().autoplay_summary)
        std::cout << extensions().autoplay_summary(runner.frames(), wall_ms) << "\n";
    return code;
}

int check_scene(engine::Runtime& runtime, const std::filesystem::path& file) {
    auto result = engine::scene_io::load_scene(runtime.scene(), file, {.create = false});
    if (!result) {
        std::cerr << result.error->to_string() << "\n";
        return 2;
    }
    std::vector<std::string> findings;
    std::string known;
    bool any = false;
    for (const auto& check : extensions().scene_checks) {
        known += (known.empty() ? "" : ", ") + check.name;
        if (!check.applies(runtime.scene())) continue;
        any = true;
        for (auto& f : check.run(runtime.scene())) findings.push_back(std::move(f));
    }
    for (auto& f : findings) std::cout << f << "\n";
    if (!any)
        std::cout << file.string() << ": none of the data checks ("
                  << (known.empty() ? "none built in" : known)
                  << ") is for this scene; only its load was checked\n";
    if (findings.empty()) std::cout << file.string() << ": ok\n";
    return findings.empty() ? 0 : 1;
}

struct Parsed {
    RunOptions options;
    std::string size = "720x1280";
    std::filesystem::path assets;
    std::filesystem::path check_file;
    bool check = false;
    bool screenshot_at_given = false;
    std::string log_level = "error";
    std::string java = "model";
};

// Value checks with plain messages; no description, so that --help shows only the form ("--seconds S").
CLI::Validator number_check(bool zero_ok) {
    return CLI::Validator(
        [zero_ok](std::string& s) -> std::string {
            double v = 0;
            if (!CLI::detail::lexical_cast(s, v) || !std::isfinite(v) || v < 0 || (!zero_ok && v == 0))
                return std::string("expected a number ") + (zero_ok ? ">= 0" : "> 0") + ", got " + s;
            return {};
        },
        "");
}
const CLI::Validator non_negative = number_check(true);
const CLI::Validator positive = number_check(false);
// Unsigned conversions take "-3" as a huge number, and one past the largest wraps round.
const CLI::Validator whole_number(
    [](std::string& s) -> std::string {
        uint64_t v = 0;
        if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos)
            return "expected a whole number >= 0, got " + s;
        if (std::from_chars(s.data(), s.data() + s.size(), v).ec != std::errc())
            return "expected a whole number up to 18446744073709551615, got " + s;
        return {};
    },
    "");

// What one run can get through: a billion frames take an hour or more even with nothing on screen.
constexpr uint64_t max_run_frames = 1'000'000'000;
// Below this a frame advances game time by less than its rounding.
constexpr double min_dt = 1e-6;
// The largest screen a frame is drawn on: a side of 8192 is 256 MB of pixels already.
constexpr int max_screen_side = 8192;

// Checks the values against each other once all are read.
std::string run_limits(const RunOptions& o) {
    auto text = [](double v) {
        std::ostringstream ss;
        ss << v;
        return ss.str();
    };
    if (o.frames && *o.frames > max_run_frames)
        return "--frames: at most " + std::to_string(max_run_frames) + ", got " + std::to_string(*o.frames);
    if (o.dt < min_dt) return "--dt: expected at least " + text(min_dt) + " seconds, got " + text(o.dt);
    for (auto [flag, value] :
         {std::pair{"--seconds", o.seconds.value_or(0)}, std::pair{"--at", o.screenshot_at}})
        if (value / o.dt > static_cast<double>(max_run_frames))
            return std::string(flag) + ": " + text(value) + " s at --dt " + text(o.dt) + " is more than " +
                   std::to_string(max_run_frames) + " frames";
    return {};
}
CLI::Validator quiet(CLI::Validator v) {
    v.description("");
    return v;
}

// Edits (insert, delete, change, swap of neighbours) that turn a into b.
size_t edit_distance(const std::string& a, const std::string& b) {
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// The flag a mistyped one most likely meant ("levle" -> "level"), or empty when none is close.
std::string closest_flag(const CLI::App& app, std::string word) {
    word.erase(0, word.find_first_not_of('-'));
    word = word.substr(0, word.find('='));
    if (word.empty()) return {};
    std::string best;
    size_t best_distance = word.size() <= 4 ? 2 : 3;  // one edit in a short word, two in a longer one
    for (const CLI::Option* opt : app.get_options()) {
        for (const std::string& name : opt->get_lnames()) {
            size_t dist = edit_distance(word, name);
            // A unique start of a longer name ("head" for "headless") counts as close.
            if (word.size() >= 3 && name.compare(0, word.size(), word) == 0) dist = std::min<size_t>(dist, 1);
            if (dist < best_distance && dist < name.size()) {
                best_distance = dist;
                best = "--" + name;
            }
        }
    }
    return best;
}

// What to say about arguments the command does not take.
std::string unexpected_message(const CLI::App& app, const std::vector<std::string>& extra) {
    const std::string& first = extra.front();
    if (first.size() > 1 && first[0] == '-') {
        std::string hint = closest_flag(app, first);
        return "unknown flag " + first.substr(0, first.find('=')) +
               (hint.empty() ? "" : "; did you mean " + hint + "?");
    }
    // Habits from the source folder's ./dev script.
    for (const char* verb : {"play", "test", "build", "bench", "package", "fuzz", "web"})
        if (first == verb)
            return "'" + first +
                   "' is a ./dev command, not an argument of mobgates: in the source folder run " + "./dev " +
                   first + (first == "play" ? " [mobgates flags]" : "") + ", or run mobgates with flags only";
    std::string hint = closest_flag(app, first);
    return "unexpected argument '" + first + "'; mobgates takes flags only" +
           (hint.empty() ? "" : " (did you mean " + hint + "?)");
}

// Returns -1 to go on, else the exit code.
int parse(int argc, char** argv, Parsed& p) {
    RunOptions& o = p.options;
    CLI::App app{"mobgates: a casual puzzle game. Without --headless it opens a window.", "mobgates"};
    app.footer(help_footer);
    app.get_formatter()->column_width(34);

    app.add_flag("--headless", o.headless, "No window; fixed time step");
    app.add_option("--seconds", o.seconds, "How long a headless run lasts, in seconds of run time")
        ->check(non_negative);
    app.add_option("--frames", o.frames, "How long a headless run lasts, in frames")->check(whole_number);
    app.add_option("--dt", o.dt, "Headless frame time in seconds (default 1/60)")->check(positive);
    app.add_option("--seed", o.seed, "Seed of the shared random generator")->check(whole_number);
    app.add_option("--scene", o.scene, "The scene to load (default ASSETS/scenes/main.json)");
    app.add_option("--size", p.size, "Screen size in pixels (default 720x1280)");
    app.add_option("--input", o.input, "Input script (see below)")->check(quiet(CLI::ExistingFile));
    app.add_option("--trace", o.trace, "Trace (see below) to FILE, or - for standard output");
    app.add_option(
        "--data-dir", o.data_dir,
        "The prefs and the analytics log (default $XDG_DATA_HOME/mobgates or ~/.local/share/mobgates)");
    app.add_option("--assets", p.assets,
                   "The assets folder, or a zip archive of it (default: beside the executable or the current "
                   "folder)")
        ->check(quiet(CLI::ExistingPath));
    app.add_flag("--autoplay", o.autoplay, "A bot plays a round as a person would");
    auto* rounds =
        app.add_option("--rounds", o.rounds,
                       "With --autoplay: rounds to play in one run, Replay between them (default 1)")
            ->check(whole_number);
    app.add_option("--autoplay-delay", o.autoplay_delay, "The bot's reaction time in seconds (default 0.6)")
        ->check(non_negative);
    // The menu has the buttons goLev_0 ... goLev_5; any other level has no button to press.
    const CLI::Validator menu_level(
        [](std::string& s) -> std::string {
            if (s.size() != 1 || s[0] < '0' || s[0] > '5') return "expected a level 0 ... 5, got " + s;
            return {};
        },
        "");
    app.add_option("--level", o.level, "The bot starts level K (0 ... 5) from the menu")->check(menu_level);
    app.add_option("--ads-sim", o.ads_sim, "What the simulated ad network answers (JSON)")
        ->check(quiet(CLI::ExistingFile));
    app.add_option("--java", p.java,
                   "The Java side of the ad layers: model (built in, the default) or jvm (the Java "
                   "libraries in an embedded JVM)")
        ->check(quiet(CLI::IsMember({"model", "jvm"})));
    app.add_option("--check-scene", p.check_file,
                   "Load a scene (FILE, or the --scene one) without running it and report what is wrong with "
                   "its data")
        ->expected(0, 1);
    app.add_option("--log", p.log_level,
                   "Lowest level of log line shown on standard error: info, warning, error or none (default "
                   "error); the trace gets every line")
        ->check(quiet(CLI::IsMember({"info", "warning", "error", "none"})));
    app.add_option("--screenshot", o.screenshot, "Write the frame drawn at run time --at as PNG");
    auto* at =
        app.add_option("--at", o.screenshot_at, "Run time in seconds of the --screenshot frame (default 0)")
            ->check(non_negative);

    app.add_option(
           "--renderer", o.renderer,
           "The window's renderer: auto (the GPU if there is a real one, else software), gpu, software")
        ->check(quiet(CLI::IsMember({"auto", "gpu", "software"})));

    for (auto [flag, form] : {std::pair{"--seconds", "S"},
                              {"--frames", "N"},
                              {"--dt", "SECONDS"},
                              {"--seed", "N"},
                              {"--scene", "FILE"},
                              {"--size", "WxH"},
                              {"--input", "FILE"},
                              {"--trace", "FILE|-"},
                              {"--data-dir", "DIR"},
                              {"--assets", "DIR"},
                              {"--autoplay-delay", "S"},
                              {"--level", "K"},
                              {"--rounds", "N"},
                              {"--ads-sim", "FILE"},
                              {"--java", "model|jvm"},
                              {"--check-scene", "[FILE]"},
                              {"--log", "LEVEL"},
                              {"--screenshot", "FILE"},
                              {"--at", "S"},
                              {"--renderer", "auto|gpu|software"}})
        app.get_option(flag)->type_name(form);

    // Unknown arguments are collected rather than refused, so the message can name the first one and guess.
    app.allow_extras();
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        return usage_error(e.what());
    }
    if (!app.remaining().empty()) return usage_error(unexpected_message(app, app.remaining()));
    p.check = app.count("--check-scene") > 0;
    p.screenshot_at_given = at->count() > 0;
    if (p.screenshot_at_given && o.screenshot.empty()) return usage_error("--at needs --screenshot FILE");
    if (rounds->count() > 0 && !o.autoplay) return usage_error("--rounds needs --autoplay");
    if (o.rounds == 0) return usage_error("--rounds: expected at least 1 round");

    if (std::string limit = run_limits(o); !limit.empty()) return usage_error(limit);

    static const std::regex size_form(R"((\d{1,5})x(\d{1,5}))");
    std::smatch m;
    if (!std::regex_match(p.size, m, size_form) || std::stoi(m[1]) <= 0 || std::stoi(m[2]) <= 0)
        return usage_error("--size: expected WxH in pixels, like 720x1280, got \"" + p.size + "\"");
    if (std::stoi(m[1]) > max_screen_side || std::stoi(m[2]) > max_screen_side)
        return usage_error("--size: at most " + std::to_string(max_screen_side) + " pixels a side, got \"" +
                           p.size + "\"");
    o.width = std::stoi(m[1]);
    o.height = std::stoi(m[2]);
    if (p.java == "jvm" && !sdk::java::jvm::available())
        return usage_error("--java jvm: this build has no JVM backend (no JDK was found when it was built)");
    return -1;
}

int run(int argc, char** argv) {
    Parsed p;
    if (int code = parse(argc, argv, p); code >= 0) return code;
    RunOptions& o = p.options;
    if (p.log_level == "none")
        engine::Log::set_console(false);
    else
        engine::Log::set_console_level(p.log_level == "info"      ? engine::LogLevel::info
                                       : p.log_level == "warning" ? engine::LogLevel::warning
                                                                  : engine::LogLevel::error);

    o.assets_dir =
        p.assets.empty() ? engine::Resources::find_default_root(argc > 0 ? argv[0] : "mobgates") : p.assets;
    if (std::string error; !engine::Files::mount(o.assets_dir, &error)) return usage_error("--assets: " + error);
    if (o.scene.empty()) o.scene = o.assets_dir / "scenes" / "main.json";
    if (p.check && !p.check_file.empty())
        o.check_scene = p.check_file;
    else if (p.check)
        o.check_scene = std::filesystem::path();
    // A data folder that cannot be made or written is no reason not to play: the prefs say so once and every
    // result of the run is reported as not kept.
    if (o.data_dir.empty()) o.data_dir = default_data_dir();

    std::unique_ptr<engine::FileTraceSink> trace;
    if (!o.trace.empty()) {
        std::string error;
        trace = engine::FileTraceSink::open(o.trace, &error);
        if (!trace) {
            std::cerr << "mobgates: " << error << "\n";
            return 2;
        }
        engine::Trace::set_sink(trace.get());
    }
    struct TraceOff {
        ~TraceOff() { engine::Trace::set_sink(nullptr); }
    } trace_off;

    if (p.java == "jvm") {
        sdk::java::jvm::set_options({.classpath = {}, .assets_dir = o.assets_dir});
        // The JVM itself starts on the first crossing; what would stop it is told here.
        if (std::string why = sdk::java::jvm::problem(); !why.empty())
            return usage_error("--java jvm: " + why);
        sdk::java::set_backend(sdk::java::Backend::Jvm);
    }
    struct ModelAgain {
        ~ModelAgain() { sdk::java::set_backend(sdk::java::Backend::Model); }
    } model_again;
    register_everything();
    // After the ad layer has added its own script events.
    engine::ScriptParse script;
    if (!o.input.empty()) {
        script = engine::load_input_script(o.input);
        if (!script) {
            std::cerr << script.error << "\n";
            return 2;
        }
    }
    for (auto& hook : extensions().before_load) hook(o);

    engine::Runtime runtime(engine::runtime_config(o));

    int code = 0;
    std::string backend_error;
    if (o.check_scene) {
        code = check_scene(runtime, o.check_scene->empty() ? o.scene : *o.check_scene);
    } else {
        auto loaded = engine::scene_io::load_scene(runtime.scene(), o.scene);
        if (!loaded) {
            // The hooks still run: what before_load started is wound down.
            std::cerr << loaded.error->to_string() << "\n";
            code = 2;
        } else if (o.headless) {
            code = run_headless(runtime, o, {o.seconds, o.frames, o.autoplay},
                                o.input.empty() ? nullptr : &script);
        } else if (const engine::WindowBackend* wb = engine::window_backend(&backend_error);
                   wb && wb->display_available()) {
            // The window takes one extra source: the script and the bot go in as a chain.
            SourceChain chain;
            std::unique_ptr<engine::InputScript> input;
            if (!o.input.empty()) {
                input =
                    std::make_unique<engine::InputScript>(script.events, runtime.scene(), o.input.string());
                chain.sources.push_back(input.get());
            }
            std::unique_ptr<engine::InputSource> bot;
            if (o.autoplay && extensions().make_autoplay) bot = extensions().make_autoplay(o);
            if (bot) chain.sources.push_back(bot.get());
            code = wb->run_window(runtime, o, chain.sources.empty() ? nullptr : &chain);
        } else {
            // The same round as --headless --autoplay: it ends when the bot is done, after the finish panel.
            if (!backend_error.empty()) std::cerr << "mobgates: " << backend_error << "\n";
            std::cerr << "no display: running a headless autoplay round instead\n";
            RunOptions fallback = o;
            fallback.headless = true;
            fallback.autoplay = static_cast<bool>(extensions().make_autoplay);
            code = run_headless(runtime, fallback, {o.seconds, o.frames, fallback.autoplay},
                                o.input.empty() ? nullptr : &script);
        }
    }
    for (auto& hook : extensions().after_run) hook();
    if (code == 0 && engine::App::faulted()) code = 1;
    engine::Trace::flush();
    if (trace && !trace->error().empty()) {
        std::cerr << "mobgates: " << trace->error() << "\n";
        if (code == 0) code = 1;
    }
    return code;
}

}  // namespace

void register_game_parts() {
    register_everything();
}

int run_command(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "mobgates: error: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace mobgates
