#pragma once
// One ordered, process-wide record of the calls the application makes into the
// stand-ins for outside clients, so that tests can check what was called and in which
// order ("Statistics.startWithAppKey(key)"). Test controls (setters of simulated state,
// resetForTests) are not recorded. It records nothing until a test turns it on, so the
// shipped application, which makes calls for as long as it runs, keeps no record.
// Thread-safe: some clients are called off the main thread.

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
    // Empties the record and records from now on (ServicesRegistry::resetForTests).
    static void resetForTests();
};

}  // namespace kit::services
