/*
 * Holds posted work under a mutex and runs it outside the lock, so a running call may itself post
 * or clear. count_ mirrors the size of items_, which lets an idle drain return without locking.
 */
#include "engine/core/timed_queue.hpp"

#include <exception>
#include <string>

#include "engine/core/log.hpp"

namespace engine {

// Catching here lets the remaining due items run after one throws.
void run_logged(const std::function<void()>& work, const char* what) {
    try {
        work();
    } catch (const std::exception& e) {
        Log::error(std::string("Exception in ") + what + ": " + e.what());
    } catch (...) {
        Log::error(std::string("Exception in ") + what + ": unknown exception");
    }
}

void TimedQueue::post_at(double due, std::function<void()> work) {
    // An empty function would throw when called.
    if (!work) return;
    std::lock_guard lock(mutex_);
    items_.push_back({due, std::move(work)});
    count_.store(items_.size(), std::memory_order_release);
}

void TimedQueue::drain(double now) {
    if (count_.load(std::memory_order_acquire) == 0) return;
    std::vector<Work> due;
    {
        std::lock_guard lock(mutex_);
        due.swap(running_);
        due.clear();
        // Items not yet due slide down to index keep in their order. With due times 1, 5, 2 and
        // now 2, the first and last run and 5 moves to index 0.
        std::size_t keep = 0;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (items_[i].due <= now) {
                due.push_back(std::move(items_[i]));
            } else {
                // Moving an item onto itself may leave it empty, depending on the C++ library.
                if (keep != i) items_[keep] = std::move(items_[i]);
                ++keep;
            }
        }
        items_.resize(keep);
        count_.store(keep, std::memory_order_release);
    }
    for (Work& w : due) run_logged(w.call, what_);
    // Captures are destroyed before the lock is taken, since their destructors may post.
    due.clear();
    std::lock_guard lock(mutex_);
    if (running_.capacity() < due.capacity()) running_.swap(due);
}

void TimedQueue::clear() {
    std::vector<Work> dropped;  // destroyed outside the lock: a dropped call's captures may post again
    std::lock_guard lock(mutex_);
    dropped.swap(items_);
    count_.store(0, std::memory_order_release);
}

}  // namespace engine
