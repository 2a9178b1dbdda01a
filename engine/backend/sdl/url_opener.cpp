#include "engine/backend/sdl/url_opener.hpp"

#include <SDL.h>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;
#endif

namespace engine::sdl {

bool open_url_quietly(const std::string& address) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    // xdg-open and the programs it tries write to the game's terminal: some twenty lines for a store address
    // that nothing on a desktop opens. The address is one argument, never seen by a shell.
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
    std::string program = "xdg-open", argument = address;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    int failed = posix_spawnp(&pid, "xdg-open", &io, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&io);
    if (failed) return false;
    // Reaped aside, so the frame never waits for a browser to start.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
#else
    return SDL_OpenURL(address.c_str()) == 0;
#endif
}

}  // namespace engine::sdl
