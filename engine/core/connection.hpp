// SPDX-License-Identifier: MIT
// A subscription that ends itself: EventList::connect() returns one, and the handler is unsubscribed when the
// connection goes or is disconnected, so subscribe and unsubscribe are never paired by hand. A connection
// must not outlive the list it came from: keep it beside (declared after) what owns that list.
#pragma once
#include <functional>
#include <utility>
#include <vector>

namespace engine {

class [[nodiscard]] Connection {
  public:
    Connection() = default;
    explicit Connection(std::function<void()> undo) : undo_(std::move(undo)) {}
    Connection(Connection&& o) noexcept : undo_(std::exchange(o.undo_, nullptr)) {}
    Connection& operator=(Connection&& o) noexcept {
        if (this != &o) {
            disconnect();
            undo_ = std::exchange(o.undo_, nullptr);
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { disconnect(); }

    void disconnect() {
        if (auto undo = std::exchange(undo_, nullptr)) undo();
    }
    bool connected() const { return static_cast<bool>(undo_); }

  private:
    std::function<void()> undo_;
};

// The connections of one receiver to one sender's events, ended together.
class Connections {
  public:
    Connections& operator+=(Connection c) {
        list_.push_back(std::move(c));
        return *this;
    }
    void disconnect_all() { list_.clear(); }
    bool empty() const { return list_.empty(); }

  private:
    std::vector<Connection> list_;
};

}  // namespace engine
