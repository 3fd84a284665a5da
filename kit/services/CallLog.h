#pragma once
// One ordered, process-wide record of the calls the application makes into the
// stand-ins for outside clients, so that tests can check what was called and in which
// order ("Statistics.startWithAppKey(key)"). Test controls (setters of simulated state,
// resetForTests) are not recorded. Thread-safe: some clients are called off the main
// thread.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kit::services {

class CallLog {
public:
    static void record(std::string entry);
    // Records "call(argument, argument...)".
    static void record(std::string_view call, std::initializer_list<std::string_view> arguments);
    static std::vector<std::string> entries();
    static void clear();
};

}  // namespace kit::services
