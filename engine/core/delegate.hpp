// SPDX-License-Identifier: MIT
// A delegate is a receiver pointer plus a per-operation trampoline, so two delegates made separately
// from the same receiver and member function compare equal (unsubscribe relies on it).
#pragma once
#include <type_traits>
#include <utility>

namespace engine {

template <typename Sig>
class Delegate;

template <typename R, typename... A>
class Delegate<R(A...)> {
  public:
    using Thunk = R (*)(void*, A...);

    Delegate() = default;

    // Delegate<void(int)>::bind<&C_Mobs::OnMobSelectOK>(this)
    template <auto Mem, typename T>
    static Delegate bind(T* receiver) {
        return Delegate(const_cast<void*>(static_cast<const void*>(receiver)), &member_thunk<Mem, T>);
    }

    // A free or static function: the receiver is null.
    template <auto Fn>
    static Delegate bind() {
        return Delegate(nullptr, &free_thunk<Fn>);
    }

    // A callable object owned by the caller (a lambda kept alive elsewhere); equality is by its address.
    template <typename F>
    static Delegate bind_callable(F* callable) {
        return Delegate(static_cast<void*>(callable), &callable_thunk<F>);
    }

    R operator()(A... args) const { return thunk_(receiver_, std::forward<A>(args)...); }
    explicit operator bool() const { return thunk_ != nullptr; }
    void* receiver() const { return receiver_; }

    friend bool operator==(const Delegate& a, const Delegate& b) {
        return a.receiver_ == b.receiver_ && a.thunk_ == b.thunk_;
    }

  private:
    Delegate(void* r, Thunk t) : receiver_(r), thunk_(t) {}

    template <auto Mem, typename T>
    static R member_thunk(void* r, A... args) {
        return (static_cast<T*>(r)->*Mem)(std::forward<A>(args)...);
    }
    template <auto Fn>
    static R free_thunk(void*, A... args) {
        return Fn(std::forward<A>(args)...);
    }
    template <typename F>
    static R callable_thunk(void* r, A... args) {
        return (*static_cast<F*>(r))(std::forward<A>(args)...);
    }

    void* receiver_ = nullptr;
    Thunk thunk_ = nullptr;
};

}  // namespace engine
