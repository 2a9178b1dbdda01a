// SPDX-License-Identifier: MIT
// Which SDL renderer a window gets. A real GPU draws fastest through the accelerated renderer; where OpenGL
// is only emulated on the CPU (llvmpipe, softpipe, swrast) or missing, that renderer costs several times the
// plain software one, so the window draws in software and presents its pixels straight to the display
// (framebuffer acceleration off: the software renderer alone would still present through emulated GL).
#pragma once
#include <SDL.h>

#include <optional>
#include <string>
#include <string_view>

namespace engine::sdl {

enum class RendererMode { automatic, gpu, software };

// "auto", "gpu", "software"; nothing for anything else.
std::optional<RendererMode> parse_renderer_mode(std::string_view text);

// Whether an OpenGL renderer string names a CPU emulation of GL.
bool software_gl(std::string_view gl_renderer);

// What `automatic` settles on, from what the machine offers: the driver asked for in SDL_RENDER_DRIVER
// (empty when unset), whether a GPU device node exists, and the GL renderer string (empty when unknown).
// `why` gets the reason, for the log line.
RendererMode resolve_automatic(std::string_view driver_env, bool gpu_device, std::string_view gl_renderer,
                               std::string& why);

// Makes the renderer for `window` and logs the choice once ("renderer: software (...)").
// nullptr (with SDL's error set) when none can be made.
SDL_Renderer* create_renderer(SDL_Window* window, RendererMode mode);

}  // namespace engine::sdl
