// SPDX-License-Identifier: MIT
// Loading a scene file and tearing the scene down again, at 150 to 30,000 objects: the cost per object must
// stay flat as scenes grow. Two shapes: groups of ten (a root with nine children, as levels and pools are
// built) and all objects side by side as roots. Each object has a tag, a position and a box collider.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/scene_io/loader.hpp"
#include "engine/scene_io/registry.hpp"

namespace fs = std::filesystem;

namespace {

std::string object_json(long i) {
    return "{\"name\": \"o" + std::to_string(i) + "\", \"tag\": \"m\", \"position\": [" +
           std::to_string(i % 7) + ", " + std::to_string(i % 11) +
           ", 0], \"components\": [{\"type\": \"BoxCollider\", \"size\": [1, 1, 1]}]";
}

fs::path write_scene(long objects, bool flat) {
    fs::path file = fs::temp_directory_path() / ("mobgates_load_bench_" + std::to_string(::getpid()) + "_" +
                                                 std::to_string(objects) + (flat ? "_flat" : "") + ".json");
    std::ofstream out(file);
    out << "[\n";
    for (long i = 0; i < objects;) {
        if (i) out << ",\n";
        out << object_json(i);
        ++i;
        if (!flat) {
            out << ", \"children\": [";
            for (int k = 0; k < 9 && i < objects; ++k, ++i) out << (k ? ", " : "") << object_json(i) << "}";
            out << "]";
        }
        out << "}";
    }
    out << "\n]\n";
    return file;
}

void load_and_tear_down(benchmark::State& state, bool flat) {
    engine::Log::set_console(false);
    engine::scene_io::register_engine_components(engine::scene_io::Registry::global());
    const long n = state.range(0);
    const fs::path file = write_scene(n, flat);
    for (auto _ : state) {
        engine::Scene scene;
        auto r = engine::scene_io::load_scene(scene, file);
        if (!r) {
            state.SkipWithError(r.error->to_string().c_str());
            break;
        }
        scene.update(1.0f / 60);  // the start phase of every component
    }
    fs::remove(file);
    state.counters["per_object"] =
        benchmark::Counter(static_cast<double>(n) * state.iterations(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SceneLoad(benchmark::State& state) {
    load_and_tear_down(state, false);
}
void BM_SceneLoadFlat(benchmark::State& state) {
    load_and_tear_down(state, true);
}

}  // namespace

// The scene sizes both shapes are loaded at.
void sizes(benchmark::internal::Benchmark* b) {
    for (int n : {150, 1500, 3000, 15000, 30000}) b->Arg(n);
    b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_SceneLoad)->Apply(sizes);
BENCHMARK(BM_SceneLoadFlat)->Apply(sizes);

BENCHMARK_MAIN();
