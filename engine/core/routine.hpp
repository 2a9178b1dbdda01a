// SPDX-License-Identifier: MIT
// Stepped routines as C++20 coroutines:
//
//   engine::Routine C_Button::Click() {
//       set_scale(...);
//       co_await engine::seconds(0.13f);
//       ...
//   }
//   start_routine("Click", Click());   // the first step runs inside this call
//
// A routine is owned by the component that started it; its scene resumes it once per frame, after the
// components' per-frame step, when its wait has elapsed.
#pragma once
#include <cstdint>
#include <exception>

#include "engine/core/coroutine.hpp"

namespace engine {

enum class WaitKind : uint8_t { none, frames, seconds };

class Routine {
  public:
    struct promise_type {
        WaitKind wait = WaitKind::none;
        uint64_t wake_frame = 0;  // frames: resume in the first frame >= this
        double wake_time = 0;     // seconds: resume in the first frame whose game time >= this
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = nullptr;
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }

    // Hands the coroutine over to a scheduler.
    Handle release() {
        Handle h = h_;
        h_ = nullptr;
        return h;
    }
    explicit operator bool() const { return static_cast<bool>(h_); }

  private:
    Handle h_;
};

// Awaitables. They read the clock when awaited, so a wait counts from the frame in which it starts.
struct WaitFrames {
    uint64_t count;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

inline WaitFrames next_frame() {
    return {1};
}
inline WaitFrames frames(uint64_t n) {
    return {n == 0 ? 1 : n};
}
// Game time; resumes in the first frame whose start time is at least the start of the wait plus `s`.
inline WaitSeconds seconds(float s) {
    return {s};
}

}  // namespace engine
