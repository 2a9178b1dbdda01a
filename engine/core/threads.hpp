// SPDX-License-Identifier: MIT
// Whether this build can start threads. A WebAssembly build without shared memory has one thread: the work
// that threads would share out runs inline there.
#pragma once

namespace engine {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool threads_available = false;
#else
inline constexpr bool threads_available = true;
#endif

}  // namespace engine
