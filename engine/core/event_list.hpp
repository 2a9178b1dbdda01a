// SPDX-License-Identifier: MIT
// An ordered list of handlers. The list is immutable and replaced as a whole by compare-and-swap, so a send
// walks the list it read at its start, whatever its handlers subscribe or unsubscribe meanwhile.
// Every list starts with a private no-op handler that nothing else can equal, so it is never empty.
#pragma once
#include <memory>
#include <vector>

#include "engine/core/atomic_shared_ptr.hpp"
#include "engine/core/connection.hpp"
#include "engine/core/delegate.hpp"

namespace engine {

template <typename... A>
class EventList {
  public:
    using Handler = Delegate<void(A...)>;
    using List = std::vector<Handler>;

    EventList() : list_(std::make_shared<const List>(List{Handler::template bind<&noop>()})) {}

    void subscribe(Handler h) {
        auto old = list_.load();
        for (;;) {
            auto next = std::make_shared<List>(*old);
            next->push_back(h);
            std::shared_ptr<const List> desired = std::move(next);
            if (list_.compare_exchange(old, desired)) return;
        }
    }

    // Removes the last entry equal to `h`; no change when there is none.
    void unsubscribe(Handler h) {
        auto old = list_.load();
        for (;;) {
            std::size_t i = old->size();
            while (i > 1 && !((*old)[i - 1] == h)) --i;
            if (i <= 1) return;  // entry 0 is the private no-op and is never removed
            auto next = std::make_shared<List>(*old);
            next->erase(next->begin() + static_cast<std::ptrdiff_t>(i - 1));
            std::shared_ptr<const List> desired = std::move(next);
            if (list_.compare_exchange(old, desired)) return;
        }
    }

    // Subscribes `h` until the returned connection goes.
    Connection connect(Handler h) {
        subscribe(h);
        return Connection([this, h] { unsubscribe(h); });
    }

    void send(A... args) const {
        auto snapshot = list_.load();
        for (const Handler& h : *snapshot) h(args...);
    }

    std::shared_ptr<const List> handlers() const { return list_.load(); }
    std::size_t size() const { return handlers()->size(); }

  private:
    static void noop(A...) {}
    AtomicSharedPtr<const List> list_;
};

}  // namespace engine
