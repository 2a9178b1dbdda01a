// A shared_ptr read and replaced atomically: std::atomic<std::shared_ptr> where the C++ library has it, else
// the older atomic free functions for shared_ptr (libc++ 13, used for the WebAssembly build).
#pragma once
#include <atomic>
#include <memory>

namespace engine {

template <class T>
class AtomicSharedPtr {
public:
    explicit AtomicSharedPtr(std::shared_ptr<T> p = nullptr) : p_(std::move(p)) {}
#if defined(__cpp_lib_atomic_shared_ptr)
    std::shared_ptr<T> load(std::memory_order o) const { return p_.load(o); }
    void store(std::shared_ptr<T> p, std::memory_order o) { p_.store(std::move(p), o); }
    bool compare_exchange_weak(std::shared_ptr<T>& expected, std::shared_ptr<T> desired, std::memory_order o) {
        return p_.compare_exchange_weak(expected, std::move(desired), o);
    }

private:
    std::atomic<std::shared_ptr<T>> p_;
#else
    std::shared_ptr<T> load(std::memory_order o) const { return std::atomic_load_explicit(&p_, o); }
    void store(std::shared_ptr<T> p, std::memory_order o) { std::atomic_store_explicit(&p_, std::move(p), o); }
    bool compare_exchange_weak(std::shared_ptr<T>& expected, std::shared_ptr<T> desired, std::memory_order o) {
        return std::atomic_compare_exchange_weak_explicit(&p_, &expected, std::move(desired), o,
                                                          std::memory_order_acquire);
    }

private:
    std::shared_ptr<T> p_;
#endif
};

}  // namespace engine
