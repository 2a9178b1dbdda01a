/*
 * Lets a frame skip SDL's event pump while the X11 connection is silent. The sleep between frames
 * polls the connection's socket and leaves its findings in flags, which pump_due reads and clears,
 * so it belongs once in each frame, after the sleep. Without X11 the descriptor stays -1 and every
 * frame pumps.
 */
#include "engine/backend/sdl/display_watch.hpp"

#include <SDL_syswm.h>

#include <cerrno>
#include <thread>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(__linux__)
#include <poll.h>
#define ENGINE_WATCHES_X11 1
#endif

namespace engine::sdl {

DisplayWatch::DisplayWatch(SDL_Window* window) {
#ifdef ENGINE_WATCHES_X11
    SDL_SysWMinfo info;
    // SDL checks this version before filling the struct; left unset, the query can fail.
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11 &&
        info.info.x11.display) {
        display_ = info.info.x11.display;
        fd_ = ConnectionNumber(info.info.x11.display);
    }
#else
    (void)window;
#endif
}

bool DisplayWatch::queued_in_xlib() const {
#ifdef ENGINE_WATCHES_X11
    return display_ && QLength(static_cast<Display*>(display_)) > 0;
#else
    return false;
#endif
}

bool DisplayWatch::readable_now() const {
#ifdef ENGINE_WATCHES_X11
    pollfd p{fd_, POLLIN, 0};
    return poll(&p, 1, 0) != 0;  // an error too: let SDL find out what it is
#else
    return true;
#endif
}

void DisplayWatch::sleep_until(clock::time_point deadline) {
#ifdef ENGINE_WATCHES_X11
    if (fd_ >= 0) {
        watched_ = true;
        while (!readable_) {
            const auto left = deadline - clock::now();
            if (left <= clock::duration::zero()) return;
            const auto s = std::chrono::duration_cast<std::chrono::seconds>(left);
            // Split because tv_nsec must stay below one second: 1.25 s left becomes 1 s and
            // 250000000 ns.
            const timespec ts{static_cast<time_t>(s.count()),
                              static_cast<long>(std::chrono::nanoseconds(left - s).count())};
            pollfd p{fd_, POLLIN, 0};
            const int n = ppoll(&p, 1, &ts, nullptr);
            // A signal only repeats the loop with the time left; other errors count as readable,
            // which ends the polling.
            if (n > 0 || (n < 0 && errno != EINTR)) readable_ = true;
        }
    }
#endif
    // The rest of the sleep once the display has something: its events wait for the frame.
    std::this_thread::sleep_until(deadline);
}

bool DisplayWatch::pump_due() {
    // The 15th quiet call in a row pumps; an earlier true term skips the count, which is then
    // reset anyway.
    bool due = fd_ < 0 || busy_ || readable_ || ++quiet_frames_ >= max_quiet_frames || queued_in_xlib() ||
               (!watched_ && readable_now());
    readable_ = watched_ = busy_ = false;
    if (due) quiet_frames_ = 0;
    return due;
}

}  // namespace engine::sdl
