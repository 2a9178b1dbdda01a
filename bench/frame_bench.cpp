// One headless frame of the main scene (no drawing, no trace), and loading that scene.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "ads/register_ads.hpp"
#include "engine/app/runtime.hpp"
#include "engine/backend/headless/input_script.hpp"
#include "engine/backend/headless/runner.hpp"
#include "engine/core/log.hpp"
#include "engine/scene_io/loader.hpp"
#include "engine/scene_io/registry.hpp"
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

// A frame in the middle of a round: level 0 is started by a tap on its menu button; then the frame time is
// made tiny so that the round stays in progress however many frames the benchmark runs.
void BM_HeadlessFrameInRound(benchmark::State& state) {
    auto rt = start_main_scene(state);
    if (!rt) return;
    auto script = engine::parse_input_script("0.5 tap @goLev_0\n", "bench");
    engine::InputScript input(script.events, rt->scene());
    engine::HeadlessRunner runner(*rt, 1.0f / 60.0f);
    runner.add_source(&input);
    for (int i = 0; i < 5 * 60; ++i) runner.step();
    state.counters["mobs"] = static_cast<double>(rt->scene().find_with_tag("m").size());
    engine::InputState idle;
    for (auto _ : state) rt->frame(1e-5f, idle, false);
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
