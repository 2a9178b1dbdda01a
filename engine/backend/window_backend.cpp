#include "engine/backend/window_backend.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <mutex>
#include <system_error>
#include <vector>

#include "engine/app/app.hpp"

// Present when the backend is linked into the program; the shared module is looked for otherwise.
extern "C" const engine::WindowBackend* engine_window_backend() __attribute__((weak));

namespace engine {
namespace {

std::filesystem::path executable_dir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

// Where <PREFIX>_MODULE_DIR says, beside the executable (the build folder), then where an installed tree
// keeps it, then where it was built. The names are the game's.
std::vector<std::filesystem::path> module_candidates(const GameInfo& game) {
    const std::string& module_name = game.window_module;
    std::vector<std::filesystem::path> out;
    if (const char* dir = App::environment("MODULE_DIR"))
        out.push_back(std::filesystem::path(dir) / module_name);
    const auto exe = executable_dir();
    if (!exe.empty()) {
        out.push_back(exe / module_name);
        if (!game.folder.empty()) out.push_back(exe.parent_path() / "lib" / game.folder / module_name);
    }
#ifdef ENGINE_BUILT_MODULE_DIR
    out.push_back(std::filesystem::path(ENGINE_BUILT_MODULE_DIR) / module_name);
#endif
    return out;
}

struct Loaded {
    const WindowBackend* backend = nullptr;
    std::string error;
};

Loaded load() {
    Loaded l;
    if (engine_window_backend) {
        l.backend = engine_window_backend();
        return l;
    }
    const GameInfo& game = App::game();
    if (game.window_module.empty()) {
        l.error = "no window backend: the game names no window module";
        return l;
    }
    std::string tried;
    for (const auto& file : module_candidates(game)) {
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) {
            tried += (tried.empty() ? "" : ", ") + file.string();
            continue;
        }
        // Kept loaded until the process ends: the window's libraries have threads and exit handlers.
        void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            l.error = std::string("cannot load the window backend: ") + dlerror();
            return l;
        }
        using Entry = const WindowBackend* (*)();
        auto entry = reinterpret_cast<Entry>(dlsym(handle, "engine_window_backend"));
        if (!entry) {
            l.error = file.string() + " is not the window backend (no entry point)";
            return l;
        }
        l.backend = entry();
        return l;
    }
    l.error = "the window backend " + game.window_module + " was not found (looked at " + tried + ")";
    return l;
}

}  // namespace

const WindowBackend* window_backend(std::string* error) {
    static std::once_flag once;
    static Loaded loaded;
    std::call_once(once, [] { loaded = load(); });
    if (!loaded.backend && error) *error = loaded.error;
    return loaded.backend;
}

}  // namespace engine
