// SPDX-License-Identifier: MIT
// A whole round of the shipped scene, headless at 1/60 s, played by the autoplay bot from the menu tap to
// the finish panel, with the ad layer as the game runs it (its simulated network, banners, overlay and frame
// hooks) and every mob of the level: the game's per-frame cost end to end. With and without the trace (to a
// sink that drops every line, so the cost is building the events, not writing them).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/command.hpp"
#include "engine/app/extensions.hpp"
#include "engine/app/run_options.hpp"
#include "engine/app/runtime.hpp"
#include "engine/backend/headless/runner.hpp"
#include "engine/core/log.hpp"
#include "engine/core/trace.hpp"
#include "engine/scene_io/loader.hpp"
#include "engine/scene_io/registry.hpp"
#include "game/autoplay/autoplay.hpp"
#include "game/play/C_Finish.hpp"

namespace {

const std::string kSource = MOBGATES_SOURCE_DIR;

struct NullTrace : engine::TraceSink {
    std::size_t bytes = 0;
    void write_line(std::string_view line) override { bytes += line.size(); }
    // As the trace file takes them.
    void write_block(std::string_view lines) override { bytes += lines.size(); }
    bool takes_blocks() const override { return true; }
};

void round(benchmark::State& state, bool traced) {
    engine::Log::set_console(false);
    mobgates::register_game_parts();  // as the command does: components and hooks
    engine::RunOptions options;
    options.headless = options.autoplay = true;
    options.assets_dir = kSource + "/assets";
    options.scene = kSource + "/assets/scenes/main.json";
    NullTrace sink;
    uint64_t mobs_home = 0;
    uint64_t frames = 0;
    int level = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto runtime =
            std::make_unique<engine::Runtime>(engine::RuntimeConfig{.assets_dir = kSource + "/assets",
                                                                    .data_dir = {},
                                                                    .screen_width = 720,
                                                                    .screen_height = 1280,
                                                                    .seed = 17,
                                                                    .seeded = true});
        const nlohmann::json no_ads_sim = nlohmann::json::object();
        for (auto& hook : engine::extensions().before_load) hook({options, no_ads_sim});
        auto loaded = engine::scene_io::load_scene(runtime->scene(), options.scene);
        if (!loaded) {
            state.SkipWithError(loaded.error->to_string().c_str());
            break;
        }
        engine::HeadlessRunner runner(*runtime, 1.0f / 60);
        C_Autoplay bot(0.6, level);
        level = (level + 1) % 6;
        runner.add_source(&bot);
        if (traced) engine::Trace::set_sink(&sink);
        state.ResumeTiming();

        while (!bot.finished()) {
            for (auto& hook : engine::extensions().per_frame) hook();
            runner.step();
        }

        state.PauseTiming();
        engine::Trace::set_sink(nullptr);
        frames += runner.frames();
        mobs_home += static_cast<uint64_t>(C_Finish::m_countMobsEnd);
        for (auto& hook : engine::extensions().after_run) hook();
        runtime.reset();
        state.ResumeTiming();
    }
    state.counters["frames_per_round"] = benchmark::Counter(static_cast<double>(frames) / state.iterations());
    state.counters["mobs_home"] = benchmark::Counter(static_cast<double>(mobs_home) / state.iterations());
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    benchmark::DoNotOptimize(sink.bytes);
}

void BM_Round(benchmark::State& state) {
    round(state, false);
}
void BM_RoundTraced(benchmark::State& state) {
    round(state, true);
}

}  // namespace

BENCHMARK(BM_Round)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RoundTraced)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
