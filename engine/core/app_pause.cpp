#include "engine/core/app_pause.hpp"

#include <atomic>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/trace.hpp"

namespace engine {
namespace {

struct PauseState {
    std::atomic<int> depth{0};
    std::atomic<uint64_t> pauses{0};
    std::vector<std::function<void()>> waiting;  // main thread only
};
PauseState& pause_state() {
    static PauseState s;
    return s;
}

void run_guarded(const std::function<void()>& f, const char* what) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::error(std::string("Exception in ") + what + ": " + e.what());
    } catch (...) {
        Log::error(std::string("Exception in ") + what + ": unknown exception");
    }
}

struct Work {
    double due;
    std::function<void()> call;
};
struct RunQueue {
    std::mutex mutex;
    std::vector<Work> items;
    std::atomic<std::size_t> count{0};
};
RunQueue& run_queue() {
    static RunQueue q;
    return q;
}

}  // namespace

bool AppPause::paused() {
    return pause_state().depth.load(std::memory_order_acquire) > 0;
}

void AppPause::pause(std::string_view reason) {
    if (pause_state().depth.fetch_add(1, std::memory_order_acq_rel) != 0) return;
    pause_state().pauses.fetch_add(1, std::memory_order_acq_rel);
    if (Trace::enabled()) Trace::emit("pause", {{"paused", true}, {"reason", std::string(reason)}});
}

void AppPause::resume() {
    auto& d = pause_state().depth;
    int was = d.load(std::memory_order_acquire);
    if (was <= 0) return;  // an unmatched resume changes nothing
    d.store(was - 1, std::memory_order_release);
    if (was == 1 && Trace::enabled()) Trace::emit("pause", {{"paused", false}});
}

uint64_t AppPause::pauses() {
    return pause_state().pauses.load(std::memory_order_acquire);
}

void AppPause::deliver(std::function<void()> event) {
    if (!event) return;
    PauseState& s = pause_state();
    if (!paused() && s.waiting.empty()) {
        event();
        return;
    }
    s.waiting.push_back(std::move(event));
}

void AppPause::deliver_waiting() {
    PauseState& s = pause_state();
    // An event may pause the app again (a handler shows the next ad): the rest waits for that resume.
    std::size_t i = 0;
    for (; i < s.waiting.size() && !paused(); ++i) {
        std::function<void()> e = std::move(s.waiting[i]);
        run_guarded(e, "an event delivered after a pause");
    }
    s.waiting.erase(s.waiting.begin(), s.waiting.begin() + static_cast<std::ptrdiff_t>(i));
}

void AppPause::reset() {
    pause_state().depth.store(0);
    pause_state().waiting.clear();
}

void RunClock::post(std::function<void()> work) {
    post_at(-std::numeric_limits<double>::infinity(), std::move(work));
}

void RunClock::post_at(double run_time, std::function<void()> work) {
    if (!work) return;
    RunQueue& q = run_queue();
    std::lock_guard lock(q.mutex);
    q.items.push_back({run_time, std::move(work)});
    q.count.store(q.items.size(), std::memory_order_release);
}

void RunClock::drain(double now) {
    RunQueue& q = run_queue();
    if (q.count.load(std::memory_order_acquire) == 0) return;
    std::vector<Work> due;
    {
        std::lock_guard lock(q.mutex);
        std::size_t keep = 0;
        for (std::size_t i = 0; i < q.items.size(); ++i) {
            if (q.items[i].due <= now) {
                due.push_back(std::move(q.items[i]));
            } else {
                // Moving an item onto itself may leave it empty, depending on the C++ library.
                if (keep != i) q.items[keep] = std::move(q.items[i]);
                ++keep;
            }
        }
        q.items.resize(keep);
        q.count.store(keep, std::memory_order_release);
    }
    for (Work& w : due) run_guarded(w.call, "work on the run clock");
}

bool RunClock::pending() {
    return run_queue().count.load(std::memory_order_acquire) != 0;
}

void RunClock::clear() {
    RunQueue& q = run_queue();
    std::vector<Work> dropped;
    std::lock_guard lock(q.mutex);
    dropped.swap(q.items);
    q.count.store(0, std::memory_order_release);
}

}  // namespace engine
