// SPDX-License-Identifier: MIT
// The state of the engine's services (the log, the trace, the clocks, the posted work, the prefs, the ad
// SDKs' models...) lives in a context, not in the process: the services keep their static calls (Log::,
// Time::, Prefs::) and each call finds its state in the current context. A session makes one and runs in it;
// a test makes a fresh one instead of resetting statics; two may run side by side in one process, a frame
// each in turn.
//
// Which context is current: the one this thread was told to use (Context::Use, Context::UseOnThisThread),
// else the one the process was last told to use (Context::Use, Context::UseInProcess: what a thread the
// engine did not start - a Java thread, a backend's callback - runs in), else the fallback context that
// exists from the start. Threads a service starts (the simulated ad network's workers) take their owner's
// context with them.
//
// Tables filled once by registration and only read in a run (the component types, the install hooks, the
// input script's verbs, the Java classes the models define) stay process-wide.
//
// A service's state is a slot, made on first use in that context and destroyed with it, in the reverse order
// of making: what a state's constructor uses (another service) is made first and so outlives it.
#pragma once
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

// States asked for in nearly every call of a frame, kept at fixed places: a lookup is two loads.
enum class HotState : std::size_t {
    scene,
    screen,
    frame_input,
    pause,
    input_layers,
    cameras,
    ads_sdk,
    java_ui,
    count
};

class Context {
  public:
    Context();
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // The context calls on this thread use. Never fails. Inline: every service call asks.
    static Context& current() {
        if (Context* c = thread_current_) [[likely]]
            return *c;
        return process_current();
    }
    // The one used where nothing else was chosen; it lives as long as the process, and its states go at exit.
    static Context& fallback();

    // The state of type T in this context, made (default-constructed, with this context current on the
    // thread) on first use. Safe from any thread.
    template <class T>
    T& get() {
        std::size_t id = SlotId<T>::id.load(std::memory_order_relaxed);
        if (id < fixed_slots) [[likely]] {
            if (void* p = fast_[id].load(std::memory_order_acquire)) [[likely]]
                return *static_cast<T*>(p);
        } else if (id == unnumbered) {
            id = number(SlotId<T>::id);
        }
        return *static_cast<T*>(make(id, [] { return Slot::of(new T); }));
    }
    // The same for a state at a fixed place; each place holds one type.
    template <class T>
    T& get(HotState place) {
        const auto id = static_cast<std::size_t>(place);
        if (void* p = fast_[id].load(std::memory_order_acquire)) [[likely]]
            return *static_cast<T*>(p);
        return *static_cast<T*>(make(id, [] { return Slot::of(new T); }));
    }

    // Destroys every state, newest first; the context stays usable (states are made again when asked for).
    void clear();

    // While it lives, this thread and the threads with no context of their own use `c`.
    class Use {
      public:
        explicit Use(Context& c);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

      private:
        Context* thread_was_;
        Context* process_was_;
    };

    // While it lives, the threads with no context of their own use `c` (a session's, for the length of the
    // run: the callbacks of a Java thread or a backend's find it). Not bound to the thread that made it.
    class UseInProcess {
      public:
        explicit UseInProcess(Context& c);
        ~UseInProcess();
        UseInProcess(const UseInProcess&) = delete;
        UseInProcess& operator=(const UseInProcess&) = delete;

      private:
        Context* was_;
    };

    // While it lives, this thread (only) uses `c`: for a worker that belongs to a context.
    class UseOnThisThread {
      public:
        explicit UseOnThisThread(Context& c);
        ~UseOnThisThread();
        UseOnThisThread(const UseOnThisThread&) = delete;
        UseOnThisThread& operator=(const UseOnThisThread&) = delete;

      private:
        Context* was_;
    };

  private:
    struct Slot {
        void* object = nullptr;
        void (*destroy)(void*) = nullptr;
        template <class T>
        static Slot of(T* p) {
            return {p, [](void* q) { delete static_cast<T*>(q); }};
        }
    };

    // Slots with a lower id (the fixed places first) are found without a lock; the rest (there are fewer
    // state types than this) are still served, under the lock.
    static constexpr std::size_t fixed_slots = 96;
    static_assert(static_cast<std::size_t>(HotState::count) < fixed_slots);

    // Each state type's slot number, given on its first use in any context (a plain load after that).
    static constexpr std::size_t unnumbered = static_cast<std::size_t>(-1);
    template <class T>
    struct SlotId {
        static inline std::atomic<std::size_t> id{unnumbered};
    };

    using Maker = Slot (*)();
    static std::size_t number(std::atomic<std::size_t>& slot_id);
    void* make(std::size_t id, Maker maker);
    static Context& process_current();

    static constinit thread_local Context* thread_current_;

    std::atomic<void*> fast_[fixed_slots] = {};
    std::recursive_mutex mutex_;
    std::vector<void*> by_id_;      // every slot's object by id, under the mutex
    std::vector<Slot> made_;        // in the order of making, under the mutex
    std::vector<std::size_t> ids_;  // the id of each of made_
};

}  // namespace engine
