// SPDX-License-Identifier: MIT
// The one seam between the engine and its window, drawing, sound and font stack (SDL with its image, mixer
// and ttf libraries). A headless run never touches it, so it maps none of those libraries: the stack is a
// shared module loaded when a window or a screenshot first needs it, or linked into the program where a
// platform has no dynamic loading (then the module's entry point is simply there).
#pragma once
#include <filesystem>
#include <string>

namespace engine {

class FrameHost;
struct RunOptions;
struct DrawList;

struct WindowBackend {
    // Whether a display a person can see is there (not the dummy or offscreen video drivers).
    bool (*display_available)();
    // Runs the host's frames in a window until the run ends or the window closes; 2 when it cannot open.
    int (*run_window)(FrameHost& host, const RunOptions& options);
    // Draws `list` offscreen with the software renderer and writes it as PNG.
    bool (*render_png)(const DrawList& list, int width, int height, const std::filesystem::path& file);
};

// Loaded on first call and kept. nullptr when the module cannot be found or loaded; `error` then says why.
const WindowBackend* window_backend(std::string* error = nullptr);

}  // namespace engine

// The module's entry point: the table above. Defined by engine/backend/sdl/entry.cpp.
extern "C" const engine::WindowBackend* engine_window_backend();
