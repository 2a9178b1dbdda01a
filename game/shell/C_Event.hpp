// SPDX-License-Identifier: MIT
// A static event that anyone may subscribe to but only its owning class may send.
#pragma once
#include <cstddef>
#include <memory>

#include "engine/core/event_list.hpp"

template <class Owner, typename... A>
class C_Event {
  public:
    using Handler = typename engine::EventList<A...>::Handler;

    void subscribe(Handler _handler) { m_list.subscribe(_handler); }
    // Removes the last entry equal to the handler (same receiver and operation); no change when absent.
    void unsubscribe(Handler _handler) { m_list.unsubscribe(_handler); }
    // Subscribed until the connection goes.
    engine::Connection connect(Handler _handler) { return m_list.connect(_handler); }

    // Includes the private no-op entry that every list starts with.
    std::size_t size() const { return m_list.size(); }
    auto handlers() const { return m_list.handlers(); }

  private:
    friend Owner;
    void send(A... _args) const { m_list.send(_args...); }

    engine::EventList<A...> m_list;
};
