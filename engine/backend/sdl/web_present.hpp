// SPDX-License-Identifier: MIT
// Puts changed rectangles of the window's surface on a web page's canvas, and only those: SDL's own update
// copies and converts the whole surface in script every time.
#pragma once
#include <SDL.h>

#include <vector>

namespace engine::sdl {

// Whether this build puts rectangles on a canvas itself (a WebAssembly build).
constexpr bool puts_rects_on_canvas =
#if defined(__EMSCRIPTEN__)
    true;
#else
    false;
#endif

// The rectangles `rects` of `surface` (the window's, 32 bits a pixel, red in the lowest byte) onto the
// canvas.
void put_rects_on_canvas(const SDL_Surface& surface, const std::vector<SDL_Rect>& rects);

}  // namespace engine::sdl
