/*
 * Counts nested pauses and holds outside events back while the count is above zero. The depth, the
 * pause count and the waiting events live in the current Context, so two contexts pause
 * independently. Events held by deliver() leave through deliver_waiting(), oldest first. RunClock
 * keeps a separate timed queue that never looks at the pause depth.
 */
#include "engine/core/app_pause.hpp"

#include <atomic>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/context.hpp"
#include "engine/core/log.hpp"
#include "engine/core/timed_queue.hpp"
#include "engine/core/trace.hpp"

namespace engine {
namespace {

struct PauseState {
    std::atomic<int> depth{0};
    std::atomic<uint64_t> pauses{0};
    std::vector<std::function<void()>> waiting;  // main thread only
};
PauseState& pause_state() {
    return Context::current().get<PauseState>(HotState::pause);
}

struct RunQueue {
    TimedQueue q{"work on the run clock"};
};
TimedQueue& run_queue() {
    return Context::current().get<RunQueue>().q;
}

}  // namespace

bool AppPause::paused() {
    return pause_state().depth.load(std::memory_order_acquire) > 0;
}

void AppPause::pause(std::string_view reason) {
    // Only the step from 0 to 1 counts and is traced: two nested pauses give depth 2 but add one
    // to pauses().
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
    // An event arriving after the resume but before the queue has emptied must still line up, or
    // it would overtake older ones.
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
    // Handlers may call deliver() and grow the vector, so the loop goes by index, rereads the size
    // and moves each event out before running it.
    for (; i < s.waiting.size() && !paused(); ++i) {
        std::function<void()> e = std::move(s.waiting[i]);
        run_logged(e, "an event delivered after a pause");
    }
    // Erasing only now keeps the queue non-empty during the handlers, so what they deliver is
    // queued behind the rest.
    s.waiting.erase(s.waiting.begin(), s.waiting.begin() + static_cast<std::ptrdiff_t>(i));
}

void AppPause::reset() {
    pause_state().depth.store(0);
    pause_state().waiting.clear();
}

void RunClock::post(std::function<void()> work) {
    // Minus infinity is not later than any run time, so the work is already due.
    post_at(-std::numeric_limits<double>::infinity(), std::move(work));
}

void RunClock::post_at(double run_time, std::function<void()> work) {
    run_queue().post_at(run_time, std::move(work));
}

void RunClock::drain(double now) {
    run_queue().drain(now);
}

bool RunClock::pending() {
    return run_queue().pending();
}

void RunClock::clear() {
    run_queue().clear();
}

}  // namespace engine
