// SPDX-License-Identifier: MIT
// Application facilities: quit, open an address, the game being run, the system language.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "engine/app/game_info.hpp"

namespace engine {

enum class SystemLanguage { English, French, German, Spanish, Russian, Unknown };
SystemLanguage parse_language(std::string_view code);  // "fr_FR.UTF-8", "de", "Russian" ...

class App {
  public:
    // Asks the frame loop to end after this frame; traced as `quit`.
    static void quit();
    static bool quit_requested();
    // Ends the run as quit() does, as a failure: the game cannot go on (its start-up stopped at a fault in
    // the scene). The command then exits 1.
    static void stop_on_fault();
    static bool faulted();

    // Opens an address through the operating system without a shell. Only the schemes the app uses
    // (market, https, http, itms-apps) are opened; anything else is refused with a warning. Traced as `url`.
    // Returns whether the address was handed on.
    static bool open_url(std::string_view address);

    // The game being run, as its front end set it (empty values until then).
    static const GameInfo& game();
    static const std::string& identifier();  // the game's package identifier
    // The environment variable `name` with the game's prefix ("MODULE_DIR" -> "<PREFIX>_MODULE_DIR");
    // nullptr when it is unset or empty.
    static const char* environment(std::string_view name);
    static SystemLanguage system_language();

    // Set by the front end, the runtime and the backend.
    static void set_game(GameInfo game);
    static void set_identifier(std::string id);
    static void set_system_language(SystemLanguage l);
    static void set_url_opener(std::function<bool(const std::string&)> opener);
    static void reset();  // between runs in tests
};

}  // namespace engine
