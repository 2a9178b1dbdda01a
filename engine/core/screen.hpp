// SPDX-License-Identifier: MIT
// Screen size in pixels and the never-sleep setting.
#pragma once

namespace engine {

enum class ScreenOrientation { portrait, landscape };

class Screen {
  public:
    static constexpr int never_sleep = -1;
    static int width();
    static int height();
    static ScreenOrientation orientation() {
        return width() > height() ? ScreenOrientation::landscape : ScreenOrientation::portrait;
    }
    static int sleep_timeout();
    static void set_sleep_timeout(int t);  // Screen::never_sleep keeps the screen on
    static void set_size(int w, int h);
};

}  // namespace engine
