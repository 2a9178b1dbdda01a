/*
 * Draws small lists of sprites to PNG files through the SDL backend and checks single pixels of
 * what comes out. The fixture writes its source images to a temporary folder, each test fills a
 * DrawList and hands it to render_png, and pixel() reads the saved file back for expect_near.
 * Because checks go through the file, they cover loading, drawing and saving together. The last
 * test needs no image and checks how a float volume becomes a mixer volume.
 */
#include "engine/backend/sdl/offscreen.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/audio/audio_clip.hpp"
#include "engine/backend/sdl/mixer_audio.hpp"
#include "tests/support/test_dir.hpp"

namespace {

namespace fs = std::filesystem;
using engine::Color;
using engine::DrawList;
using engine::DrawSprite;
using engine::Rect;
using engine::Sprite;

struct Rgba {
    int r, g, b, a;
};

// A 4x2 image: left half `left`, right half `right`.
std::string write_png(const fs::path& file, SDL_Color left, SDL_Color right) {
    // RGBA32 names a byte order, not a packed integer, so px[0] to px[3] are red, green, blue and
    // alpha on either endianness.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 2, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            SDL_Color c = x < 2 ? left : right;
            // Rows are stepped by pitch, which may be larger than width times 4.
            auto* px = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
            px[0] = c.r, px[1] = c.g, px[2] = c.b, px[3] = c.a;
        }
    IMG_SavePNG(s, file.string().c_str());
    SDL_FreeSurface(s);
    return file.string();
}

// Reads one pixel of a saved image, decoding the whole file on each call. If the file does not
// load, the test is marked failed and zeros come back, so the caller carries on without a null
// surface.
Rgba pixel(const fs::path& file, int x, int y) {
    SDL_Surface* raw = IMG_Load(file.string().c_str());
    EXPECT_NE(raw, nullptr);
    if (!raw) return {};
    // IMG_Load keeps a format that suits the file, possibly 3 bytes a pixel; after converting, the
    // x * 4 step below holds.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    auto* px = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
    Rgba out{px[0], px[1], px[2], px[3]};
    SDL_FreeSurface(s);
    return out;
}

// Compares colour only, not alpha. The margin of 3 absorbs rounding in blending, where half of 255
// may come out as 127 or 128.
void expect_near(Rgba got, Rgba want, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(got.r, want.r, 3);
    EXPECT_NEAR(got.g, want.g, 3);
    EXPECT_NEAR(got.b, want.b, 3);
}

class SdlOffscreen : public ::testing::Test {
  protected:
    void SetUp() override {
        white.file = write_png(dir / "white.png", {255, 255, 255, 255}, {255, 255, 255, 255});
        white.path = "white";
        halves.file = write_png(dir / "halves.png", {255, 0, 0, 255}, {0, 0, 255, 255});
        halves.path = "halves";
        // Must match the 4x2 size write_png gives its images.
        white.width = halves.width = 4;
        white.height = halves.height = 2;
    }

    test_support::TestDir folder;
    // Initialised from folder, so it has to stay declared after it.
    fs::path dir = folder.path();
    Sprite white, halves;
};

TEST_F(SdlOffscreen, DrawsInOrderWithColourAlphaAndFlip) {
    DrawList list;
    list.clear = {0, 0, 0, 1};
    // Left column: white tinted green, then a half-transparent red over part of it (later draws on top).
    list.sprites.push_back(DrawSprite{&white, Rect{0, 0, 10, 20}, Color{0, 1, 0, 1}, false});
    // Covers only the lower half of the green column: at (5, 15) half of red 255 plus half of
    // green 255 gives about (128, 128, 0), while (5, 5) stays green.
    list.sprites.push_back(DrawSprite{&white, Rect{0, 10, 10, 10}, Color{1, 0, 0, 0.5f}, false});
    // Alpha 0 is not drawn at all.
    list.sprites.push_back(DrawSprite{&white, Rect{10, 0, 10, 20}, Color{1, 1, 1, 0}, false});
    // Red|blue halves, plain and mirrored.
    list.sprites.push_back(DrawSprite{&halves, Rect{20, 0, 20, 10}, Color{}, false});
    list.sprites.push_back(DrawSprite{&halves, Rect{20, 10, 20, 10}, Color{}, true});
    fs::path out = dir / "frame.png";
    ASSERT_TRUE(engine::sdl::render_png(list, 40, 20, out));

    expect_near(pixel(out, 5, 5), {0, 255, 0, 255}, "tinted green");
    expect_near(pixel(out, 5, 15), {128, 128, 0, 255}, "half red over green");
    expect_near(pixel(out, 15, 5), {0, 0, 0, 255}, "alpha 0 leaves the clear colour");
    // Each image column is stretched to 5 pixels here, so x = 22 falls in the first column and x =
    // 37 in the last, well away from the colour edge at x = 30.
    expect_near(pixel(out, 22, 5), {255, 0, 0, 255}, "left half red");
    expect_near(pixel(out, 37, 5), {0, 0, 255, 255}, "right half blue");
    expect_near(pixel(out, 22, 15), {0, 0, 255, 255}, "mirrored: left is blue");
    expect_near(pixel(out, 37, 15), {255, 0, 0, 255}, "mirrored: right is red");
}

TEST_F(SdlOffscreen, OpaqueImagesStillFadeWithTheirColour) {
    // A backdrop or the fader's cover: no alpha channel, drawn unblended only while fully opaque.
    SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 24, SDL_PIXELFORMAT_RGB24);
    SDL_FillRect(rgb, nullptr, SDL_MapRGB(rgb->format, 255, 255, 255));
    Sprite cover;
    cover.path = "cover";
    cover.file = (dir / "cover.png").string();
    IMG_SavePNG(rgb, cover.file.c_str());
    SDL_FreeSurface(rgb);
    DrawList list;
    list.clear = {0, 0, 1, 1};
    list.sprites.push_back(DrawSprite{&cover, Rect{0, 0, 4, 4}, Color{1, 1, 1, 1}, false});
    // White at half strength over blue: red and green rise to 128, blue stays 255.
    list.sprites.push_back(DrawSprite{&cover, Rect{4, 0, 4, 4}, Color{1, 1, 1, 0.5f}, false});
    // The fader: black over its cover, half way.
    list.sprites.push_back(DrawSprite{&cover, Rect{8, 0, 4, 4}, Color{0, 0, 0, 0.5f}, false});
    fs::path out = dir / "cover_shot.png";
    ASSERT_TRUE(engine::sdl::render_png(list, 12, 4, out));
    expect_near(pixel(out, 1, 1), {255, 255, 255, 255}, "opaque");
    expect_near(pixel(out, 5, 1), {128, 128, 255, 255}, "half faded over blue");
    expect_near(pixel(out, 9, 1), {0, 0, 128, 255}, "black half over blue");
    // Another tint of the same image later on.
    list.sprites.back().color = Color{1, 0, 0, 1};
    ASSERT_TRUE(engine::sdl::render_png(list, 12, 4, out));
    // The same image is drawn with three different colours in one list, so a tint or alpha left
    // over from one draw would show in another.
    expect_near(pixel(out, 9, 1), {255, 0, 0, 255}, "tinted red");
    expect_near(pixel(out, 1, 1), {255, 255, 255, 255}, "the untinted copies unchanged");
}

TEST_F(SdlOffscreen, ImagesScaledToTheCameraAndAgainAfterAResize) {
    // The camera shows 200 pixels a unit, the sprite has 100: its image is drawn at twice its size.
    DrawList list;
    list.clear = {0, 0, 0, 1};
    list.pixels_per_unit = 200;
    // 4x2 pixels doubled is 8x4. Placed from x = 1, it spans columns 1 to 8, so 0 and 10 keep the
    // clear colour and 8 is still blue.
    list.sprites.push_back(DrawSprite{&halves, Rect{1.3f, 0, 8, 4}, Color{}, false});
    fs::path out = dir / "scaled.png";
    ASSERT_TRUE(engine::sdl::render_png(list, 12, 4, out));
    expect_near(pixel(out, 0, 1), {0, 0, 0, 255}, "left of the sprite (placed on a whole pixel)");
    expect_near(pixel(out, 2, 1), {255, 0, 0, 255}, "left half red");
    expect_near(pixel(out, 8, 3), {0, 0, 255, 255}, "right half blue");
    expect_near(pixel(out, 10, 1), {0, 0, 0, 255}, "right of the sprite");
    // Back at the image's own size, then drawn larger than the camera's scale (a tween): still whole.
    list.pixels_per_unit = 100;
    list.sprites[0].dest = Rect{0, 0, 4, 2};
    // Twice the size that 100 pixels a unit calls for, next to a copy at own size: columns 4 to
    // 11, red up to 7 and blue from 8.
    list.sprites.push_back(DrawSprite{&halves, Rect{4, 0, 8, 4}, Color{}, false});
    ASSERT_TRUE(engine::sdl::render_png(list, 12, 4, out));
    expect_near(pixel(out, 3, 1), {0, 0, 255, 255}, "own size: right half blue");
    expect_near(pixel(out, 1, 3), {0, 0, 0, 255}, "own size: nothing below");
    expect_near(pixel(out, 5, 3), {255, 0, 0, 255}, "tween: left half red");
    expect_near(pixel(out, 11, 3), {0, 0, 255, 255}, "tween: right half blue");
}

TEST_F(SdlOffscreen, ClearColourSizeAndRepeatedShots) {
    DrawList list;
    list.clear = {0.2f, 0.4f, 0.6f, 1};
    fs::path a = dir / "a.png", b = dir / "b.png";
    ASSERT_TRUE(engine::sdl::render_png(list, 8, 6, a));
    // A second shot of another size reuses nothing stale.
    list.sprites.push_back(DrawSprite{&white, Rect{0, 0, 4, 4}, Color{1, 1, 1, 1}, false});
    ASSERT_TRUE(engine::sdl::render_png(list, 16, 12, b));
    // 0.2, 0.4 and 0.6 of 255 are 51, 102 and 153. The first file is read after the second shot,
    // at its last pixel.
    expect_near(pixel(a, 7, 5), {51, 102, 153, 255}, "clear colour");
    expect_near(pixel(b, 1, 1), {255, 255, 255, 255}, "sprite in the second shot");
    expect_near(pixel(b, 15, 11), {51, 102, 153, 255}, "clear colour in the second shot");
    SDL_Surface* s = IMG_Load(b.string().c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 16);
    EXPECT_EQ(s->h, 12);
    SDL_FreeSurface(s);
}

TEST_F(SdlOffscreen, UnreadableSpritesAndFilesFailSoftly) {
    Sprite missing;
    missing.path = "nowhere";
    missing.file = (dir / "nowhere.png").string();
    Sprite garbage;
    garbage.path = "garbage";
    garbage.file = (dir / "garbage.png").string();
    {
        std::FILE* f = std::fopen(garbage.file.c_str(), "w");
        std::fputs("not a png", f);
        std::fclose(f);
    }
    DrawList list;
    list.clear = {0, 0, 0, 1};
    list.sprites.push_back(DrawSprite{&missing, Rect{0, 0, 4, 4}, Color{}, false});
    list.sprites.push_back(DrawSprite{&garbage, Rect{0, 0, 4, 4}, Color{}, false});
    list.sprites.push_back(DrawSprite{nullptr, Rect{0, 0, 4, 4}, Color{}, false});
    // Comes after the three broken entries, so it appears only if drawing goes on past them.
    list.sprites.push_back(DrawSprite{&white, Rect{4, 0, 4, 4}, Color{}, false});
    fs::path out = dir / "soft.png";
    ASSERT_TRUE(engine::sdl::render_png(list, 8, 4, out));
    expect_near(pixel(out, 1, 1), {0, 0, 0, 255}, "nothing where the broken sprites were");
    expect_near(pixel(out, 5, 1), {255, 255, 255, 255}, "the good sprite still drawn");

    EXPECT_FALSE(engine::sdl::render_png(list, 8, 4, dir / "no_such_dir" / "x.png"));
    // The path is writable here, so the zero width alone has to make it fail.
    EXPECT_FALSE(engine::sdl::render_png(list, 0, 4, out));
}

TEST(SdlMixer, VolumeMapsOntoTheMixerScale) {
    struct {
        // Full volume is 128 and values outside 0 to 1 are clamped; 0.618 * 128 is 79.1, giving
        // 79. NAN has its own row because it compares false with everything, so an ordinary range
        // check can let it through.
        float in;
        int out;
    } cases[] = {{0, 0}, {1, 128}, {0.5f, 64}, {0.618f, 79}, {-1, 0}, {2, 128}, {NAN, 0}};
    for (auto c : cases) EXPECT_EQ(engine::sdl::MixerAudio::mixer_volume(c.in), c.out) << c.in;
}

}  // namespace
