#include "engine/core/screen.hpp"

#include "engine/core/context.hpp"

namespace engine {
namespace {

struct ScreenState {
    int width = 720, height = 1280;
    int sleep_timeout = 0;
};
ScreenState& state() {
    return Context::current().get<ScreenState>();
}

}  // namespace

int Screen::width() {
    return state().width;
}

int Screen::height() {
    return state().height;
}

int Screen::sleep_timeout() {
    return state().sleep_timeout;
}

void Screen::set_sleep_timeout(int t) {
    state().sleep_timeout = t;
}

void Screen::set_size(int w, int h) {
    state().width = w;
    state().height = h;
}

}  // namespace engine
