// SPDX-License-Identifier: MIT
// Engine hot paths: event list sends, routine steps, an idle scene frame and building the draw list.
// The frame benchmarks also count heap allocations per iteration (the per-frame path should make none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/event_list.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/screen.hpp"
#include "engine/core/trace.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/sprite_renderer.hpp"

namespace {
std::atomic<uint64_t> g_allocations{0};
}  // namespace

// The replacement pair is malloc/free on both sides; GCC cannot see that across its inlining.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

// Reports allocations per iteration of the measured loop.
struct AllocationCount {
    benchmark::State& state;
    uint64_t start = g_allocations.load();
    ~AllocationCount() {
        state.counters["allocs_per_iter"] =
            static_cast<double>(g_allocations.load() - start) / static_cast<double>(state.iterations());
    }
};

struct Counter {
    int64_t sum = 0;
    void on(int v) { sum += v; }
};

void BM_EventListSend10(benchmark::State& state) {
    engine::EventList<int> list;
    Counter counters[10];
    for (auto& c : counters) list.subscribe(engine::EventList<int>::Handler::bind<&Counter::on>(&c));
    for (auto _ : state) {
        list.send(1);
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_handler"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 10,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    benchmark::DoNotOptimize(counters[0].sum);
}
BENCHMARK(BM_EventListSend10);

struct Stepper : engine::Component {
    int64_t steps = 0;
    Stepper() { wants_frame = false; }
    engine::Routine forever() {
        for (;;) {
            ++steps;
            co_await engine::next_frame();
        }
    }
};

// One frame steps all 1,000 routines; the figure of interest is the time per step.
void BM_RoutineStep1000(benchmark::State& state) {
    engine::Scene scene;
    auto* obj = scene.create_object("Routines");
    auto* s = obj->add_component<Stepper>();
    for (int i = 0; i < 1000; ++i) s->start_routine("r", s->forever());
    for (auto _ : state) scene.update(1.0f / 60.0f);
    state.counters["ns_per_step"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1000,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    benchmark::DoNotOptimize(s->steps);
}
BENCHMARK(BM_RoutineStep1000);

void BM_RoutineStartAndFinish(benchmark::State& state) {
    engine::Scene scene;
    auto* s = scene.create_object("Routines")->add_component<Stepper>();
    auto once = [](Stepper* st) -> engine::Routine {
        ++st->steps;
        co_return;
    };
    for (auto _ : state) s->start_routine("r", once(s));
    benchmark::DoNotOptimize(s->steps);
}
BENCHMARK(BM_RoutineStartAndFinish);

struct Idle : engine::Component {
    int64_t n = 0;
    void on_frame() override { ++n; }
};
struct Passive : engine::Component {
    Passive() { wants_frame = false; }
};

// ~120 objects in a small tree, 10 of them with a per-frame component that has nothing to do.
void BM_IdleSceneUpdate(benchmark::State& state) {
    engine::Log::set_console(false);
    engine::Scene scene;
    scene.begin_batch();
    auto* root = scene.create_object("Game");
    for (int i = 0; i < 12; ++i) {
        auto* group = scene.create_object("G" + std::to_string(i), root);
        for (int k = 0; k < 9; ++k) {
            auto* o = scene.create_object(std::to_string(k), group);
            o->add_component<Passive>();
        }
        if (i < 10) group->add_component<Idle>();
    }
    scene.end_batch();
    scene.update(1.0f / 60.0f);
    {
        AllocationCount count{state};
        for (auto _ : state) scene.update(1.0f / 60.0f);
    }
    state.counters["objects"] = static_cast<double>(scene.objects().size());
}
BENCHMARK(BM_IdleSceneUpdate);

// 60 sprites on screen under a camera, as in a level with its mobs and gates.
void BM_DrawListBuild60(benchmark::State& state) {
    engine::Screen::set_size(720, 1280);
    engine::Scene scene;
    scene.create_object("Main Camera")->add_component<engine::Camera>();
    engine::Sprite sprite;
    sprite.width = sprite.height = 100;
    for (int i = 0; i < 60; ++i) {
        auto* o = scene.create_object("S" + std::to_string(i));
        o->transform().set_local_position({static_cast<float>(i % 6) - 3, static_cast<float>(i / 6) - 5, 0});
        auto* r = o->add_component<engine::SpriteRenderer>();
        r->sprite_ = &sprite;
        r->sort_order = i % 3;
    }
    engine::DrawList list;
    list.build_from_scene();
    {
        AllocationCount count{state};
        for (auto _ : state) {
            list.reset();
            list.build_from_scene();
            benchmark::DoNotOptimize(list.sprites.data());
        }
    }
    state.counters["sprites"] = static_cast<double>(list.sprites.size());
}
BENCHMARK(BM_DrawListBuild60);

// Trace lines as a round writes them to a file: a frame's prefix, a gate's colour pulse and a mob's walk
// sprite a frame, with a secret registered (as the ad token is), into a sink that takes blocks and drops
// them.
struct DroppedBlocks : engine::TraceSink {
    std::size_t bytes = 0;
    void write_line(std::string_view line) override { bytes += line.size(); }
    void write_block(std::string_view lines) override { bytes += lines.size(); }
    bool takes_blocks() const override { return true; }
};

void BM_TraceFrameOfTwoLines(benchmark::State& state) {
    engine::Log::set_console(false);
    engine::Scene scene;
    scene.make_current();
    auto* levels = scene.create_object("Levels");
    auto* glow = scene.create_object("glow", scene.create_object("gate_1", levels));
    auto* mob = scene.create_object("3", scene.create_object("Mobs"));
    const std::string walk = "Mobs/3/w_2";
    engine::Secrets::add("ca-app-pub-0000000000000000~1111111111");
    DroppedBlocks sink;
    engine::Trace::set_sink(&sink);
    float alpha = 0.55f;
    {
        AllocationCount count{state};
        for (auto _ : state) {
            scene.update(1.0f / 60.0f);
            alpha = alpha > 1.0f ? 0.55f : alpha + 0.0166f;
            engine::Trace::color(*glow, 1.0f, 1.0f, 1.0f, alpha);
            engine::Trace::sprite(*mob, &walk);
        }
    }
    engine::Trace::set_sink(nullptr);
    engine::Secrets::clear();
    state.counters["bytes_per_frame"] =
        benchmark::Counter(static_cast<double>(sink.bytes) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_TraceFrameOfTwoLines);

// The same frame untraced: what the lines add is the difference.
void BM_UntracedFrame(benchmark::State& state) {
    engine::Scene scene;
    scene.make_current();
    for (auto _ : state) scene.update(1.0f / 60.0f);
}
BENCHMARK(BM_UntracedFrame);

}  // namespace

BENCHMARK_MAIN();
