#include "engine/backend/sdl/window.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/frame_host.hpp"
#include "engine/app/runtime.hpp"
#include "engine/backend/sdl/bench_probe.hpp"
#include "engine/backend/sdl/display_watch.hpp"
#include "engine/backend/sdl/frame_pacer.hpp"
#include "engine/backend/sdl/mixer_audio.hpp"
#include "engine/backend/sdl/offscreen.hpp"
#include "engine/backend/sdl/painter.hpp"
#include "engine/backend/sdl/partial_redraw.hpp"
#include "engine/backend/sdl/pointer.hpp"
#include "engine/backend/sdl/renderer_choice.hpp"
#include "engine/backend/sdl/url_opener.hpp"
#include "engine/backend/sdl/web_present.hpp"
#include "engine/backend/sdl/window_session.hpp"
#include "engine/core/log.hpp"
#include "engine/core/screen.hpp"
#include "engine/core/trace.hpp"

namespace engine::sdl {
namespace {

// Drivers that give no picture a person could see.
bool invisible_driver(const char* name) {
    return !name || std::strcmp(name, "dummy") == 0 || std::strcmp(name, "offscreen") == 0 ||
           std::strcmp(name, "evdev") == 0;
}

// With <PREFIX>_BENCH_DUMP=FILE the sprites of the first frame (FILE.first) and of the last one (FILE) are
// written one a line (file x y w h r g b a flip), so the bare comparison program draws the same pictures.
void dump_sprites(const DrawList& list, const char* suffix) {
    const char* base = App::environment("BENCH_DUMP");
    if (!base) return;
    std::ofstream out(std::string(base) + suffix);
    for (const DrawSprite& s : list.sprites)
        if (s.sprite && s.color.a > 0)
            out << s.sprite->file << '\t' << s.dest.x << ' ' << s.dest.y << ' ' << s.dest.w << ' ' << s.dest.h
                << ' ' << s.color.r << ' ' << s.color.g << ' ' << s.color.b << ' ' << s.color.a << ' '
                << (s.flip_x ? 1 : 0) << '\n';
}

// On the software renderer the window's surface keeps its pixels between frames: only what changed is drawn
// and put on screen, and a frame that changes nothing puts nothing there. A GPU renderer redraws it all.
class WindowRender : public RenderBackend {
  public:
    WindowRender(SDL_Window* w, SDL_Renderer* r, BenchProbe& probe)
        : window_(w), painter_(r, surface_format(w, r)), probe_(probe) {
        if (software(r)) partial_ = std::make_unique<PartialRedraw>(painter_);
    }
    void present(const DrawList& list) override {
        if (partial_) {
            const std::vector<SDL_Rect>& rects = partial_->draw(list);
            if (!rects.empty() || show_all_) {
                SDL_RenderFlush(painter_.renderer());
                if constexpr (puts_rects_on_canvas) {
                    if (const SDL_Surface* s = SDL_GetWindowSurface(window_)) {
                        whole_ = {SDL_Rect{0, 0, s->w, s->h}};
                        put_rects_on_canvas(*s, show_all_ ? whole_ : rects);
                    }
                } else if (show_all_) {
                    SDL_UpdateWindowSurface(window_);
                } else {
                    SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
                }
                show_all_ = false;
                shown_ = true;
            }
        } else {
            painter_.draw(list);
            SDL_RenderPresent(painter_.renderer());
            shown_ = true;
        }
        if (probe_.presented()) done_ = true;
        if (probe_.on() && !first_dumped_) {
            first_dumped_ = true;
            dump_sprites(list, ".first");
        }
        last_ = &list;
    }
    // The window was resized: its surface is new, so the next frame is drawn whole.
    void resized() {
        if (partial_) partial_->forget();
    }
    // The window was uncovered or shown again: its surface still holds the frame; all of it goes on screen.
    void exposed() { show_all_ = true; }
    bool bench_done() const { return done_; }
    // Whether anything went on screen since the last call.
    bool take_shown() { return std::exchange(shown_, false); }
    const DrawList* last_list() const { return last_; }

  private:
    static bool software(SDL_Renderer* r) {
        SDL_RendererInfo info{};
        return SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    }
    // The window surface's format, which the software renderer draws on.
    static Uint32 surface_format(SDL_Window* w, SDL_Renderer* r) {
        if (!software(r)) return 0;
        SDL_Surface* s = SDL_GetWindowSurface(w);
        return s ? s->format->format : 0;
    }

    SDL_Window* window_;
    Painter painter_;
    std::unique_ptr<PartialRedraw> partial_;
    std::vector<SDL_Rect> whole_;  // the whole window, when all of it goes on screen
    BenchProbe& probe_;
    bool show_all_ = false;
    bool shown_ = false;
    bool done_ = false;
    bool first_dumped_ = false;
    const DrawList* last_ = nullptr;
};

// The requested size, scaled down (aspect kept) when the display cannot show it whole.
void fit_to_display(int& w, int& h) {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
    // Leave room for the title bar.
    float k = std::min({1.0f, usable.w / static_cast<float>(w), (usable.h - 48) / static_cast<float>(h)});
    if (k < 1.0f) {
        w = std::max(1, static_cast<int>(w * k));
        h = std::max(1, static_cast<int>(h * k));
    }
}

double refresh_period(SDL_Window* window) {
    SDL_DisplayMode mode{};
    int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate >= 30)
        return 1.0 / mode.refresh_rate;
    return 1.0 / 60.0;
}

}  // namespace

namespace {
// Set when display_available() left video running for the window that follows: connecting to the display
// twice costs about a quarter of the start-up.
bool video_kept_from_probe = false;
}  // namespace

bool display_available() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return !invisible_driver(SDL_GetCurrentVideoDriver());
#if defined(__linux__) && !defined(__ANDROID__)
    // Nothing to connect to: asking SDL would only make the display libraries print errors (a missing
    // XDG_RUNTIME_DIR, say). An explicit SDL_VIDEODRIVER is always tried.
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    if (!set("SDL_VIDEODRIVER") && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) return false;
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    if (invisible_driver(SDL_GetCurrentVideoDriver())) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    video_kept_from_probe = true;
    return true;
}

struct WindowSession::Parts {
    Parts(SDL_Window* w, SDL_Renderer* r, BenchProbe& probe) : render(w, r, probe), watch(w) {}
    WindowRender render;
    DisplayWatch watch;
    MixerAudio audio;
    PointerTracker pointer;
};

std::unique_ptr<WindowSession> WindowSession::open(FrameHost& host, const RunOptions& options, int& exit_code,
                                                   bool fit) {
    exit_code = 2;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::error(std::string("no window: ") + SDL_GetError());
        return nullptr;
    }
    if (TTF_Init() != 0) Log::warning(std::string("no GUI text: ") + TTF_GetError());
    IMG_Init(IMG_INIT_PNG);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    // No touches made up from the mouse (Android's default), so a press counts once; the mouse events that
    // SDL makes up from touches are skipped by the pointer tracker for the same reason.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");

    int w = options.width, h = options.height;
    if (fit) fit_to_display(w, h);
    SDL_Window* window =
        SDL_CreateWindow(App::game().title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        Log::error(std::string("no window: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    SDL_Renderer* renderer =
        create_renderer(window, parse_renderer_mode(options.renderer).value_or(RendererMode::automatic));
    if (!renderer) {
        Log::error(std::string("no renderer: ") + SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    exit_code = 0;
    std::unique_ptr<WindowSession> s(new WindowSession);
    Runtime& runtime = host.runtime();
    s->host_ = &host;
    s->runtime_ = &runtime;
    s->window_ = window;
    s->renderer_ = renderer;
    s->parts_ = std::make_unique<Parts>(window, renderer, s->probe_);
    runtime.set_render_backend(&s->parts_->render);
    if (s->parts_->audio.open()) runtime.set_audio_backend(&s->parts_->audio);
    App::set_url_opener(open_url_quietly);
    s->update_size();
    s->period_ = refresh_period(window);
    return s;
}

void WindowSession::update_size() {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &out_w_, &out_h_);
    scale_x_ = out_w_ / static_cast<float>(std::max(1, ww));
    scale_y_ = out_h_ / static_cast<float>(std::max(1, wh));
    Screen::set_size(out_w_, out_h_);
}

DisplayWatch& WindowSession::display_watch() {
    return parts_->watch;
}

bool WindowSession::frame(float dt) {
    if (finished_) return false;
    // False: the window was closed.
    auto handle = [this](const SDL_Event& e) {
        if (e.type == SDL_QUIT) {
            // Closing the window asks the app to end, as the quit dialog's Exit does.
            App::quit();
            return false;
        }
        if (e.type == SDL_WINDOWEVENT) {
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                update_size();
                parts_->render.resized();
            } else if (e.window.event != SDL_WINDOWEVENT_MOVED) {
                parts_->render.exposed();
            }
            // Minimised is a phone's app in the background: the round and the music stand until it is back.
            // A window that only lost the focus stays in play, as one beside others is still watched.
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !minimised_) {
                minimised_ = true;
                host_->suspend(true);
            } else if (e.window.event == SDL_WINDOWEVENT_RESTORED && minimised_) {
                minimised_ = false;
                host_->suspend(false);
            }
        }
        if (auto ev = parts_->pointer.translate(e, scale_x_, scale_y_, out_w_, out_h_)) host_->event(*ev);
        return true;
    };
    DisplayWatch& watch = parts_->watch;
    SDL_Event e;
    if (!watch.watching()) {
        while (SDL_PollEvent(&e))
            if (!handle(e)) return false;
    } else {
        // What SDL queued meanwhile (from other threads, or by the last pump) is read every frame.
        const bool pump = watch.pump_due();
        if (pump) SDL_PumpEvents();
        bool any = false;
        while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
            any = true;
            if (!handle(e)) return false;
        }
        if (pump) watch.pumped(any);
    }

    bool keep_on = Screen::sleep_timeout() == Screen::never_sleep;
    if (keep_on != screen_kept_on_) {
        keep_on ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver();
        screen_kept_on_ = keep_on;
        watch.used();
    }

    const bool going = host_->iterate(dt);
    if (parts_->render.take_shown()) watch.used();
    // A window run's trace is followed live (tests/cli/window_e2e.sh): hand each frame's lines on.
    if (Trace::enabled()) {
        Trace::flush();
        std::fflush(nullptr);
    }
    return going && !parts_->render.bench_done();
}

int WindowSession::finish() {
    if (finished_) return exit_code_;
    finished_ = true;
    if (probe_.on()) {
        if (parts_->render.last_list()) dump_sprites(*parts_->render.last_list(), "");
        probe_.report("game");
    }
    runtime_->set_render_backend(nullptr);
    if (parts_->audio.is_open()) runtime_->set_audio_backend(nullptr);
    if (screen_kept_on_) SDL_EnableScreenSaver();
    parts_.reset();
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (video_kept_from_probe) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    video_kept_from_probe = false;
    return exit_code_;
}

WindowSession::~WindowSession() {
    finish();
}

int run_window(FrameHost& host, const engine::RunOptions& options) {
    int exit_code = 0;
    auto session = WindowSession::open(host, options, exit_code);
    if (!session) return exit_code;
    FramePacer pacer(session->period(), fixed_step(options));
    while (session->frame(pacer.dt())) pacer.wait(&session->display_watch());
    return session->finish();
}

std::optional<double> fixed_step(const engine::RunOptions& options) {
    return options.dt_given ? std::optional<double>(options.dt) : std::nullopt;
}

}  // namespace engine::sdl
