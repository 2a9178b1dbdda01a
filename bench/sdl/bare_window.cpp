// SPDX-License-Identifier: MIT
// The yardstick for the game's window: bare SDL2 with the same window, hints, renderer, textures and frame
// pacing, drawing the sprites that the game drew in its first frame, then those of one frame of a round (its
// MOBGATES_BENCH_DUMP files), the whole window every frame, and nothing else. bench/sdl/compare.sh runs both
// and compares their figures.
//
//   bare_sdl_window SPRITES_FILE [WxH]   draws SPRITES_FILE.first once, then SPRITES_FILE every frame;
//                                        MOBGATES_BENCH_EXIT_AFTER_FRAMES etc. as for the game
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/backend/sdl/bench_probe.hpp"

namespace {

struct Item {
    std::string file;
    SDL_Texture* texture = nullptr;
    SDL_FRect dest{};
    float r = 1, g = 1, b = 1, a = 1;
    bool flip = false;
    bool opaque = false;
};

Uint8 byte(float v) {
    return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

int main(int argc, char** argv) {
    engine::sdl::BenchProbe probe("MOBGATES");
    if (argc < 2) {
        std::fprintf(stderr, "usage: bare_sdl_window SPRITES_FILE [WxH]\n");
        return 2;
    }
    int w = 720, h = 1280;
    if (argc > 2 && std::sscanf(argv[2], "%dx%d", &w, &h) != 2) return 2;

    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    IMG_Init(IMG_INIT_PNG);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC) : nullptr;
    if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) return 1;
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);

    // The same textures, each file once: the first frame's before the first present, the round's after it.
    std::vector<std::pair<std::string, std::pair<SDL_Texture*, bool>>> loaded;
    auto load = [&](const std::string& file) {
        std::vector<Item> items;
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line)) {
            auto tab = line.find('\t');
            if (tab == std::string::npos) continue;
            Item it;
            it.file = line.substr(0, tab);
            std::istringstream rest(line.substr(tab + 1));
            int flip = 0;
            rest >> it.dest.x >> it.dest.y >> it.dest.w >> it.dest.h >> it.r >> it.g >> it.b >> it.a >> flip;
            it.flip = flip != 0;
            // As any careful SDL program would: each image scaled once to the size it is drawn at, then
            // copied one to one at whole pixels.
            const int tw = std::max(1, static_cast<int>(std::lround(it.dest.w)));
            const int th = std::max(1, static_cast<int>(std::lround(it.dest.h)));
            it.dest = SDL_FRect{std::round(it.dest.x), std::round(it.dest.y), static_cast<float>(tw),
                                static_cast<float>(th)};
            const std::string key = it.file + "@" + std::to_string(tw) + "x" + std::to_string(th);
            for (auto& [f, t] : loaded)
                if (f == key) it.texture = t.first, it.opaque = t.second;
            if (!it.texture) {
                // The window's pixel format, no blending for opaque images.
                SDL_Surface* raw = IMG_Load(it.file.c_str());
                if (!raw) continue;
                it.opaque = raw->format->Amask == 0;
                SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
                SDL_FreeSurface(raw);
                if (!s) continue;
                if (s->w != tw || s->h != th) {
                    SDL_Surface* scaled =
                        SDL_CreateRGBSurfaceWithFormat(0, tw, th, 32, SDL_PIXELFORMAT_ARGB8888);
                    if (scaled && SDL_SoftStretchLinear(s, nullptr, scaled, nullptr) == 0) {
                        SDL_FreeSurface(s);
                        s = scaled;
                    } else if (scaled) {
                        SDL_FreeSurface(scaled);
                    }
                }
                it.texture = SDL_CreateTextureFromSurface(renderer, s);
                SDL_FreeSurface(s);
                loaded.emplace_back(key, std::make_pair(it.texture, it.opaque));
            }
            items.push_back(it);
        }
        return items;
    };
    std::vector<Item> items = load(std::string(argv[1]) + ".first");
    bool first = true;

    using clock = std::chrono::steady_clock;
    SDL_DisplayMode mode{};
    double secs = 1.0 / 60.0;
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate >= 30) secs = 1.0 / mode.refresh_rate;
    const auto period = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(secs));
    auto next_deadline = clock::now() + period;
    bool running = true;
    while (running) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) running = false;
        SDL_SetRenderDrawColor(renderer, 25, 25, 30, 255);
        SDL_RenderClear(renderer);
        for (const Item& it : items) {
            SDL_SetTextureColorMod(it.texture, byte(it.r), byte(it.g), byte(it.b));
            SDL_SetTextureAlphaMod(it.texture, byte(it.a));
            SDL_SetTextureBlendMode(it.texture,
                                    it.opaque && it.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            if (it.flip)
                SDL_RenderCopyExF(renderer, it.texture, nullptr, &it.dest, 0.0, nullptr, SDL_FLIP_HORIZONTAL);
            else
                SDL_RenderCopyF(renderer, it.texture, nullptr, &it.dest);
        }
        SDL_RenderPresent(renderer);
        if (probe.presented()) break;
        if (first) {
            items = load(argv[1]);
            first = false;
        }
        if (!probe.on() && !running) break;
        auto now = clock::now();
        if (now < next_deadline) {
            std::this_thread::sleep_until(next_deadline);
            next_deadline += period;
        } else {
            next_deadline = now + period;
        }
    }
    probe.report("bare");
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
