// SPDX-License-Identifier: MIT
// Crossings of the Java bridge over the model and over the JVM: a call with a result, a call with a string, a
// proxy answer from Java to the main thread, and (once) the JVM's start-up. Without a JDK at build time the
// JVM rows say so and do nothing.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/core/log.hpp"
#include "engine/core/main_thread.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/screen.hpp"
#include "sdk/java/bridge.hpp"
#include "sdk/java/jvm.hpp"
#include "sdk/java/support_library.hpp"

namespace {

using sdk::java::Backend;

struct Listener : sdk::java::Proxy {
    Listener() : Proxy(sdk::java::support_interface) {}
    sdk::java::Value invoke(const std::string&, const sdk::java::Args&) override {
        ++answers;
        return {};
    }
    int answers = 0;
};

// One Support object with its listener, over the given backend.
struct Chosen {
    explicit Chosen(Backend b) { sdk::java::set_backend(b); }
    ~Chosen() { sdk::java::set_backend(Backend::Model); }
};
struct Side {
    explicit Side(Backend b) : chosen(b) {
        activity = sdk::java::get_static(sdk::java::player_class, "currentActivity").as_object();
        support = sdk::java::Object::create(sdk::java::support_class, {activity, listener.object()});
    }
    Chosen chosen;  // first: the proxy below is made over that backend
    Listener listener;
    sdk::java::ObjectRef activity, support;
};

bool ready(benchmark::State& state, Backend b) {
    engine::Log::set_console(false);
    sdk::java::register_support_library();
    if (b == Backend::Jvm && !sdk::java::jvm::available()) {
        state.SkipWithError("no JDK when this was built");
        return false;
    }
    return true;
}

void BM_JvmStartUp(benchmark::State& state) {
    if (!ready(state, Backend::Jvm)) return;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        sdk::java::jvm::start();
        auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        state.counters["startup_ms"] = sdk::java::jvm::stats().startup_ms;
        state.counters["first_call_ms"] = ms;
    }
}
BENCHMARK(BM_JvmStartUp)->Iterations(1);

void BM_CallWithResult(benchmark::State& state) {
    auto b = static_cast<Backend>(state.range(0));
    if (!ready(state, b)) return;
    Side side(b);
    for (auto _ : state) benchmark::DoNotOptimize(side.support->call("GetBannerHeight").as_int());
}
BENCHMARK(BM_CallWithResult)->Arg(0)->Arg(1)->ArgName("jvm");

void BM_CallWithString(benchmark::State& state) {
    auto b = static_cast<Backend>(state.range(0));
    if (!ready(state, b)) return;
    Side side(b);
    for (auto _ : state) {
        side.support->call("ToastShow", {int32_t{0}, "Möchtest du das Spiel wirklich beenden?"});
        sdk::java::NativeUi::reset();
    }
}
BENCHMARK(BM_CallWithString)->Arg(0)->Arg(1)->ArgName("jvm");

// A pop-up shown and answered: the call, the answer on the library's thread, its delivery in the next frame.
void BM_PopupAnswered(benchmark::State& state) {
    auto b = static_cast<Backend>(state.range(0));
    if (!ready(state, b)) return;
    engine::Scene scene;
    scene.make_current();
    engine::MainThread::claim_current_thread();
    Side side(b);
    for (auto _ : state) {
        side.support->call("PopupsShow", {"t", "m", "ok"});
        sdk::java::NativeUi::answer_popup(1);
        scene.update(1.0f / 60);
    }
    state.counters["answers"] = side.listener.answers;
}
BENCHMARK(BM_PopupAnswered)->Arg(0)->Arg(1)->ArgName("jvm");

}  // namespace

BENCHMARK_MAIN();
