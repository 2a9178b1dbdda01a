// SPDX-License-Identifier: MIT
// Input-script events that other layers add ("T ad close", "T ads interstitial"): the engine knows only their
// verb. `check` looks at the words after the verb when the script is read (an error text stops the run
// before it starts, as any bad line does); `run` does the event when it fires, at the start of that frame
// on the run's clock, so it acts while the app is paused as well.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ScriptCommand {
    std::function<std::string(const std::vector<std::string>& args)> check;  // empty string: good
    std::function<void(const std::vector<std::string>& args)> run;
};

class ScriptCommands {
  public:
    static void add(std::string verb, ScriptCommand command);  // replaces one of the same verb
    static const ScriptCommand* find(std::string_view verb);
    static std::vector<std::string> verbs();
};

}  // namespace engine
