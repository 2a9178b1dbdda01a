#include "engine/core/context.hpp"

namespace engine {
namespace {

std::atomic<Context*> g_process{nullptr};
std::atomic<std::size_t> g_next_slot{static_cast<std::size_t>(HotState::count)};

// Destroys the fallback context's states at exit, at the place in the exit order where the fallback was first
// asked for (as the function-local statics the states once were). The context itself is never destroyed, so
// a late caller (another static's destructor) still finds one; what it makes then is left to the exit.
struct FallbackCloser {
    Context* c;
    ~FallbackCloser() { c->clear(); }
};

}  // namespace

Context::Context() = default;

Context::~Context() {
    // The states' destructors may call services: they find this context's (what is left of it).
    Use use(*this);
    clear();
}

Context& Context::fallback() {
    static Context* c = new Context;
    static FallbackCloser closer{c};
    return *c;
}

constinit thread_local Context* Context::thread_current_ = nullptr;

Context& Context::process_current() {
    if (Context* c = g_process.load(std::memory_order_acquire)) return *c;
    return fallback();
}

std::size_t Context::number(std::atomic<std::size_t>& slot_id) {
    std::size_t id = unnumbered;
    const std::size_t next = g_next_slot.fetch_add(1, std::memory_order_relaxed);
    // Two threads numbering the same type at once: the first number stays.
    return slot_id.compare_exchange_strong(id, next, std::memory_order_relaxed) ? next : id;
}

void* Context::make(std::size_t id, Maker maker) {
    std::lock_guard lock(mutex_);
    if (id < by_id_.size() && by_id_[id]) return by_id_[id];
    // A state's constructor may ask for another state (the lock is recursive): that one is made here too, and
    // listed first.
    Slot slot;
    {
        UseOnThisThread use(*this);
        slot = maker();
    }
    if (id >= by_id_.size()) by_id_.resize(id + 1, nullptr);
    by_id_[id] = slot.object;
    made_.push_back(slot);
    ids_.push_back(id);
    if (id < fixed_slots) fast_[id].store(slot.object, std::memory_order_release);
    return slot.object;
}

void Context::clear() {
    // One at a time, newest first; a destructor that asks for a state already gone makes it again, and that
    // one goes too.
    for (;;) {
        Slot slot;
        {
            std::lock_guard lock(mutex_);
            if (made_.empty()) return;
            slot = made_.back();
            const std::size_t id = ids_.back();
            made_.pop_back();
            ids_.pop_back();
            by_id_[id] = nullptr;
            if (id < fixed_slots) fast_[id].store(nullptr, std::memory_order_release);
        }
        slot.destroy(slot.object);
    }
}

Context::Use::Use(Context& c)
    : thread_was_(thread_current_), process_was_(g_process.exchange(&c, std::memory_order_acq_rel)) {
    thread_current_ = &c;
}

Context::Use::~Use() {
    thread_current_ = thread_was_;
    g_process.store(process_was_, std::memory_order_release);
}

Context::UseInProcess::UseInProcess(Context& c) : was_(g_process.exchange(&c, std::memory_order_acq_rel)) {}

Context::UseInProcess::~UseInProcess() {
    g_process.store(was_, std::memory_order_release);
}

Context::UseOnThisThread::UseOnThisThread(Context& c) : was_(thread_current_) {
    thread_current_ = &c;
}

Context::UseOnThisThread::~UseOnThisThread() {
    thread_current_ = was_;
}

}  // namespace engine
