// SPDX-License-Identifier: MIT
// Screen size in pixels and the never-sleep setting.
#pragma once

namespace engine {

enum class ScreenOrientation { portrait, landscape };

class Screen {
  public:
    static constexpr int never_sleep = -1;
    static int width() { return width_; }
    static int height() { return height_; }
    static ScreenOrientation orientation() {
        return width_ > height_ ? ScreenOrientation::landscape : ScreenOrientation::portrait;
    }
    static int sleep_timeout() { return sleep_timeout_; }
    static void set_sleep_timeout(int t);  // Screen::never_sleep keeps the screen on
    static void set_size(int w, int h) {
        width_ = w;
        height_ = h;
    }

  private:
    static inline int width_ = 720, height_ = 1280;
    static inline int sleep_timeout_ = 0;
};

}  // namespace engine
