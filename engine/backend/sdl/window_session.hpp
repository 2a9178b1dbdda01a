// SPDX-License-Identifier: MIT
// One run in a real window, a frame at a time, for loops that are not ours to write: the native loop in
// run_window() paces the frames itself, a web page gets its frames from the browser.
#pragma once
#include <SDL.h>

#include <memory>

#include "engine/app/app.hpp"
#include "engine/app/frame_host.hpp"
#include "engine/app/run_options.hpp"
#include "engine/app/runtime.hpp"
#include "engine/backend/sdl/bench_probe.hpp"
#include "engine/backend/sdl/display_watch.hpp"

namespace engine::sdl {

class WindowSession {
  public:
    // Opens the window for `host`'s run, shrunk to fit the display when `fit_to_display` (a page's canvas is
    // already fitted); on failure returns nullptr with `exit_code` set.
    static std::unique_ptr<WindowSession> open(FrameHost& host, const RunOptions& options, int& exit_code,
                                               bool fit_to_display = true);
    ~WindowSession();

    // Hands the window's events to the run and runs one frame `dt` seconds after the last; false once the run
    // is over (the run says so, the window closed).
    bool frame(float dt);
    // The display's frame period in seconds.
    double period() const { return period_; }
    SDL_Window* window() const { return window_; }
    // What the frame pacer sleeps through, so that a frame asks the display for events only when it may
    // have some.
    DisplayWatch& display_watch();
    // Closes the window; returns its exit code (the run's own comes from the host).
    int finish();

  private:
    struct Parts;
    WindowSession() = default;
    void update_size();

    FrameHost* host_ = nullptr;
    Runtime* runtime_ = nullptr;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<Parts> parts_;
    BenchProbe probe_{App::game().variable_prefix};
    double period_ = 1.0 / 60.0;
    int out_w_ = 1, out_h_ = 1;
    float scale_x_ = 1, scale_y_ = 1;
    bool screen_kept_on_ = false;
    bool minimised_ = false;  // and so the run suspended by the window
    bool finished_ = false;
    int exit_code_ = 0;
};

}  // namespace engine::sdl
