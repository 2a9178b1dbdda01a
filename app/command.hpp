// SPDX-License-Identifier: MIT
// The mobgates command: parses the flags and runs the window, a headless run or a scene check.
#pragma once
#include <string>

#include "app/flags.hpp"

namespace engine {
class Context;
struct WindowBackend;
}  // namespace engine

namespace mobgates {

// Returns the process exit code: 0 ok, 1 findings (--check-scene), 2 usage or load error. The run has an
// engine context of its own, or runs in `context` (a test that watches the log or the prefs).
int run_command(int argc, char** argv, engine::Context* context = nullptr);

// The console's lowest level from --log: info, warning, error or none.
void set_console(const std::string& level);

// The window a run with these flags opens, or nullptr for a headless run or a scene check. Without a display
// the run becomes a headless autoplay round that keeps nothing (said on standard error; `flags` changed so).
const engine::WindowBackend* choose_window(Flags& flags);

// The game's components and hooks in the registry, once; for front ends that run the frames themselves.
void register_game_parts();

}  // namespace mobgates
