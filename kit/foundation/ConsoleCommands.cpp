/*
 * Keeps named commands in one process-wide map: add stores or replaces a command, and run looks it
 * up and calls it with the argument text.
 */
#include "kit/foundation/ConsoleCommands.h"

#include <map>

namespace kit {

namespace {

// A function-local static, so the map exists from the first add or run.
std::map<std::string, ConsoleCommands::Command>& commands() {
    static std::map<std::string, ConsoleCommands::Command> registered;
    return registered;
}

}  // namespace

void ConsoleCommands::add(const std::string& name, Command command) { commands()[name] = std::move(command); }

std::optional<std::string> ConsoleCommands::run(const std::string& name, const std::string& args) {
    auto found = commands().find(name);
    // A name mapped to an empty function counts as unknown.
    if (found == commands().end() || !found->second) return std::nullopt;
    // A copy: the command may register commands itself.
    Command command = found->second;
    return command(args);
}

void ConsoleCommands::resetForTests() { commands().clear(); }

}  // namespace kit
