// The real window: runs the runtime frame by frame with real frame times until the app quits or the window
// closes. `extra` (a bot) may add input each frame. Returns the process exit code.
#pragma once
#include "engine/app/extensions.hpp"
#include "engine/app/runtime.hpp"
#include "engine/backend/headless/input_source.hpp"

namespace engine::sdl {

bool display_available();
int run_window(Runtime& runtime, const engine::RunOptions& options, InputSource* extra);

}  // namespace engine::sdl
