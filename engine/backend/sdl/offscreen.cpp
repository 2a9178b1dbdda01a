#include "engine/backend/sdl/offscreen.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "engine/app/whole_file.hpp"
#include "engine/backend/sdl/painter.hpp"
#include "engine/core/log.hpp"

namespace engine::sdl {
namespace {

// One software renderer kept between calls, so a run that writes several screenshots uploads each texture
// once.
struct Offscreen {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<Painter> painter;

    ~Offscreen() { reset(); }
    void reset() {
        painter.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
        renderer = nullptr;
        surface = nullptr;
    }
    bool ensure(int w, int h) {
        if (surface && surface->w == w && surface->h == h) return true;
        reset();
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!surface) return false;
        renderer = SDL_CreateSoftwareRenderer(surface);
        if (!renderer) return false;
        painter = std::make_unique<Painter>(renderer);
        return true;
    }
};

}  // namespace

bool render_png(const DrawList& list, int width, int height, const std::filesystem::path& file) {
    if (width <= 0 || height <= 0) {
        Log::error("screenshot: bad size");
        return false;
    }
    if (!TTF_WasInit() && TTF_Init() != 0)
        Log::warning(std::string("screenshot: no text: ") + TTF_GetError());
    // Kept until the process ends and never torn down at exit, when SDL and the texture registry may be gone.
    static auto* off = new Offscreen;
    if (!off->ensure(width, height)) {
        Log::error(std::string("screenshot: no software renderer: ") + SDL_GetError());
        off->reset();
        return false;
    }
    off->painter->draw(list);
    SDL_RenderFlush(off->renderer);
    // Written whole beside the target and renamed into place, so a reader never sees half a picture, a full
    // disk is an error rather than an empty file, and a link or device at the target is left alone.
    std::string error;
    const bool written = write_whole_file(
        file,
        [&](std::FILE* out, std::string& why) {
            SDL_RWops* rw = SDL_RWFromFP(out, SDL_FALSE);
            if (!rw || IMG_SavePNG_RW(off->surface, rw, 1) != 0) {
                why = IMG_GetError();
                return false;
            }
            return true;
        },
        error);
    if (!written) {
        Log::error("screenshot: cannot write " + error);
        return false;
    }
    return true;
}

}  // namespace engine::sdl
