/*
 * Hands work from other threads to the one running the frame loop: posting puts it in a
 * TimedQueue, and drain runs what is due. The queue and the main thread's id share one state
 * object, looked up in the current Context on every call.
 */
#include "engine/core/main_thread.hpp"

#include <atomic>
#include <limits>
#include <thread>

#include "engine/core/context.hpp"
#include "engine/core/timed_queue.hpp"

namespace engine {
namespace {

// Until a frame loop claims it, the main thread is the one that started the program.
const std::thread::id startup_thread = std::this_thread::get_id();

struct PostedWork {
    TimedQueue q{"work posted to the main thread"};
    // Atomic because one thread may ask is_main_thread while another claims the role.
    std::atomic<std::thread::id> main_id{startup_thread};
};
PostedWork& state() {
    return Context::current().get<PostedWork>();
}
TimedQueue& queue() {
    return state().q;
}

}  // namespace

void MainThread::post(std::function<void()> work) {
    // Minus infinity is no later than any frame's time, so the work never waits for the game
    // clock.
    post_at(-std::numeric_limits<double>::infinity(), std::move(work));
}

void MainThread::post_at(double game_time, std::function<void()> work) {
    queue().post_at(game_time, std::move(work));
}

void MainThread::drain(double now) {
    queue().drain(now);
}

bool MainThread::pending() {
    return queue().pending();
}

void MainThread::clear() {
    queue().clear();
}

bool MainThread::is_main_thread() {
    return state().main_id.load() == std::this_thread::get_id();
}

void MainThread::claim_current_thread() {
    state().main_id.store(std::this_thread::get_id());
}

}  // namespace engine
