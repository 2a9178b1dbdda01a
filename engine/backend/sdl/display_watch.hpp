// SPDX-License-Identifier: MIT
// Whether the display may have something new for the window, so that a frame nobody touched need not ask
// it. Under X11, SDL's event pump reads the display connection every time it runs (a system call and
// Xlib's locking), a fifth of a frame on a menu where nothing moves. The frame pacer's sleep watches the
// connection's socket instead, and the pump runs only when:
//   - the socket became readable, or Xlib already holds events it read with something else;
//   - the frame before drew on the window or got events (a round trip then may have read events into
//     Xlib's queues, which the socket no longer shows);
//   - a quarter of a second went by without a pump (SDL's own timed work: the screen saver kept off,
//     focus changes settling, Ctrl-C);
//   - the sleep did not go through the watch (a late frame, a host pacing the frames itself): the socket
//     is asked at once.
// Without an X11 display (Wayland, the browser, a test's offscreen window) every frame pumps.
#pragma once
#include <SDL.h>

#include <chrono>

namespace engine::sdl {

class DisplayWatch {
  public:
    using clock = std::chrono::steady_clock;

    explicit DisplayWatch(SDL_Window* window);

    // Sleeps until `deadline`, noting whether the display's connection became readable meanwhile.
    void sleep_until(clock::time_point deadline);
    // Whether this frame must pump SDL's events; counts the frame.
    bool pump_due();
    // After a pump: whether it gave any events.
    void pumped(bool got_events) { busy_ = busy_ || got_events; }
    // The window was drawn on, resized, or asked something: the next frame pumps.
    void used() { busy_ = true; }
    // Whether the socket is watched at all (false: every frame pumps).
    bool watching() const { return fd_ >= 0; }

    // At 60 Hz, a quarter of a second.
    static constexpr int max_quiet_frames = 15;

  private:
    bool queued_in_xlib() const;
    bool readable_now() const;

    int fd_ = -1;
    void* display_ = nullptr;  // the X11 Display
    bool readable_ = false;    // seen readable during the last watched sleep
    bool watched_ = false;     // the last sleep went through the watch
    bool busy_ = true;         // the last frame drew or got events
    int quiet_frames_ = 0;     // frames since the last pump
};

}  // namespace engine::sdl
