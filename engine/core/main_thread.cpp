#include "engine/core/main_thread.hpp"

#include <atomic>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/log.hpp"

namespace engine {
namespace {

struct Work {
    double due;
    std::function<void()> call;
};

// Until a frame loop claims it, the main thread is the one that started the program.
const std::thread::id startup_thread = std::this_thread::get_id();

struct Queue {
    std::mutex mutex;
    std::vector<Work> items;
    std::vector<Work> running;  // reused by drain, so an idle frame allocates nothing
    std::atomic<std::size_t> count{0};
    std::atomic<std::thread::id> main_id{startup_thread};
};
Queue& queue() {
    static Queue q;
    return q;
}

}  // namespace

void MainThread::post(std::function<void()> work) {
    post_at(-std::numeric_limits<double>::infinity(), std::move(work));
}

void MainThread::post_at(double game_time, std::function<void()> work) {
    if (!work) return;
    Queue& q = queue();
    std::lock_guard lock(q.mutex);
    q.items.push_back({game_time, std::move(work)});
    q.count.store(q.items.size(), std::memory_order_release);
}

void MainThread::drain(double now) {
    Queue& q = queue();
    if (q.count.load(std::memory_order_acquire) == 0) return;
    std::vector<Work> due;
    {
        std::lock_guard lock(q.mutex);
        due.swap(q.running);
        due.clear();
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
    for (Work& w : due) {
        try {
            w.call();
        } catch (const std::exception& e) {
            Log::error(std::string("Exception in work posted to the main thread: ") + e.what());
        } catch (...) {
            Log::error("Exception in work posted to the main thread: unknown exception");
        }
    }
    due.clear();
    std::lock_guard lock(q.mutex);
    if (q.running.capacity() < due.capacity()) q.running.swap(due);
}

bool MainThread::pending() {
    return queue().count.load(std::memory_order_acquire) != 0;
}

void MainThread::clear() {
    Queue& q = queue();
    std::vector<Work> dropped;
    {
        std::lock_guard lock(q.mutex);
        dropped.swap(q.items);
        q.count.store(0, std::memory_order_release);
    }
}

bool MainThread::is_main_thread() {
    return queue().main_id.load() == std::this_thread::get_id();
}

void MainThread::claim_current_thread() {
    queue().main_id.store(std::this_thread::get_id());
}

}  // namespace engine
