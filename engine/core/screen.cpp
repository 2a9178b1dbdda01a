#include "engine/core/screen.hpp"

namespace engine {

void Screen::set_sleep_timeout(int t) {
    sleep_timeout_ = t;
}

}  // namespace engine
