#include "engine/backend/sdl/web_present.hpp"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

// The same canvas context and image SDL's own update uses (Module.SDL2), so either may draw next. Each row of
// a rectangle is copied out of the heap and made opaque in one pass: the canvas wants opaque pixels, the
// surface leaves its fourth byte. The body is JavaScript, which the C++ formatter would break (`!==` becomes
// `!= =`).
// clang-format off
EM_JS(void, engine_put_rects, (int w, int h, const void* pixels, int pitch, const int* rects, int count), {
    if (!Module['SDL2']) Module['SDL2'] = {};
    var SDL2 = Module['SDL2'];
    if (SDL2.ctxCanvas !== Module['canvas']) {
        // Asked for first, so the context is made with it: a low-latency canvas goes on screen apart from
        // the page's own painting, which took about a sixth off the main thread's frame in Chromium.
        Module['canvas'].getContext('2d', {desynchronized: true});
        SDL2.ctx = Module['createContext'](Module['canvas'], false, true);
        SDL2.ctxCanvas = Module['canvas'];
    }
    if (SDL2.w !== w || SDL2.h !== h || SDL2.imageCtx !== SDL2.ctx) {
        SDL2.image = SDL2.ctx.createImageData(w, h);
        SDL2.w = w;
        SDL2.h = h;
        SDL2.imageCtx = SDL2.ctx;
    }
    if (SDL2.data32Data !== SDL2.image.data) {
        SDL2.data32 = new Int32Array(SDL2.image.data.buffer);
        SDL2.data8 = new Uint8Array(SDL2.image.data.buffer);
        SDL2.data32Data = SDL2.image.data;
    }
    var data32 = SDL2.data32, heap = HEAP32;
    for (var k = 0; k < count; k++) {
        var r = (rects >> 2) + 4 * k;
        var x = heap[r], y = heap[r + 1], rw = heap[r + 2], rh = heap[r + 3];
        // No view made a row: those were garbage to collect every frame.
        for (var row = y; row < y + rh; row++) {
            var src = ((pixels + row * pitch) >> 2) - row * w;  // the surface's pixel i of this row: src + i
            for (var i = row * w + x, end = i + rw; i < end; i++) data32[i] = heap[src + i] | 0xff000000;
        }
        SDL2.ctx.putImageData(SDL2.image, 0, 0, x, y, rw, rh);
    }
});
// clang-format on

namespace engine::sdl {

void put_rects_on_canvas(const SDL_Surface& surface, const std::vector<SDL_Rect>& rects) {
    static_assert(sizeof(SDL_Rect) == 4 * sizeof(int));
    engine_put_rects(surface.w, surface.h, surface.pixels, surface.pitch, &rects.front().x,
                     static_cast<int>(rects.size()));
}

}  // namespace engine::sdl

#else

namespace engine::sdl {

void put_rects_on_canvas(const SDL_Surface&, const std::vector<SDL_Rect>&) {}

}  // namespace engine::sdl

#endif
