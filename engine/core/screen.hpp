// SPDX-License-Identifier: MIT
// Screen size in pixels and the never-sleep setting, the current context's.
#pragma once
#include "engine/core/context.hpp"

namespace engine {

enum class ScreenOrientation { portrait, landscape };

class Screen {
  public:
    static constexpr int never_sleep = -1;
    static int width() { return state().width; }
    static int height() { return state().height; }
    static ScreenOrientation orientation() {
        return width() > height() ? ScreenOrientation::landscape : ScreenOrientation::portrait;
    }
    static int sleep_timeout() { return state().sleep_timeout; }
    static void set_sleep_timeout(int t);  // Screen::never_sleep keeps the screen on
    static void set_size(int w, int h);

    struct State {
        int width = 720, height = 1280;
        int sleep_timeout = 0;
    };

  private:
    static State& state() { return Context::current().get<State>(HotState::screen); }
};

}  // namespace engine
