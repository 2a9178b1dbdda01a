#include "app/command.hpp"

#include <exception>
#include <iostream>
#include <string>

#include "app/flags.hpp"
#include "app/game_info.hpp"
#include "app/session.hpp"
#include "engine/app/app.hpp"
#include "engine/app/extensions.hpp"
#include "engine/backend/window_backend.hpp"
#include "engine/core/log.hpp"

namespace mobgates {

void set_console(const std::string& level) {
    if (level == "none")
        engine::Log::set_console(false);
    else
        engine::Log::set_console_level(level == "info"      ? engine::LogLevel::info
                                       : level == "warning" ? engine::LogLevel::warning
                                                            : engine::LogLevel::error);
}

const engine::WindowBackend* choose_window(Flags& flags) {
    engine::RunOptions& o = flags.options;
    // The window module is looked for by the game's names, before the session is there to set them.
    engine::App::set_game(game_info());
    if (o.headless || o.check_scene) return nullptr;
    std::string error;
    const engine::WindowBackend* window = engine::window_backend(&error);
    if (window && window->display_available()) return window;
    // The same round as --headless --autoplay: it ends when the bot is done, after the finish panel.
    if (!error.empty()) std::cerr << "mobgates: " << error << "\n";
    std::cerr << "no display: running a headless autoplay round instead (not kept in the data folder; "
                 "for a window set DISPLAY, or run under xvfb-run -a)\n";
    // The bot's score is not the player's: a store in memory, no analytics log, the folder untouched.
    o.data_dir.clear();
    register_game_parts();
    o.headless = true;
    o.autoplay = static_cast<bool>(engine::extensions().make_autoplay);
    return nullptr;
}

namespace {

int run(int argc, char** argv, engine::Context* context) {
    // Made first: what is set up before the run (the console's level, the game's parts) is the run's.
    Session session(context);
    Flags flags;
    if (int code = read_flags(argc, argv, flags); code >= 0) return code;
    set_console(flags.log_level);
    resolve_defaults(flags, argc > 0 ? argv[0] : nullptr);
    const engine::RunOptions& o = flags.options;
    const engine::WindowBackend* window = choose_window(flags);

    int code = session.init(flags);
    if (code == 0) {
        if (o.check_scene) {
            code = session.check_scene();
        } else if (window) {
            code = window->run_window(session, session.options());
        } else {
            const auto dt = static_cast<float>(o.dt);
            while (session.iterate(dt)) {
            }
        }
    }
    return session.quit(code);
}

}  // namespace

int run_command(int argc, char** argv, engine::Context* context) {
    try {
        return run(argc, argv, context);
    } catch (const std::exception& e) {
        std::cerr << "mobgates: error: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace mobgates
