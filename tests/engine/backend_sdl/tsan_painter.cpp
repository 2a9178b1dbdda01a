// SPDX-License-Identifier: MIT
// ThreadSanitizer stress of the painter's image threads: a draw list of many images never uploaded by the
// painter at hand makes it decode them on helper threads while it uploads the finished ones; each round
// renders at a new size, so a new painter decodes them all again. Built only by tests/cli/tsan_ads.sh.
#ifdef MOBGATES_TSAN_STRESS
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/app/resources.hpp"
#include "engine/backend/sdl/offscreen.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/sprite.hpp"

// The painter asks the resources only for the fonts' folder; the stress draws no text, and so links without
// the scene loader behind them.
const std::filesystem::path& engine::Resources::root() {
    static const std::filesystem::path none;
    return none;
}

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc < 3) {
        std::fprintf(stderr, "usage: tsan_painter SOURCE_DIR OUT_DIR\n");
        return 2;
    }
    std::vector<std::unique_ptr<engine::Sprite>> sprites;
    for (auto& e : fs::recursive_directory_iterator(fs::path(argv[1]) / "assets"))
        if (e.path().extension() == ".png" && sprites.size() < 48) {
            auto s = std::make_unique<engine::Sprite>();
            s->path = e.path().stem().string();
            s->file = e.path().string();
            sprites.push_back(std::move(s));
        }
    // One that cannot be read, decoded beside the others.
    auto missing = std::make_unique<engine::Sprite>();
    missing->path = "missing";
    missing->file = (fs::path(argv[2]) / "missing.png").string();
    sprites.push_back(std::move(missing));

    engine::DrawList list;
    for (std::size_t i = 0; i < sprites.size(); ++i)
        list.sprites.push_back({sprites[i].get(),
                                {static_cast<float>(i % 8) * 8, static_cast<float>(i / 8) * 8, 8, 8},
                                {1, 1, 1, 1},
                                i % 2 == 1});
    int ok = 0;
    const int rounds = 4;
    for (int r = 0; r < rounds; ++r)
        ok += engine::sdl::render_png(list, 64 + r, 64, fs::path(argv[2]) / "tsan_painter.png") ? 1 : 0;
    std::printf("images=%zu rounds=%d written=%d\n", sprites.size(), rounds, ok);
    return ok == rounds && sprites.size() > 8 ? 0 : 1;
}
#endif
