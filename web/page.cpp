// SPDX-License-Identifier: MIT
// The game in a web page: the command's session and flags, with the frames handed out by the browser (one
// callback a display frame) instead of a loop of our own, and the data folder kept in the browser's storage.
// index.html passes the arguments (--size, --renderer, and from the page address --seed, --level, --autoplay,
// --trace -) and mounts the storage before this starts.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/flags.hpp"
#include "app/session.hpp"
#include "engine/app/answers.hpp"
#include "engine/app/app.hpp"
#include "engine/app/prefs.hpp"
#include "engine/app/prefs_merge.hpp"
#include "engine/app/runtime.hpp"
#include "engine/app/storage.hpp"
#include "engine/backend/sdl/mixer_audio.hpp"
#include "engine/backend/sdl/window_session.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/camera.hpp"
#include "game/autoplay/autoplay.hpp"
#include "game/play/C_Finish.hpp"
#include "game/shell/C_Enums.hpp"

namespace {

struct Page {
    mobgates::Session session;
    std::unique_ptr<engine::sdl::WindowSession> window;
    double last_ms = 0;
    uint64_t frames = 0;
    bool ended = false;
};
Page* page = nullptr;

// Set when the game has committed a write to its data folder; the folder goes to the browser's storage at the
// end of that frame (the copy runs once the frame has returned to the browser anyway). The page is told when
// the first write not yet copied out was committed, and times how long it stays at risk.
bool storage_dirty = false;
double committed_ms = 0;
void save_storage() {
    if (!storage_dirty) return;
    storage_dirty = false;
    EM_ASM(
        {
            if (Module.syncData) Module.syncData($0);
        },
        committed_ms);
}

// Tells the page script; it shows what cannot go on in the page itself.
void notify_page(const char* what, int code) {
    EM_ASM(
        {
            if (Module.onGameEvent) Module.onGameEvent(UTF8ToString($0), $1);
        },
        what, code);
}

// The browser's sound at the mixer's own rate, made before SDL would make it at the device's (48 kHz,
// mostly): SDL then mixed every sound at that rate and resampled the stream here, on the page's only thread;
// the browser resamples on its audio thread instead. SDL resumes only a context it made itself, and a
// browser lets one play only after a touch or a key, so this one is resumed at the first of those. Where the
// browser cannot make one at that rate it chooses its own, as SDL would.
// clang-format off
EM_JS(void, make_audio_context, (int rate), {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    if (!Module['SDL2']) Module['SDL2'] = {};
    if (Module['SDL2'].audioContext) return;
    var context;
    try {
        context = new Context({sampleRate: rate});
    } catch (e) {
        try { context = new Context(); } catch (e2) { return; }
    }
    Module['SDL2'].audioContext = context;
    if (context.state !== 'suspended') return;
    var events = ['pointerdown', 'touchend', 'mousedown', 'keydown'];
    var resume = function() {
        context.resume().then(function() {
            if (context.state !== 'running') return;
            events.forEach(function(type) { document.removeEventListener(type, resume, true); });
        });
    };
    events.forEach(function(type) { document.addEventListener(type, resume, true); });
});
// clang-format on

void end_game(Page& p, int code) {
    if (p.ended) return;
    p.ended = true;
    emscripten_cancel_main_loop();
    // The window stays open, so the last frame stays on the page under its message; only the sound stops.
    p.session.runtime().audio().set_paused(true);
    // The runtime and its scene stay: the page keeps what it shows, and the storage has all it needs.
    code = p.session.quit(code);
    save_storage();
    notify_page(engine::App::quit_requested() ? "quit" : "ended", code);
}

void frame(void* arg) {
    Page& p = *static_cast<Page*>(arg);
    const double now = emscripten_get_now();
    // Real frame time; a hidden tab (no frames for a while) counts as one long frame at most.
    float dt = p.last_ms > 0 ? static_cast<float>(std::clamp((now - p.last_ms) / 1000.0, 0.0, 0.1))
                             : static_cast<float>(p.window->period());
    p.last_ms = now;
    bool going = false;
    try {
        going = p.window->frame(dt);
    } catch (const std::exception& e) {
        std::cerr << "mobgates: error: " << e.what() << "\n";
        end_game(p, 1);
        return;
    }
    save_storage();
    if (++p.frames == 1) notify_page("first-frame", 0);
    if (!going) end_game(p, 0);
}

}  // namespace

// Ask the page script: the screen pixels of an object by name, the drag a person would make now, a stored
// number; the page's tests and its size changes use these.
extern "C" {

EMSCRIPTEN_KEEPALIVE void mobgates_resize(int w, int h) {
    if (page && page->window && w > 0 && h > 0) SDL_SetWindowSize(page->window->window(), w, h);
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

// The browser's stored copy of the prefs file, put at `copy` by the page before it writes this tab's data
// folder back: another tab may have written it since this one read it. The game's best results there that
// are higher than this tab's are taken first, so a write-back never lowers one. The number raised, or -1
// when the copy cannot be read (this tab's values are then written as they are).
EMSCRIPTEN_KEEPALIVE int mobgates_merge_stored(const char* copy) {
    std::vector<std::string> keys{C_Finish::m_keyResult};
    for (int level = 0;
         level <= static_cast<int>(C_Enums::Button::goLev_5) - static_cast<int>(C_Enums::Button::goLev_0);
         ++level)
        keys.push_back(C_Finish::f_KeyLevelBest(level));
    std::string error;
    const std::vector<engine::RaisedValue> raised = engine::raise_from_copy(copy, keys, &error);
    if (!error.empty()) {
        engine::Log::warning(
            "the browser's stored prefs cannot be read, so this tab's are written as they are: " + error);
        return -1;
    }
    // The menu's level badges redraw at once, as after a round that raised a best.
    if (!raised.empty()) ++C_Finish::m_bestsChanged;
    for (const engine::RaisedValue& r : raised)
        engine::Log::info("Prefs: '" + r.key + "' raised to " + std::to_string(r.value) +
                          ", as another tab of the game stored it");
    return static_cast<int>(raised.size());
}

// Where the game's picture of the window is: "address,width,height,pitch" of its surface (red in the lowest
// byte), empty when it draws with a GPU. The page's test compares the canvas with it.
EMSCRIPTEN_KEEPALIVE const char* mobgates_screen() {
    static std::string out;
    out.clear();
    SDL_Window* window = page && page->window ? page->window->window() : nullptr;
    SDL_RendererInfo info{};
    SDL_Renderer* renderer = window ? SDL_GetRenderer(window) : nullptr;
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_SOFTWARE))
        return out.c_str();
    SDL_Surface* s = SDL_GetWindowSurface(window);
    if (s && s->pixels)
        out = std::to_string(reinterpret_cast<uintptr_t>(s->pixels)) + "," + std::to_string(s->w) + "," +
              std::to_string(s->h) + "," + std::to_string(s->pitch);
    return out.c_str();
}

EMSCRIPTEN_KEEPALIVE double mobgates_frames() {
    return page ? static_cast<double>(page->frames) : 0;
}

}  // extern "C"

int main(int argc, char** argv) {
    page = new Page;  // lives as long as the page: the browser calls the frames after main has returned
    mobgates::Flags flags;
    if (mobgates::read_flags(argc, argv, flags) >= 0) {
        notify_page("bad-arguments", 2);
        return 2;
    }
    engine::RunOptions& o = flags.options;
    // The page chooses (it can ask the browser what WebGL runs on); a page has no device nodes to look at.
    if (o.renderer == "auto") o.renderer = "software";
    o.headless = false;
    o.assets_dir = "/assets";
    o.scene = o.assets_dir / "scenes" / "main.json";
    o.data_dir = "/data";  // the browser's storage, mounted by the page
    engine::Storage::set_listener([] {
        if (!storage_dirty) committed_ms = emscripten_get_now();
        storage_dirty = true;
    });

    if (int code = page->session.init(flags); code != 0) {
        code = page->session.quit(code);
        notify_page("no-scene", code);
        return code;
    }
    int code = 0;
    make_audio_context(engine::sdl::MixerAudio::rate);
    page->window = engine::sdl::WindowSession::open(page->session, page->session.options(), code, false);
    if (!page->window) {
        page->session.quit(code);
        notify_page("no-window", code);
        return code;
    }
    // 0: the browser's display rate; the frames begin once main has returned.
    emscripten_set_main_loop_arg(frame, page, 0, 0);
    return 0;
}
