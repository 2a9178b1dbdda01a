// SPDX-License-Identifier: MIT
// The painter's shortcuts give the pixels of a whole, plain draw: the banner's one fill, the redraw of
// changed parts, a large image that keeps only what can be seen of it.
#include "engine/backend/sdl/painter.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/backend/sdl/partial_redraw.hpp"
#include "tests/support/test_dir.hpp"

namespace {

namespace fs = std::filesystem;
using engine::Color;
using engine::DrawGui;
using engine::DrawList;
using engine::DrawSprite;
using engine::Rect;
using engine::Sprite;

// A software renderer on a surface of its own, as the window's: its pixels stay between frames.
struct Target {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<engine::sdl::Painter> painter;
    Target(int w, int h, Uint32 format = SDL_PIXELFORMAT_RGB888, bool painter_told = false) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
        renderer = SDL_CreateSoftwareRenderer(surface);
        painter = std::make_unique<engine::sdl::Painter>(renderer, painter_told ? format : 0);
    }
    ~Target() {
        painter.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    void draw(const DrawList& list) {
        painter->draw(list);
        SDL_RenderFlush(renderer);
    }
};

// The first pixel where two equal-sized surfaces differ in colour, as "x,y", or "" when they are the same.
std::string first_difference(const SDL_Surface* a, const SDL_Surface* b) {
    for (int y = 0; y < a->h; ++y) {
        const auto* ra = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(a->pixels) + y * a->pitch);
        const auto* rb = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(b->pixels) + y * b->pitch);
        for (int x = 0; x < a->w; ++x) {
            SDL_Color ca{}, cb{};
            SDL_GetRGB(ra[x], a->format, &ca.r, &ca.g, &ca.b);
            SDL_GetRGB(rb[x], b->format, &cb.r, &cb.g, &cb.b);
            if (ca.r != cb.r || ca.g != cb.g || ca.b != cb.b)
                return std::to_string(x) + "," + std::to_string(y);
        }
    }
    return "";
}

class PartialRedraw : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!TTF_WasInit()) TTF_Init();  // the labels' text is drawn too
        backdrop = image("backdrop", 64, 48, false);
        mob = image("mob", 8, 8, true);
    }

    // A w x h image of stripes; with alpha, half transparent on its left half.
    Sprite image(const std::string& name, int w, int h, bool alpha) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(
            0, w, h, alpha ? 32 : 24, alpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                auto* px = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
                px[0] = static_cast<Uint8>(x * 37), px[1] = static_cast<Uint8>(y * 53), px[2] = 90;
                if (alpha) px[3] = x < w / 2 ? 128 : 255;
            }
        Sprite sp;
        sp.path = name;
        sp.file = (dir / (name + ".png")).string();
        sp.width = w;
        sp.height = h;
        IMG_SavePNG(s, sp.file.c_str());
        SDL_FreeSurface(s);
        return sp;
    }

    // 1200 x 300, over a megabyte: x / 5 red, y * 0.8 green, 40 blue.
    Sprite large_image() {
        SDL_Surface* img = SDL_CreateRGBSurfaceWithFormat(0, 1200, 300, 24, SDL_PIXELFORMAT_RGB24);
        for (int y = 0; y < img->h; ++y)
            for (int x = 0; x < img->w; ++x) {
                auto* px = static_cast<Uint8*>(img->pixels) + y * img->pitch + x * 3;
                px[0] = static_cast<Uint8>(x / 5), px[1] = static_cast<Uint8>(y * 0.8), px[2] = 40;
            }
        Sprite big;
        big.path = "big";
        big.file = (dir / "big.png").string();
        big.width = 1200;
        big.height = 300;
        IMG_SavePNG(img, big.file.c_str());
        SDL_FreeSurface(img);
        return big;
    }

    test_support::TestDir folder;
    fs::path dir = folder.path();
    Sprite backdrop, mob;
};

TEST_F(PartialRedraw, ABannerOnItsPanelGivesTheTwoBlendedFills) {
    // The banner: an opaque panel with a button of the same rectangle on it, drawn as one mixed fill. An
    // empty label between them keeps the two fills apart: the long way.
    for (bool pressed : {false, true}) {
        SCOPED_TRACE(pressed ? "pressed" : "at rest");
        DrawList mixed, apart;
        mixed.clear = apart.clear = {0.5f, 0.1f, 0.9f, 1};
        const Rect r{3, 20, 58, 20};
        mixed.gui = {{DrawGui::Kind::panel, r, "", false}, {DrawGui::Kind::button, r, "", pressed}};
        apart.gui = {{DrawGui::Kind::panel, r, "", false},
                     {DrawGui::Kind::label, r, "", false},
                     {DrawGui::Kind::button, r, "", pressed}};
        Target a(64, 48), b(64, 48);
        a.draw(mixed);
        b.draw(apart);
        EXPECT_EQ(first_difference(a.surface, b.surface), "");
    }
}

TEST_F(PartialRedraw, ImagesInATargetsOwnChannelOrderGiveTheSameColours) {
    // A browser's window is BGR: the painter told so keeps its images that way, and the picture is the same.
    Sprite cover = image("cover", 4, 4, false);
    {
        SDL_Surface* one = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 24, SDL_PIXELFORMAT_RGB24);
        SDL_FillRect(one, nullptr, SDL_MapRGB(one->format, 200, 60, 10));
        IMG_SavePNG(one, cover.file.c_str());
        SDL_FreeSurface(one);
    }
    DrawList list;
    list.clear = {0.1f, 0.7f, 0.2f, 1};
    list.pixels_per_unit = 100;
    list.sprites = {{&backdrop, Rect{0, 0, 64, 48}, Color{1, 0.8f, 0.9f, 1}, false},
                    {&mob, Rect{4, 4, 8, 8}, Color{}, false},
                    {&mob, Rect{30, 10, 8, 8}, Color{0.5f, 1, 1, 0.5f}, true},
                    {&backdrop, Rect{20, 20, 64, 48}, Color{1, 1, 1, 0.4f}, false},
                    {&cover, Rect{0, 30, 64, 18}, Color{1, 1, 1, 0.6f}, false}};
    list.gui = {{DrawGui::Kind::box, Rect{2, 2, 30, 12}, "", false}};
    Target rgb(64, 48), bgr(64, 48, SDL_PIXELFORMAT_BGR888, true);
    rgb.draw(list);
    bgr.draw(list);
    EXPECT_EQ(first_difference(rgb.surface, bgr.surface), "");
}

TEST_F(PartialRedraw, EachChangeRedrawnInPartsEqualsAWholeDraw) {
    DrawList list;
    list.clear = {0.1f, 0.1f, 0.2f, 1};
    list.pixels_per_unit = 100;
    auto base = [&] {
        list.sprites = {{&backdrop, Rect{0, 0, 64, 48}, Color{}, false},
                        {&mob, Rect{4, 4, 8, 8}, Color{}, false},
                        {&mob, Rect{30, 10, 8, 8}, Color{1, 1, 1, 0.5f}, false},
                        {&mob, Rect{40, 30, 8, 8}, Color{}, true}};
        list.gui = {{DrawGui::Kind::label, Rect{0, 36, 40, 12}, "12", false},
                    {DrawGui::Kind::button, Rect{44, 0, 20, 10}, "", false}};
    };
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"nothing", [] {}},
        {"a mob moves by a fraction of a pixel", [&] { list.sprites[1].dest.x += 0.4f; }},
        {"a mob moves onto another",
         [&] {
             list.sprites[1].dest = Rect{27, 8, 8, 8};
         }},
        {"a mob fades", [&] { list.sprites[2].color.a = 0.2f; }},
        {"a mob goes", [&] { list.sprites.erase(list.sprites.begin() + 2); }},
        {"a mob comes",
         [&] {
             list.sprites.push_back({&mob, Rect{50, 2, 8, 8}, Color{1, 0, 0, 1}, false});
         }},
        {"two mobs swap their order", [&] { std::swap(list.sprites[1], list.sprites[2]); }},
        {"a mirrored mob is mirrored back", [&] { list.sprites[3].flip_x = false; }},
        {"a tween scales a mob over the others",
         [&] {
             list.sprites[1].dest = Rect{2.5f, 1.5f, 37.3f, 30.1f};
         }},
        {"the backdrop moves and the clear shows", [&] { list.sprites[0].dest.x = 5; }},
        {"the label's text changes", [&] { list.gui[0].text = "13"; }},
        {"the button is held", [&] { list.gui[1].pressed = true; }},
        {"a banner comes",
         [&] {
             list.gui.push_back({DrawGui::Kind::panel, Rect{0, 40, 64, 8}, "", false});
             list.gui.push_back({DrawGui::Kind::button, Rect{0, 40, 64, 8}, "ad", false});
         }},
        {"the clear colour changes", [&] { list.clear.g = 0.6f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Target window(64, 48), whole(64, 48);
        engine::sdl::PartialRedraw partial(*window.painter);
        base();
        ASSERT_FALSE(partial.draw(list).empty()) << "the first frame is drawn whole";
        // The same list again changes nothing on screen.
        EXPECT_TRUE(partial.draw(list).empty());
        c.change();
        partial.draw(list);
        SDL_RenderFlush(window.renderer);
        whole.draw(list);
        EXPECT_EQ(first_difference(window.surface, whole.surface), "");
    }
}

TEST_F(PartialRedraw, ALargeImageShowsTheRightPartAfterItMovesAndAtAnotherScale) {
    // It keeps only what the 64 x 48 target shows of it. A smooth gradient, so that a scaled copy can be
    // checked against the image.
    Sprite big = large_image();
    auto expected = [](float ix, float iy) {
        return SDL_Color{static_cast<Uint8>(static_cast<int>(ix) / 5), static_cast<Uint8>(iy * 0.8f), 40,
                         255};
    };

    struct Case {
        const char* what;
        float pixels_per_unit;  // 100: the image's own size; 200: twice that
        Rect dest;
    } cases[] = {
        {"its middle", 100, Rect{-500, -100, 1200, 300}},
        {"moved: its far corner", 100, Rect{-1130, -250, 1200, 300}},
        {"back at the start", 100, Rect{0, 0, 1200, 300}},
        {"twice the size", 200, Rect{-1000, -200, 2400, 600}},
    };
    Target target(64, 48);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawList list;
        list.clear = {1, 0, 0, 1};
        list.pixels_per_unit = c.pixels_per_unit;
        list.sprites = {{&big, c.dest, Color{}, false}};
        target.draw(list);
        const float k = c.dest.w / 1200;
        for (auto [x, y] : {std::pair{0, 0}, {10, 5}, {63, 47}, {31, 20}}) {
            Uint8 r, g, b;
            const auto* row = static_cast<const Uint8*>(target.surface->pixels) + y * target.surface->pitch;
            SDL_GetRGB(reinterpret_cast<const Uint32*>(row)[x], target.surface->format, &r, &g, &b);
            const SDL_Color want =
                expected((static_cast<float>(x) - c.dest.x) / k, (static_cast<float>(y) - c.dest.y) / k);
            EXPECT_NEAR(r, want.r, 2) << x << "," << y;
            EXPECT_NEAR(g, want.g, 2) << x << "," << y;
            EXPECT_EQ(b, 40) << x << "," << y;
        }
    }
}

TEST_F(PartialRedraw, ALargeImageNoLongerShownIsGivenBackThoughNothingMoves) {
    // A round's backdrop under a menu on which nothing moves: the frames change nothing, yet they count. The
    // part of it the target shows is large too.
    Sprite big = large_image();
    DrawList with, without;
    with.clear = without.clear = {0, 0, 0, 1};
    with.pixels_per_unit = without.pixels_per_unit = 100;
    with.sprites = {{&big, Rect{0, 0, 1200, 300}, Color{}, false}, {&mob, Rect{4, 4, 8, 8}, Color{}, false}};
    without.sprites = {{&mob, Rect{4, 4, 8, 8}, Color{}, false}};
    Target target(1024, 400);
    engine::sdl::PartialRedraw partial(*target.painter);
    for (int frame = 0; frame < 120; ++frame) partial.draw(with);
    EXPECT_TRUE(target.painter->has_texture(big)) << "kept while it is shown";
    for (int frame = 0; frame < 120; ++frame) partial.draw(without);
    EXPECT_FALSE(target.painter->has_texture(big));
    EXPECT_TRUE(target.painter->has_texture(mob)) << "a small image is kept";
}

}  // namespace
