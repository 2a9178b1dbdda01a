// SPDX-License-Identifier: MIT
// CPU cost of drawing one frame of a round with the software renderer (the path of the window under Xvfb and
// of screenshots): a backdrop, six gates with icons, a halo and eight walking mobs, half of them mirrored;
// and the same with the fader's half-transparent cover on top.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/app/resources.hpp"
#include "engine/backend/sdl/painter.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/sprite.hpp"

namespace {

using engine::Color;
using engine::DrawList;
using engine::DrawSprite;
using engine::Rect;
using engine::Resources;

struct Target {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    std::unique_ptr<engine::sdl::Painter> painter = std::make_unique<engine::sdl::Painter>(renderer);
    ~Target() {
        painter.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
};

void add(DrawList& list, const std::string& path, float x, float y, Color c = {}, bool flip = false) {
    engine::Sprite* s = Resources::sprite(path);
    if (!s) return;
    list.sprites.push_back(DrawSprite{
        s, Rect{x - s->width / 2.0f, y - s->height / 2.0f, float(s->width), float(s->height)}, c, flip});
}

DrawList round_frame(bool cover) {
    Resources::set_root(std::string(MOBGATES_SOURCE_DIR) + "/assets");
    DrawList list;
    add(list, "Levels/4/back", 360, 640);
    for (int g = 0; g < 6; ++g) {
        float x = 120 + (g % 3) * 240, y = g < 3 ? 250 : 1030;
        add(list, "Gates/gate", x, y);
        add(list, "Mobs/" + std::to_string(g) + "/v_0", x, y);
    }
    add(list, "Mobs/2/v_s", 360, 250, Color{1, 1, 1, 0.6f});
    for (int m = 0; m < 8; ++m)
        add(list, "Mobs/" + std::to_string(m) + (m % 2 ? "/h_1" : "/v_2"), 100 + m * 75, 620, {}, m % 4 == 1);
    if (cover) add(list, "UI/cover", 360, 640, Color{0, 0, 0, 0.5f});
    return list;
}

void draw_round(benchmark::State& state) {
    Target t;
    DrawList list = round_frame(state.range(0) != 0);
    t.painter->draw(list);  // textures uploaded before timing
    for (auto _ : state) {
        t.painter->draw(list);
        SDL_RenderFlush(t.renderer);
        benchmark::DoNotOptimize(t.surface->pixels);
    }
    state.counters["sprites"] = static_cast<double>(list.sprites.size());
}
BENCHMARK(draw_round)->Arg(0)->Arg(1)->ArgNames({"cover"})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
