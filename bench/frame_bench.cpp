// SPDX-License-Identifier: MIT
// One headless frame of the main scene (no drawing, no trace), and loading that scene.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "ads/register_ads.hpp"
#include "app/command.hpp"
#include "engine/app/extensions.hpp"
#include "engine/app/runtime.hpp"
#include "engine/backend/headless/input_script.hpp"
#include "engine/backend/headless/runner.hpp"
#include "engine/core/log.hpp"
#include "engine/scene_io/loader.hpp"
#include "engine/scene_io/registry.hpp"
#include "game/autoplay/autoplay.hpp"
#include "game/register_game.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path assets = fs::path(MOBGATES_SOURCE_DIR) / "assets";
const fs::path main_scene = assets / "scenes" / "main.json";

void register_all() {
    auto& reg = engine::scene_io::Registry::global();
    engine::scene_io::register_engine_components(reg);
    register_game_components(reg);
    register_ads_components(reg);
    engine::Log::set_console(false);
}

std::unique_ptr<engine::Runtime> make_runtime() {
    engine::RuntimeConfig cfg;
    cfg.assets_dir = assets;
    cfg.seed = 1;
    cfg.seeded = true;
    return std::make_unique<engine::Runtime>(cfg);
}

// The runtime with the main scene loaded, or nullptr (the benchmark is skipped) when it cannot be.
std::unique_ptr<engine::Runtime> start_main_scene(benchmark::State& state) {
    if (!fs::exists(main_scene)) {
        state.SkipWithError("assets/scenes/main.json does not exist");
        return nullptr;
    }
    register_all();
    auto rt = make_runtime();
    auto r = engine::scene_io::load_scene(rt->scene(), main_scene);
    if (!r) {
        state.SkipWithError(r.error->to_string().c_str());
        return nullptr;
    }
    return rt;
}

void BM_HeadlessFrame(benchmark::State& state) {
    auto rt = start_main_scene(state);
    if (!rt) return;
    engine::InputState input;
    // Past start-up (creation, the start phase, the first routines) into the steady menu.
    for (int i = 0; i < 120; ++i) rt->frame(1.0f / 60.0f, input, false);
    for (auto _ : state) rt->frame(1.0f / 60.0f, input, false);
}
BENCHMARK(BM_HeadlessFrame);

// A frame of a round in progress at the real frame time, with every mob the level sends and the ad layer's
// frame hooks: the bot plays level 2, and when its round is over a new one is loaded (outside the timing).
struct RoundInProgress {
    std::unique_ptr<engine::Runtime> rt;
    std::unique_ptr<engine::HeadlessRunner> runner;
    std::unique_ptr<C_Autoplay> bot;
    bool start(benchmark::State& state) {
        runner.reset();
        bot.reset();
        rt.reset();
        rt = start_main_scene(state);
        if (!rt) return false;
        runner = std::make_unique<engine::HeadlessRunner>(*rt, 1.0f / 60.0f);
        bot = std::make_unique<C_Autoplay>(0.6, 2);
        runner->add_source(bot.get());
        // Menu, the level's fade and its first waves.
        for (int i = 0; i < 6 * 60; ++i) step();
        return true;
    }
    void step() {
        for (auto& hook : engine::extensions().per_frame) hook();
        runner->step();
    }
};

void BM_HeadlessFrameInRound(benchmark::State& state) {
    mobgates::register_game_parts();  // the round needs the command's hooks too
    RoundInProgress round;
    if (!round.start(state)) return;
    uint64_t mobs = 0, frames = 0;
    for (auto _ : state) {
        round.step();
        ++frames;
        mobs += round.rt->scene().find_with_tag("m").size();
        if (round.bot->finished()) {
            state.PauseTiming();
            if (!round.start(state)) return;
            state.ResumeTiming();
        }
    }
    state.counters["mobs"] = frames ? static_cast<double>(mobs) / frames : 0;
}
BENCHMARK(BM_HeadlessFrameInRound);

void BM_LoadMainScene(benchmark::State& state) {
    if (!fs::exists(main_scene)) {
        state.SkipWithError("assets/scenes/main.json does not exist");
        return;
    }
    register_all();
    auto rt = make_runtime();
    for (auto _ : state) {
        // Built only: the cost of reading and wiring the file, not of the game's start-up.
        auto r = engine::scene_io::load_scene(rt->scene(), main_scene, {.create = false});
        if (!r) {
            state.SkipWithError(r.error->to_string().c_str());
            return;
        }
        benchmark::DoNotOptimize(r.roots.data());
    }
}
BENCHMARK(BM_LoadMainScene)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
