#include "app/session.hpp"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <optional>
#include <vector>

#include "ads/register_ads.hpp"
#include "app/command.hpp"
#include "app/game_info.hpp"
#include "engine/app/app.hpp"
#include "engine/app/extensions.hpp"
#include "engine/app/runtime.hpp"
#include "engine/app/script_commands.hpp"
#include "engine/backend/headless/input_script.hpp"
#include "engine/backend/headless/runner.hpp"
#include "engine/backend/headless/trace_file.hpp"
#include "engine/backend/window_backend.hpp"
#include "engine/core/app_pause.hpp"
#include "engine/core/log.hpp"
#include "engine/core/screen.hpp"
#include "engine/core/trace.hpp"
#include "engine/files/files.hpp"
#include "engine/input/scripted_pointer.hpp"
#include "engine/scene_io/loader.hpp"
#include "engine/scene_io/registry.hpp"
#include "game/register_game.hpp"
#include "sdk/java/jvm.hpp"
#include "sdk/java/makers_classes.hpp"
#include "sdk/mobile_ads/simulation.hpp"

namespace mobgates {

using engine::extensions;
using engine::RunOptions;

namespace {

// A headless run without --seconds, --frames or a bot to end it stops here, so it cannot run for ever.
constexpr double default_headless_cap = 600.0;

// Renders the frame it is handed into the screenshot file, at the screen's size.
class ScreenshotCapture : public engine::RenderBackend {
  public:
    explicit ScreenshotCapture(std::filesystem::path file) : file_(std::move(file)) {}
    void present(const engine::DrawList& list) override {
        done = true;
        std::string error;
        const engine::WindowBackend* b = engine::window_backend(&error);
        if (!b) std::cerr << "mobgates: no screenshot: " << error << "\n";
        ok = b && b->render_png(list, engine::Screen::width(), engine::Screen::height(), file_);
    }
    bool done = false, ok = false;

  private:
    std::filesystem::path file_;
};

// Several input sources as one, asked in order. The input script reads the device's clock: run time plus the
// time the app spent suspended.
struct SourceChain : engine::InputSource {
    std::vector<engine::InputSource*> sources;
    engine::InputSource* script = nullptr;
    double script_ahead = 0;
    void before_frame(uint64_t frame, double t, engine::InputState& state) override {
        for (auto* s : sources) s->before_frame(frame, s == script ? t + script_ahead : t, state);
    }
};

// "T app pause" and "T app resume": read by the session itself, since no frame runs while the app is away.
bool is_app_event(const engine::ScriptEvent& e) {
    return e.kind == engine::ScriptEvent::Kind::command && !e.words.empty() && e.words[0] == "app";
}

}  // namespace

struct Session::Impl {
    Flags flags;
    std::unique_ptr<engine::FileTraceSink> trace;
    bool trace_set = false;
    bool jvm = false;
    bool hooks_ran = false;
    bool ended = false;
    std::unique_ptr<engine::Runtime> runtime;
    engine::ScriptParse script;
    std::unique_ptr<engine::InputScript> input;
    std::unique_ptr<engine::InputSource> bot;
    std::unique_ptr<ScreenshotCapture> shot;
    SourceChain sources;

    // Limits of a headless run; a window runs until --frames, --seconds or the app's quit.
    std::optional<double> seconds;
    std::optional<uint64_t> frame_limit;

    // The input: a headless run carries the sources' pointer from frame to frame; a run with a platform
    // (window, page, Java host) takes the platform's events, and a script or bot drives the frames it acts
    // in.
    engine::InputState carried{};
    engine::EventInput events;
    engine::ScriptedPointer scripted;

    uint64_t frames = 0;
    double next_time = 0;

    // The app's life cycle: the script's app events in time order, the next one due, whether the app is
    // suspended and for how long it has been, in all.
    std::vector<engine::ScriptEvent> app_events;
    std::size_t next_app = 0;
    // Away for either of two reasons, each undone only by itself: the script's "app pause", and the
    // platform's (the window minimised, the Java launcher's).
    bool script_away = false, platform_away = false;
    bool suspended = false;
    double suspended_for = 0;
    double away_since = 0;  // the script time the app last went away at
    std::optional<std::chrono::steady_clock::time_point> started, stopped;

    const RunOptions& o() const { return flags.options; }
    bool over() const;
    engine::InputState input_for(uint64_t frame);
    // One reason for being away set at script time `at`; the app is away while any reason holds.
    void set_away(bool& reason, bool away, double at);
};

Session::Session(engine::Context* context)
    : own_context_(context ? nullptr : std::make_unique<engine::Context>()),
      context_(context ? context : own_context_.get()),
      in_process_(*context_),
      impl_(std::make_unique<Impl>()) {}

Session::~Session() {
    engine::Context::UseOnThisThread use(*context_);
    if (!impl_->ended) quit(0);
    // The objects go while the trace is still there to hear about it.
    impl_->input.reset();
    impl_->bot.reset();
    impl_->runtime.reset();
    if (impl_->jvm) sdk::java::set_backend(sdk::java::Backend::Model);
    if (impl_->trace_set) engine::Trace::set_sink(nullptr);
    impl_.reset();
}

engine::Runtime& Session::runtime() {
    return *impl_->runtime;
}

const RunOptions& Session::options() const {
    return impl_->o();
}

uint64_t Session::frames() const {
    return impl_->frames;
}

int Session::init(const Flags& flags) {
    engine::Context::UseOnThisThread use(*context_);
    Impl& m = *impl_;
    m.flags = flags;
    const RunOptions& o = m.o();
    // Before anything is shown or filed under the game's name.
    engine::App::set_game(game_info());

    if (std::string error; !engine::Files::mount(o.assets_dir, &error))
        return usage_error("--assets: " + error);
    // A data folder that cannot be made or written is no reason not to play: the prefs say so once and every
    // result of the run is reported as not kept.

    if (!o.trace.empty()) {
        std::string error;
        m.trace = engine::FileTraceSink::open(o.trace, &error);
        if (!m.trace) {
            std::cerr << "mobgates: " << error << "\n";
            return 2;
        }
        engine::Trace::set_sink(m.trace.get());
        m.trace_set = true;
    }

    if (flags.java == "jvm") {
        sdk::java::jvm::set_options({.classpath = {}, .assets_dir = o.assets_dir});
        // The JVM starts here, before the run, so a jar or class that does not load is a start-up error and
        // not a call the ad layer swallows later.
        if (std::string why = sdk::java::jvm::problem(); !why.empty())
            return usage_error("--java jvm: " + why);
        if (std::string why = sdk::java::jvm::load_classes(sdk::java::makers_classes()); !why.empty())
            return usage_error("--java jvm: " + why);
        sdk::java::set_backend(sdk::java::Backend::Jvm);
        m.jvm = true;
    }
    register_game_parts();
    engine::ScriptCommands::add("app",
                                {[](const std::vector<std::string>& args) -> std::string {
                                     if (args.size() == 1 && (args[0] == "pause" || args[0] == "resume"))
                                         return {};
                                     return "expected 'app pause' or 'app resume'";
                                 },
                                 nullptr});
    // After the ad layer has added its own script events.
    if (!o.input.empty()) {
        m.script = engine::load_input_script(o.input);
        if (!m.script) {
            std::cerr << m.script.error << "\n";
            return 2;
        }
    }

    // One read of the file; each area takes its own keys from the document.
    nlohmann::json ads_sim = nlohmann::json::object();
    if (!o.ads_sim.empty()) {
        try {
            ads_sim = sdk::mobile_ads::Simulation::read_file(o.ads_sim);
        } catch (const std::exception& e) {
            std::cerr << "mobgates: --ads-sim: " << e.what() << "\n";
            return 2;
        }
    }
    m.hooks_ran = true;
    const engine::RunSetup setup{o, ads_sim};
    for (auto& hook : extensions().before_load)
        if (std::string error = hook(setup); !error.empty()) {
            std::cerr << "mobgates: " << error << "\n";
            return 2;
        }

    m.runtime = std::make_unique<engine::Runtime>(engine::runtime_config(o));
    if (o.check_scene) return 0;

    auto loaded = engine::scene_io::load_scene(m.runtime->scene(), o.scene);
    if (!loaded) {
        std::cerr << "mobgates: " << loaded.error->to_string() << "\n";
        return 2;
    }
    // Every input is read and checked: from here on the trace file is written.
    if (m.trace) m.trace->begin();
    if (!o.input.empty()) {
        std::vector<engine::ScriptEvent> events;
        for (auto& e : m.script.events) (is_app_event(e) ? m.app_events : events).push_back(e);
        m.input =
            std::make_unique<engine::InputScript>(std::move(events), m.runtime->scene(), o.input.string());
        m.sources.sources.push_back(m.input.get());
        m.sources.script = m.input.get();
    }
    if (o.autoplay) {
        if (!extensions().make_autoplay) {
            std::cerr << "mobgates: autoplay is not available in this build\n";
            return 2;
        }
        m.bot = extensions().make_autoplay(o);
        if (m.bot) m.sources.sources.push_back(m.bot.get());
    }
    m.seconds = o.seconds;
    m.frame_limit = o.frames;
    if (o.headless && !m.seconds && !m.frame_limit && !m.bot) m.seconds = default_headless_cap;
    if (!o.screenshot.empty()) m.shot = std::make_unique<ScreenshotCapture>(o.screenshot);
    return 0;
}

bool Session::Impl::over() const {
    // Sent away by the script with no return to come: nothing would ever run again.
    if (script_away && next_app == app_events.size() && o().headless) return true;
    if (frame_limit && frames >= *frame_limit) return true;
    if (seconds && engine::time_reached(next_time, *seconds)) return true;
    if (engine::App::quit_requested()) return true;
    if (!o().headless) return false;
    // A given length, or a screenshot still to take, wins over the bot, so that a script can go on after the
    // round (replay, menu) and the panel can be captured.
    if (bot && bot->finished() && !seconds && !frame_limit && !(shot && !shot->done)) return true;
    return !seconds && !frame_limit &&
           engine::time_reached(next_time, default_headless_cap * static_cast<double>(o().rounds));
}

engine::InputState Session::Impl::input_for(uint64_t frame) {
    if (!o().headless) {
        engine::InputState real = events.take();
        return sources.sources.empty() ? real : scripted.frame(real, sources, frame, next_time);
    }
    // Held and position carry over between frames; the edges belong to one frame.
    carried.pointer_down = false;
    carried.pointer_up = false;
    carried.escape_down = false;
    sources.before_frame(frame, next_time, carried);
    return carried;
}

void Session::event(const engine::InputEvent& e) {
    engine::Context::UseOnThisThread use(*context_);
    impl_->events.event(e);
}

bool Session::iterate(float dt) {
    engine::Context::UseOnThisThread use(*context_);
    Impl& m = *impl_;
    if (m.ended || !m.runtime || m.over()) {
        if (!m.stopped) m.stopped = std::chrono::steady_clock::now();
        return false;
    }
    if (!m.started) m.started = std::chrono::steady_clock::now();
    const double device_time = m.next_time + m.suspended_for;
    while (m.next_app < m.app_events.size() &&
           engine::time_reached(device_time, m.app_events[m.next_app].time)) {
        const engine::ScriptEvent& e = m.app_events[m.next_app++];
        m.set_away(m.script_away, e.words.at(1) == "pause", e.time);
    }
    if (m.suspended) {
        m.suspended_for += dt;
        m.sources.script_ahead = m.suspended_for;
        return !m.over();
    }
    // The simulated SDKs hand over what their threads have answered.
    for (auto& hook : extensions().per_frame) hook();
    const uint64_t frame = m.frames + 1;
    const engine::InputState state = m.input_for(frame);

    engine::Runtime& rt = *m.runtime;
    const bool capture = m.shot && !m.shot->done && engine::time_reached(m.next_time, m.o().screenshot_at);
    // Without a window the frame is drawn only for the screenshot.
    const bool borrowed = capture && !rt.render_backend();
    if (borrowed) rt.set_render_backend(m.shot.get());
    rt.frame(dt, state, true);
    if (borrowed) rt.set_render_backend(nullptr);
    // A frame drawn with nothing to draw, or drawn in the window, is captured from its list.
    if (capture && !m.shot->done) m.shot->present(rt.draw_list());

    m.frames = frame;
    const engine::Clock& c = rt.scene().clock();
    m.next_time = c.run_time + static_cast<double>(c.run_delta);
    return true;
}

namespace {
// Lines standard output could not take (a full disk, /dev/full) are a result nobody got: the run fails.
int output_written(int code) {
    errno = 0;
    std::cout.flush();
    if (std::cout) return code;
    std::cerr << "mobgates: standard output: cannot write: " << std::strerror(errno ? errno : EIO) << "\n";
    return code == 0 ? 1 : code;
}
}  // namespace

int Session::check_scene() {
    engine::Context::UseOnThisThread use(*context_);
    Impl& m = *impl_;
    const std::filesystem::path file = m.o().check_scene->empty() ? m.o().scene : *m.o().check_scene;
    engine::Scene& scene = m.runtime->scene();
    auto result = engine::scene_io::load_scene(scene, file, {.create = false});
    if (!result) {
        std::cerr << "mobgates: " << result.error->to_string() << "\n";
        return 2;
    }
    if (m.trace) m.trace->begin();
    std::vector<std::string> findings;
    std::string known;
    bool any = false;
    for (const auto& check : extensions().scene_checks) {
        known += (known.empty() ? "" : ", ") + check.name;
        if (!check.applies(scene)) continue;
        any = true;
        for (auto& f : check.run(scene)) findings.push_back(std::move(f));
    }
    // Findings quote names from the file: no raw control bytes reach the terminal.
    const std::string name = engine::printable(file.string());
    for (auto& f : findings) std::cout << engine::printable(f) << "\n";
    if (!any)
        std::cout << name << ": none of the data checks (" << (known.empty() ? "none built in" : known)
                  << ") is for this scene; only its load was checked\n";
    if (findings.empty()) std::cout << name << ": ok\n";
    return output_written(findings.empty() ? 0 : 1);
}

void Session::Impl::set_away(bool& reason, bool away, double at) {
    if (!runtime) return;
    reason = away;
    const bool now = script_away || platform_away;
    if (now == suspended) return;
    suspended = now;
    // A phone hands an app in the background no touch or key: the script's, timed then, never arrive.
    if (now)
        away_since = at;
    else if (input)
        input->drop_input_while_away(away_since, at);
    if (engine::Trace::enabled()) engine::Trace::emit("pause", {{"paused", now}, {"reason", "app"}});
    // Back in front, the sound goes on unless a full-screen ad still holds the app.
    runtime->audio().set_paused(now || engine::AppPause::paused());
}

void Session::suspend(bool suspended) {
    engine::Context::UseOnThisThread use(*context_);
    Impl& m = *impl_;
    // On the script's clock, which goes on while the app is away.
    m.set_away(m.platform_away, suspended, m.next_time + m.suspended_for);
}

bool Session::suspended() const {
    return impl_->suspended;
}

int Session::quit(int code) {
    engine::Context::UseOnThisThread use(*context_);
    Impl& m = *impl_;
    if (m.ended) return code;
    m.ended = true;
    if (m.runtime && !m.o().check_scene && code == 0) {
        if (m.shot && !m.shot->done && m.o().headless) {
            std::cerr << "mobgates: the run ended before run time " << m.o().screenshot_at
                      << "; no screenshot written\n";
            code = 1;
        } else if (m.shot && m.shot->done && !m.shot->ok) {
            std::cerr << "mobgates: " << m.o().screenshot.string() << ": cannot write the screenshot\n";
            code = 1;
        }
        if (m.bot && m.o().headless && extensions().autoplay_summary) {
            const auto end = m.stopped.value_or(std::chrono::steady_clock::now());
            const double wall_ms =
                m.started ? std::chrono::duration<double, std::milli>(end - *m.started).count() : 0.0;
            std::cout << extensions().autoplay_summary(m.frames, wall_ms) << "\n";
            code = output_written(code);
        }
    }
    if (m.hooks_ran)
        for (auto& hook : extensions().after_run) hook();
    if (code == 0 && engine::App::faulted()) code = 1;
    if (m.trace_set) {
        engine::Trace::flush();
        if (!m.trace->error().empty()) {
            std::cerr << "mobgates: " << m.trace->error() << "\n";
            if (code == 0) code = 1;
        }
    }
    return code;
}

void register_game_parts() {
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

}  // namespace mobgates
