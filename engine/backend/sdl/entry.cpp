/*
 * Exports, under an unmangled C name, a pointer to one static table of the SDL backend's
 * functions; callers must not free it.
 */
#include "engine/backend/sdl/offscreen.hpp"
#include "engine/backend/sdl/window.hpp"
#include "engine/backend/window_backend.hpp"

extern "C" __attribute__((visibility("default"))) const engine::WindowBackend* engine_window_backend() {
    static const engine::WindowBackend table{&engine::sdl::display_available, &engine::sdl::run_window,
                                             &engine::sdl::render_png};
    return &table;
}
