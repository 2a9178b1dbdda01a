// The coroutine support types under one name: C++ libraries that predate C++20 coroutines have them only as
// a technical specification (libc++ 13, used for the WebAssembly build).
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
