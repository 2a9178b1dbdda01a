// SPDX-License-Identifier: MIT
// The real window: runs the host's frames with real frame times until the run ends or the window closes.
// Returns the window's exit code (2 when it cannot open).
#pragma once
#include "engine/app/frame_host.hpp"
#include "engine/app/run_options.hpp"

namespace engine::sdl {

bool display_available();
int run_window(FrameHost& host, const engine::RunOptions& options);

}  // namespace engine::sdl
