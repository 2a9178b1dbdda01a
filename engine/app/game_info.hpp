// SPDX-License-Identifier: MIT
// Who the engine runs. The engine names no game: the front end hands it the game's own values before the run
// (App::set_game), and every place the engine shows or files something under the game's name reads them here.
#pragma once
#include <string>

namespace engine {

struct GameInfo {
    // The package identifier ("com.example.game"): what stores and ad networks know the game by.
    std::string identifier;
    // The window's title.
    std::string title;
    // Its folder name: installed assets in share/<folder>, modules in lib/<folder>, the player's data in
    // $XDG_DATA_HOME/<folder>.
    std::string folder;
    // The file name of the window module ("lib<name>_sdl.so"), looked for beside the program and in
    // lib/<folder>.
    std::string window_module;
    // The prefix of the environment variables the engine reads ("GAME" for GAME_MODULE_DIR).
    std::string variable_prefix;
};

}  // namespace engine
