// SPDX-License-Identifier: MIT
// The coroutine support types under one name: C++ libraries older than C++20's coroutines keep them in
// <experimental/coroutine> (libc++ 13, used for the WebAssembly build).
#pragma once
#if __has_include(<coroutine>)
#include <coroutine>
namespace engine {
namespace coro = std;
}
#else
#include <experimental/coroutine>
namespace engine {
namespace coro = std::experimental;
}
#endif
