/*
 * Setters that store their arguments unchanged in the current context's screen state.
 */
#include "engine/core/screen.hpp"

namespace engine {

void Screen::set_sleep_timeout(int t) {
    state().sleep_timeout = t;
}

void Screen::set_size(int w, int h) {
    state().width = w;
    state().height = h;
}

}  // namespace engine
