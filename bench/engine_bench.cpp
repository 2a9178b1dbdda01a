// Engine hot paths: event list sends, routine steps, and an idle scene frame.
#include <benchmark/benchmark.h>

#include "engine/core/event_list.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"

namespace {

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
    for (auto _ : state) scene.update(1.0f / 60.0f);
    state.counters["objects"] = static_cast<double>(scene.objects().size());
}
BENCHMARK(BM_IdleSceneUpdate);

}  // namespace

BENCHMARK_MAIN();
