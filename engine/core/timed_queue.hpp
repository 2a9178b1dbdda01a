// SPDX-License-Identifier: MIT
// Work handed over from any thread and run on the main thread once its due time has come: the one queue
// behind MainThread (game time) and RunClock (run time). post_at() is safe from any thread; drain() runs on
// the main thread.
#pragma once
#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// Runs `work`; a fault it throws becomes the error line "Exception in WHAT: ..." and goes no further.
void run_logged(const std::function<void()>& work, const char* what);

class TimedQueue {
  public:
    // `what` names the work in the error line of a fault it throws ("Exception in WHAT: ...").
    explicit TimedQueue(const char* what) : what_(what) {}
    void post_at(double due, std::function<void()> work);
    // Runs what is due at `now`, in posting order; work posted while draining waits for the next drain.
    void drain(double now);
    bool pending() const { return count_.load(std::memory_order_acquire) != 0; }
    void clear();

  private:
    struct Work {
        double due;
        std::function<void()> call;
    };
    const char* what_;
    std::mutex mutex_;
    std::vector<Work> items_;
    std::vector<Work> running_;  // reused by drain, so an idle frame allocates nothing
    std::atomic<std::size_t> count_{0};
};

}  // namespace engine
