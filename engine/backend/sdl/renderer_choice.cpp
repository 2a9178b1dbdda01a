/*
 * Settles which SDL renderer a window gets, creates it and logs the reason. In automatic mode the
 * choice may take two passes: the environment and the device nodes are judged first, and if they
 * point to a GPU, an accelerated renderer is made and its GL string judged by the same rules. An
 * emulated GL or a failed creation then leads to the software renderer.
 */
#include "engine/backend/sdl/renderer_choice.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/core/log.hpp"

namespace engine::sdl {
namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    // Taken as unsigned char because std::tolower is undefined for negative values, which a plain
    // char above 127 can have.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// A DRM device node: without one there is no GPU for GL to use, whatever the GL library says.
bool gpu_device_present() {
    std::error_code ec;
    // With the error code, a missing directory yields an empty range instead of an exception, so
    // the answer is false.
    for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec)) {
        const std::string name = e.path().filename().string();
        // A prefix test: "renderD128" and "card0" count, "by-path" does not.
        if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
    }
    return false;
}

// The GL renderer string of the renderer's context; empty when it is not GL or cannot be asked.
std::string gl_renderer_of(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return {};
    // The prefix lets "opengl", "opengles" and "opengles2" through; for other drivers there may be
    // no GL context to ask.
    if (std::string_view(info.name).rfind("opengl", 0) != 0) return {};
    using GetString = const unsigned char* (*)(unsigned int);
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int gl_renderer = 0x1F01;
    const unsigned char* s = get ? get(gl_renderer) : nullptr;
    return s ? reinterpret_cast<const char*>(s) : "";
}

SDL_Renderer* software_renderer(SDL_Window* window) {
    // Read when the window's surface is first made, which the software renderer does now.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

SDL_Renderer* accelerated_renderer(SDL_Window* window) {
    // Vsync is asked for first; if that creation fails, a second try goes without it.
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    return r ? r : SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
}

}  // namespace

std::optional<RendererMode> parse_renderer_mode(std::string_view text) {
    if (text == "auto") return RendererMode::automatic;
    if (text == "gpu") return RendererMode::gpu;
    if (text == "software") return RendererMode::software;
    return std::nullopt;
}

bool software_gl(std::string_view gl_renderer) {
    const std::string s = lower(gl_renderer);
    for (const char* emulation : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (s.find(emulation) != std::string::npos) return true;
    return false;
}

// The order of the tests is the priority: a named driver beats the device check, which beats the
// GL string. An empty GL string does not count as emulation, so with a device present it gives
// gpu.
RendererMode resolve_automatic(std::string_view driver_env, bool gpu_device, std::string_view gl_renderer,
                               std::string& why) {
    if (!driver_env.empty()) {
        why = "SDL_RENDER_DRIVER=" + std::string(driver_env);
        return driver_env == "software" ? RendererMode::software : RendererMode::gpu;
    }
    if (!gpu_device) {
        why = "no GPU device";
        return RendererMode::software;
    }
    if (software_gl(gl_renderer)) {
        why = "OpenGL is " + std::string(gl_renderer) + ", emulated on the CPU";
        return RendererMode::software;
    }
    why = gl_renderer.empty() ? "GPU device" : std::string(gl_renderer);
    return RendererMode::gpu;
}

SDL_Renderer* create_renderer(SDL_Window* window, RendererMode mode) {
    std::string why;
    SDL_Renderer* r = nullptr;
    if (mode == RendererMode::automatic) {
        const char* env = std::getenv("SDL_RENDER_DRIVER");
        const std::string driver = env ? env : "";
        const bool device = gpu_device_present();
        // No GL context exists yet, so this pass gets an empty string and decides on the
        // environment and the device alone.
        mode = resolve_automatic(driver, device, "", why);
        if (mode == RendererMode::gpu && driver.empty()) {
            // A device node is no proof: look at what GL actually draws with.
            r = accelerated_renderer(window);
            // The second pass can overturn the first: a string containing "llvmpipe" turns gpu
            // into software, and `why` is rewritten to match.
            mode = r ? resolve_automatic(driver, device, gl_renderer_of(r), why) : RendererMode::software;
            if (!r) why = std::string("no accelerated renderer: ") + SDL_GetError();
            if (mode == RendererMode::software && r) {
                // SDL allows one renderer per window, so this one must go before the software
                // renderer can be created.
                SDL_DestroyRenderer(r);
                r = nullptr;
            }
        } else if (mode == RendererMode::gpu) {
            // SDL itself picks the driver named in SDL_RENDER_DRIVER.
            r = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
            // Only vsync is dropped here. If this fails too, mode stays gpu, so the software
            // fallback below is skipped and the caller gets nullptr.
            if (!r) r = SDL_CreateRenderer(window, -1, 0);
        }
    } else if (mode == RendererMode::gpu) {
        why = "--renderer gpu";
        r = accelerated_renderer(window);
        if (!r) {
            // The error text is read now, before the software attempt makes further SDL calls that
            // could replace it.
            why = std::string("--renderer gpu, but no accelerated renderer: ") + SDL_GetError();
            mode = RendererMode::software;
        }
    } else {
        why = "--renderer software";
    }
    // Reached with no renderer when software was chosen or an accelerated one could not be used.
    if (!r && mode == RendererMode::software) r = software_renderer(window);
    if (!r) return nullptr;
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(r, &info);
    Log::info(std::string("renderer: ") + (info.name ? info.name : "?") + " (" + why + ")");
    return r;
}

}  // namespace engine::sdl
