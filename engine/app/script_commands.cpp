/*
 * Maps each verb to its command in one table shared by the whole process.
 */
#include "engine/app/script_commands.hpp"

#include <map>

namespace engine {
namespace {
std::map<std::string, ScriptCommand, std::less<>>& commands() {
    // Built on first use, so even another file's static initialiser can add a verb.
    static std::map<std::string, ScriptCommand, std::less<>> c;
    return c;
}
}  // namespace

void ScriptCommands::add(std::string verb, ScriptCommand command) {
    commands()[std::move(verb)] = std::move(command);
}

// The pointer survives later adds; re-adding its verb changes the command it points to.
const ScriptCommand* ScriptCommands::find(std::string_view verb) {
    auto it = commands().find(verb);
    return it == commands().end() ? nullptr : &it->second;
}

std::vector<std::string> ScriptCommands::verbs() {
    std::vector<std::string> out;
    for (auto& [v, c] : commands()) out.push_back(v);
    return out;
}

}  // namespace engine
