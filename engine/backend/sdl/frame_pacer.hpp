// SPDX-License-Identifier: MIT
// The pace of a window's frames, whoever calls them (the command's own loop, a Java launcher's thread): each
// frame is held to the display's rate and counts as the real time since the last, a stall at most 0.1 s; or,
// for a run that must repeat (--dt given), exactly the step asked for, still at the display's rate.
#pragma once
#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "engine/backend/sdl/display_watch.hpp"

namespace engine::sdl {

class FramePacer {
  public:
    FramePacer(double period, std::optional<double> fixed_step)
        : period_(std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(period))),
          fixed_(fixed_step),
          last_(clock::now()),
          next_deadline_(last_ + period_),
          dt_(fixed_ ? static_cast<float>(*fixed_) : std::chrono::duration<float>(period_).count()) {}

    // The time the next frame counts as.
    float dt() const { return dt_; }

    // After a frame: waits for the display's next frame time and measures the one just gone; the sleep goes
    // through `watch` when given, so that the next frame knows whether the display has anything for it.
    void wait(DisplayWatch* watch = nullptr) {
        // Without vsync (software rendering, some drivers) the loop would spin: hold it to the display rate.
        auto now = clock::now();
        if (now < next_deadline_) {
            if (watch)
                watch->sleep_until(next_deadline_);
            else
                std::this_thread::sleep_until(next_deadline_);
            next_deadline_ += period_;
        } else {
            next_deadline_ = now + period_;
        }
        now = clock::now();
        // Real frame time; a stall (dragging the window, a debugger) counts as one long frame at most.
        if (!fixed_) dt_ = std::clamp(std::chrono::duration<float>(now - last_).count(), 0.0f, 0.1f);
        last_ = now;
    }

  private:
    using clock = std::chrono::steady_clock;
    clock::duration period_;
    std::optional<double> fixed_;
    clock::time_point last_;
    clock::time_point next_deadline_;
    float dt_;
};

}  // namespace engine::sdl
