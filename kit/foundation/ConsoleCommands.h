#pragma once
// Console commands the application offers of its own (open a screen no tab reaches
// yet, say). The driver's console runs them by name after its built-in ones; the
// application registers them at launch, as it cannot see the front ends.
// Main thread only.

#include <functional>
#include <optional>
#include <string>

namespace kit {

class ConsoleCommands {
public:
    // Gets the rest of the line and returns the result line.
    using Command = std::function<std::string(const std::string& args)>;

    // Replaces a command of that name.
    static void add(const std::string& name, Command command);
    // The command's result, or nothing when no command has that name.
    static std::optional<std::string> run(const std::string& name, const std::string& args);
    static void resetForTests();
};

}  // namespace kit
