// SPDX-License-Identifier: MIT
// The real window: runs the host's frames with real frame times (or --dt's, given) until the run ends or the
// window closes. Returns the window's exit code (2 when it cannot open).
#pragma once
#include <optional>

#include "engine/app/frame_host.hpp"
#include "engine/app/run_options.hpp"

namespace engine::sdl {

bool display_available();
int run_window(FrameHost& host, const engine::RunOptions& options);
// The step every frame of a window run counts as, when the run asks for one (--dt given).
std::optional<double> fixed_step(const engine::RunOptions& options);

}  // namespace engine::sdl
