// The game in a web page: the same set-up as the command's window run, with the frames handed out by the
// browser (one callback a display frame) instead of a loop of our own, and the data folder kept in the
// browser's storage. index.html passes the arguments (--size, --renderer, and from the page address --seed,
// --level, --autoplay, --trace -) and mounts the storage before this starts.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "app/command.hpp"
#include "engine/app/answers.hpp"
#include "engine/app/app.hpp"
#include "engine/app/extensions.hpp"
#include "engine/app/prefs.hpp"
#include "engine/app/runtime.hpp"
#include "engine/app/storage.hpp"
#include "engine/backend/headless/trace_file.hpp"
#include "engine/backend/sdl/window_session.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/trace.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene_io/loader.hpp"
#include "game/autoplay/autoplay.hpp"

namespace {

struct Page {
    engine::RunOptions options;
    std::unique_ptr<engine::FileTraceSink> trace;
    std::unique_ptr<engine::Runtime> runtime;
    std::unique_ptr<engine::InputSource> bot;
    std::unique_ptr<engine::sdl::WindowSession> session;
    double last_ms = 0;
    uint64_t frames = 0;
    bool ended = false;
};
Page* page = nullptr;

// Set when the game has committed a write to its data folder; the folder goes to the browser's storage at the
// end of that frame (the copy runs once the frame has returned to the browser anyway).
bool storage_dirty = false;
void save_storage() {
    if (!storage_dirty) return;
    storage_dirty = false;
    EM_ASM({
        if (Module.syncData) Module.syncData();
    });
}

// Tells the page script; it shows what cannot go on in the page itself.
void notify_page(const char* what, int code) {
    EM_ASM(
        {
            if (Module.onGameEvent) Module.onGameEvent(UTF8ToString($0), $1);
        },
        what, code);
}

void end_game(Page& p, int code) {
    if (p.ended) return;
    p.ended = true;
    emscripten_cancel_main_loop();
    // The window stays open, so the last frame stays on the page under its message; only the sound stops.
    p.runtime->audio().set_paused(true);
    for (auto& hook : engine::extensions().after_run) hook();
    if (p.trace) {
        engine::Trace::flush();
        if (!p.trace->error().empty()) std::cerr << "mobgates: " << p.trace->error() << "\n";
    }
    save_storage();
    // The runtime and its scene stay: the page keeps what it shows, and the storage has all it needs.
    notify_page(engine::App::quit_requested() ? "quit" : "ended", code);
}

void frame(void* arg) {
    Page& p = *static_cast<Page*>(arg);
    const double now = emscripten_get_now();
    // Real frame time; a hidden tab (no frames for a while) counts as one long frame at most.
    float dt = p.last_ms > 0 ? static_cast<float>(std::clamp((now - p.last_ms) / 1000.0, 0.0, 0.1))
                             : static_cast<float>(p.session->period());
    p.last_ms = now;
    bool going = false;
    try {
        going = p.session->frame(dt);
    } catch (const std::exception& e) {
        std::cerr << "mobgates: error: " << e.what() << "\n";
        end_game(p, 1);
        return;
    }
    save_storage();
    if (++p.frames == 1) notify_page("first-frame", 0);
    if (!going) end_game(p, 0);
}

bool parse(int argc, char** argv, engine::RunOptions& o) {
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        auto number = [&](auto& out) {
            if (!v) return false;
            char* end = nullptr;
            const unsigned long long n = std::strtoull(v, &end, 10);
            if (!*v || *end || *v == '-') return false;  // strtoull takes "-1" as the largest number
            out = static_cast<std::remove_reference_t<decltype(out)>>(n);
            ++i;
            return true;
        };
        if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--trace" && v) {
            o.trace = v;
            ++i;
        } else if (a == "--seed") {
            uint64_t s = 0;
            if (!number(s)) return false;
            o.seed = s;
        } else if (a == "--level") {
            int l = 0;
            if (!number(l) || l > 5) return false;
            o.level = l;
        } else if (a == "--renderer" && v) {
            o.renderer = v;
            ++i;
        } else if (a == "--size" && v && std::sscanf(v, "%dx%d", &o.width, &o.height) == 2 && o.width > 0 &&
                   o.height > 0 && o.width <= 8192 && o.height <= 8192) {  // as the command allows
            ++i;
        } else {
            std::cerr << "mobgates: the page passed an unknown or bad argument: " << a << "\n";
            return false;
        }
    }
    return true;
}

}  // namespace

// Ask the page script: the screen pixels of an object by name, the drag a person would make now, a stored
// number; the page's tests and its size changes use these.
extern "C" {

EMSCRIPTEN_KEEPALIVE void mobgates_resize(int w, int h) {
    if (page && page->session && w > 0 && h > 0) SDL_SetWindowSize(page->session->window(), w, h);
}

EMSCRIPTEN_KEEPALIVE const char* mobgates_where(const char* name) {
    static std::string out;
    out.clear();
    engine::Scene* scene = engine::Scene::current();
    engine::Camera* cam = engine::Camera::main();
    engine::SceneObject* o = scene ? scene->find(name) : nullptr;
    if (o && cam && o->active_in_hierarchy()) {
        const engine::Vec3 s = cam->world_to_screen(o->transform().position());
        out = std::to_string(s.x) + "," + std::to_string(s.y);
    }
    return out.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* mobgates_next_drag() {
    static std::string out;
    out.clear();
    engine::Vec2 from{}, to{};
    if (C_Autoplay(0, std::nullopt).f_NextDrag(from, to))
        out = std::to_string(from.x) + "," + std::to_string(from.y) + "," + std::to_string(to.x) + "," +
              std::to_string(to.y);
    return out.c_str();
}

EMSCRIPTEN_KEEPALIVE int mobgates_pref_int(const char* key, int fallback) {
    return engine::Prefs::get_int(key, fallback);
}

// The next native dialog of `kind` ("quit", "popup") answers `value`, as the input script's "answer".
EMSCRIPTEN_KEEPALIVE void mobgates_answer(const char* kind, int value) {
    engine::Answers::push(kind, value);
}

EMSCRIPTEN_KEEPALIVE double mobgates_frames() {
    return page ? static_cast<double>(page->frames) : 0;
}

}  // extern "C"

int main(int argc, char** argv) {
    page = new Page;  // lives as long as the page: the browser calls the frames after main has returned
    engine::RunOptions& o = page->options;
    if (!parse(argc, argv, o)) {
        notify_page("bad-arguments", 2);
        return 2;
    }
    // The page chooses (it can ask the browser what WebGL runs on); a page has no device nodes to look at.
    if (o.renderer == "auto") o.renderer = "software";
    o.assets_dir = "/assets";
    o.scene = o.assets_dir / "scenes" / "main.json";
    o.data_dir = "/data";  // the browser's storage, mounted by the page
    engine::Storage::set_listener([] { storage_dirty = true; });

    if (!o.trace.empty()) {
        std::string error;
        page->trace = engine::FileTraceSink::open(o.trace, &error);
        if (!page->trace) {
            std::cerr << "mobgates: " << error << "\n";
            return 2;
        }
        engine::Trace::set_sink(page->trace.get());
    }
    mobgates::register_game_parts();
    for (auto& hook : engine::extensions().before_load) hook(o);

    page->runtime = std::make_unique<engine::Runtime>(engine::runtime_config(o));
    auto loaded = engine::scene_io::load_scene(page->runtime->scene(), o.scene);
    if (!loaded) {
        std::cerr << loaded.error->to_string() << "\n";
        notify_page("no-scene", 2);
        return 2;
    }
    if (o.autoplay && engine::extensions().make_autoplay) page->bot = engine::extensions().make_autoplay(o);
    int code = 0;
    page->session = engine::sdl::WindowSession::open(*page->runtime, o, page->bot.get(), code, false);
    if (!page->session) {
        notify_page("no-window", code);
        return code;
    }
    // 0: the browser's display rate; the frames begin once main has returned.
    emscripten_set_main_loop_arg(frame, page, 0, 0);
    return 0;
}
