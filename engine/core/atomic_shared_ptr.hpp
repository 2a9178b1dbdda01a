// SPDX-License-Identifier: MIT
// A shared_ptr read and replaced as one step by any thread. Its own small lock, not std::atomic<shared_ptr>:
// GCC 12's library releases that one's internal lock with a relaxed order after a load and with the failure
// order after a failed compare-and-swap, so a read of the pointer can race with the next writer on a weakly
// ordered processor (ThreadSanitizer reports it). The older atomic functions for shared_ptr are deprecated.
#pragma once
#include <memory>
#include <mutex>
#include <utility>

namespace engine {

template <class T>
class AtomicSharedPtr {
  public:
    explicit AtomicSharedPtr(std::shared_ptr<T> p = nullptr) : p_(std::move(p)) {}

    std::shared_ptr<T> load() const {
        std::lock_guard lock(mutex_);
        return p_;
    }
    void store(std::shared_ptr<T> p) {
        {
            std::lock_guard lock(mutex_);
            p_.swap(p);
        }
        // The old value goes outside the lock: its last owner may run a destructor.
    }
    // Replaces the value with `desired` when it is still `expected`; otherwise `expected` becomes the value.
    bool compare_exchange(std::shared_ptr<T>& expected, std::shared_ptr<T> desired) {
        std::shared_ptr<T> old;
        std::lock_guard lock(mutex_);
        if (p_ == expected) {
            old = std::exchange(p_, std::move(desired));
            return true;
        }
        expected = p_;
        return false;
    }

  private:
    mutable std::mutex mutex_;
    std::shared_ptr<T> p_;
};

}  // namespace engine
