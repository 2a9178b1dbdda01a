// SPDX-License-Identifier: MIT
// Seeded rounds in a real window on SDL's software renderer, which redraws only what changed: at sampled
// frames the window's pixels must equal a whole redraw of the same frame by the screenshot painter.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/flags.hpp"
#include "app/session.hpp"
#include "engine/app/app.hpp"
#include "engine/backend/sdl/painter.hpp"
#include "engine/backend/sdl/window_session.hpp"
#include "engine/core/log.hpp"
#include "tests/support/test_dir.hpp"

namespace {

namespace fs = std::filesystem;

// Where the two pictures first differ, or "" when they are the same.
std::string difference(SDL_Surface* window, SDL_Surface* whole) {
    // Both pictures are read as 32-bit pixels, so the window's surface is first copied into the
    // format the whole redraw was created with. The copy is freed before returning.
    SDL_Surface* a = SDL_ConvertSurfaceFormat(window, SDL_PIXELFORMAT_RGB888, 0);
    std::string where;
    for (int y = 0; y < a->h && where.empty(); ++y) {
        // The pitch is a row's length in bytes and can include padding, so the row is found with
        // byte arithmetic before the cast to pixels.
        const auto* ra = reinterpret_cast<const Uint32*>(static_cast<Uint8*>(a->pixels) + y * a->pitch);
        const auto* rb =
            reinterpret_cast<const Uint32*>(static_cast<Uint8*>(whole->pixels) + y * whole->pitch);
        // The mask leaves out the top byte, which holds no colour in this format. A first
        // difference in column 3 of row 7 gives "3,7", and the filled string also ends the outer
        // loop.
        for (int x = 0; x < a->w; ++x)
            if ((ra[x] & 0xFFFFFF) != (rb[x] & 0xFFFFFF)) {
                where = std::to_string(x) + "," + std::to_string(y);
                break;
            }
    }
    SDL_FreeSurface(a);
    return where;
}

struct Size {
    int w, h;
    uint64_t seed;
    int level;
};

class PartialRedrawRound : public ::testing::TestWithParam<Size> {
  protected:
    // SDL picks its drivers when its subsystems start, so these must be set before the test opens
    // the window.
    void SetUp() override {
        // A window without a display: SDL's offscreen video keeps the window's surface in memory.
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::unsetenv("SDL_RENDER_DRIVER");
        engine::Log::set_console(false);
    }
    void TearDown() override {
        ::unsetenv("SDL_VIDEODRIVER");
        engine::Log::set_console(true);
    }
    test_support::TestDir folder;
    // Built from the folder above, so it has to stay declared after it.
    fs::path data = folder.path();
};

TEST_P(PartialRedrawRound, WindowPixelsEqualAWholeRedraw) {
    const Size size = GetParam();
    const std::string sz = std::to_string(size.w) + "x" + std::to_string(size.h);
    std::vector<std::string> args = {"mobgates",   "--autoplay",
                                     "--seed",     std::to_string(size.seed),
                                     "--level",    std::to_string(size.level),
                                     "--size",     sz,
                                     "--renderer", "software",
                                     "--data-dir", data.string(),
                                     "--assets",   std::string(MOBGATES_SOURCE_DIR) + "/assets"};
    // The pointers lead into the strings of args, so args must not grow or change while argv is in
    // use.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    mobgates::Flags flags;
    ASSERT_EQ(mobgates::read_flags(static_cast<int>(argv.size()), argv.data(), flags), -1);
    mobgates::resolve_defaults(flags, argv[0]);
    mobgates::Session session;
    ASSERT_EQ(session.init(flags), 0);
    int code = 0;
    auto window = engine::sdl::WindowSession::open(session, session.options(), code, false);
    ASSERT_TRUE(window) << "no offscreen window: " << SDL_GetError();
    SDL_Surface* shown = SDL_GetWindowSurface(window->window());
    ASSERT_NE(shown, nullptr);
    // The comparison takes its loop bounds from the window and reads the other picture with them,
    // so the sizes must match first.
    ASSERT_EQ(shown->w, size.w);
    ASSERT_EQ(shown->h, size.h);

    // A second software renderer with a painter of its own draws into plain memory and shares no
    // drawn pixels with the window.
    SDL_Surface* whole = SDL_CreateRGBSurfaceWithFormat(0, size.w, size.h, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(whole);
    auto painter = std::make_unique<engine::sdl::Painter>(renderer);
    // 30 frames spread over the menu, the fade, the round with its banner and the finish panel.
    int compared = 0;
    // Samples frames 5, 102, 199 and so on. The 30th is 5 + 29 * 97 = 2818, inside the limit of
    // 3000.
    for (int frame = 1; compared < 30 && frame <= 3000; ++frame) {
        ASSERT_TRUE(window->frame(1.0f / 60)) << "the run ended at frame " << frame;
        if (frame % 97 != 5) continue;
        painter->draw(session.runtime().draw_list());
        // SDL may queue draw commands, and without the flush the surface could still lack some of
        // them when its pixels are read.
        SDL_RenderFlush(renderer);
        EXPECT_EQ(difference(shown, whole), "") << "frame " << frame;
        ++compared;
    }
    EXPECT_EQ(compared, 30);
    // Released from the user down to what it uses: the painter, its renderer, then the surface
    // that renderer draws on.
    painter.reset();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(whole);
    window->finish();
    session.quit(0);
}

INSTANTIATE_TEST_SUITE_P(Screens, PartialRedrawRound,
                         ::testing::Values(Size{720, 1280, 11, 2}, Size{1080, 2400, 12, 4},
                                           Size{480, 960, 13, 0}),
                         [](const auto& info) {
                             // Gives names such as "720x1280". GoogleTest wants them unique and
                             // made of letters, digits and underscores.
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace
