// Placeholder until the SDL backend lands.
#include "engine/backend/sdl/offscreen.hpp"
#include "engine/backend/sdl/window.hpp"

namespace engine::sdl {
bool render_png(const DrawList&, int, int, const std::filesystem::path&) { return false; }
bool display_available() { return false; }
int run_window(Runtime&, const mobgates::RunOptions&, InputSource*) { return 2; }
}  // namespace engine::sdl
