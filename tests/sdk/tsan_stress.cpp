// SPDX-License-Identifier: MIT
// A stress program for ThreadSanitizer, built on its own by tests/cli/tsan_ads.sh (it is empty in the test
// programs): network workers answering loads, Java-side threads calling a proxy, and the frame loop
// draining both, all at once.
#ifdef MOBGATES_TSAN_STRESS
#include <atomic>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "engine/core/main_thread.hpp"
#include "engine/core/scene.hpp"
#include "sdk/java/bridge.hpp"
#include "sdk/mobile_ads/mobile_ads.hpp"
#include "sdk/mobile_ads/simulation.hpp"

namespace {

using namespace sdk::mobile_ads;

std::atomic<int> off_main{0};
int events = 0;

struct Counter {
    void On(void*, const EventArgs&) { note(); }
    void Failed(void*, const AdFailedToLoadEventArgs&) { note(); }
    void note() {
        if (!engine::MainThread::is_main_thread()) off_main++;
        ++events;  // unguarded on purpose: the sanitizer reports it if events ever run on two threads
    }
};

struct Listener : sdk::java::Proxy {
    Listener() : Proxy("stress.IListener") {}
    sdk::java::Value invoke(const std::string&, const sdk::java::Args& a) override {
        if (!engine::MainThread::is_main_thread()) off_main++;
        sum += a.at(0).as_int();
        return {};
    }
    long sum = 0;
};

}  // namespace

int main() {
    engine::Scene scene;
    scene.make_current();
    engine::MainThread::claim_current_thread();
    Simulation::set_workers(8);
    Simulation::set_worker_jitter_us(200);
    Simulation::configure(nlohmann::json::parse(
        R"({"units": {"*": {"latency": 0.02}, "f0": {"fail": "Network Error", "latency": 0}}})"));
    sdk::java::Classes::define_interface("stress.IListener")
        .interface_method("OnAnswer", {sdk::java::Type::Int});

    Counter counter;
    std::vector<std::unique_ptr<InterstitialAd>> ads;
    for (int i = 0; i < 64; ++i) {
        ads.push_back(std::make_unique<InterstitialAd>(i % 4 == 0 ? "f0" : "u" + std::to_string(i)));
        ads.back()->on_ad_loaded.subscribe(AdEvent::Handler::bind<&Counter::On>(&counter));
        ads.back()->on_ad_failed_to_load.subscribe(AdFailedEvent::Handler::bind<&Counter::Failed>(&counter));
    }
    Listener listener;
    // A fixed number of calls per Java thread: unbounded posting floods the queue (and memory) whenever the
    // frame loop is starved of CPU by a loaded machine.
    constexpr int calls_per_thread = 20000;
    std::atomic<int> java_done{0};
    std::vector<std::thread> java;
    for (int t = 0; t < 4; ++t)
        java.emplace_back([&] {
            for (int i = 0; i < calls_per_thread; ++i) {
                sdk::java::Proxy::post(listener.object(), "OnAnswer", {int32_t{1}});
                if (i % 64 == 0) std::this_thread::yield();
            }
            java_done++;
        });

    int loads = 0;
    for (int frame = 0; frame < 400 || java_done < 4; ++frame) {
        if (frame < 400 && frame % 5 == 0)
            for (auto& a : ads) {
                a->load_ad(AdRequest());
                ++loads;
            }
        Simulation::settle();
        scene.update(1.0f / 60);
    }
    for (auto& t : java) t.join();
    for (int i = 0; i < 10; ++i) {
        Simulation::settle();
        scene.update(1.0f / 60);
    }
    Simulation::shutdown();
    std::printf("loads=%d events=%d proxy_calls=%ld off_main=%d\n", loads, events, listener.sum,
                off_main.load());
    return off_main == 0 && events > 0 && listener.sum == 4L * calls_per_thread ? 0 : 1;
}
#endif
