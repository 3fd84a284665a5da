#pragma once
// What the fuzz targets of network replies share: a sandbox of the process's own, in
// memory where it can be (/dev/shm: every input rewrites files, and flushing them to a
// disk would cost more than all the rest together), the city's time zone, a virtual
// clock, an HTTP engine that answers every request with the bytes under test, and the
// parting of an input into the replies of successive requests.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>

#include "kit/foundation/Clock.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/HttpEngine.h"

namespace fuzz_world {

// The bytes every request is answered with.
inline std::string reply;
inline std::shared_ptr<kit::VirtualClock> clock;
inline std::string sandbox;

inline void removeSandbox() { std::filesystem::remove_all(sandbox); }

// Call first in LLVMFuzzerInitialize; `name` tells the sandboxes of the targets apart.
inline void start(const std::string& name, kit::TimeInterval now) {
    std::error_code error;
    const std::filesystem::path memory = "/dev/shm";
    const std::filesystem::path root =
        std::filesystem::is_directory(memory, error) ? memory : std::filesystem::temp_directory_path();
    // One per process: fuzzing runs of several checkouts may share the machine.
    sandbox = (root / ("bus-fuzz-" + name + "-" + std::to_string(getpid()))).string();
    std::atexit(removeSandbox);
    setenv("BUS_SANDBOX", sandbox.c_str(), 1);
    setenv("TZ", "Asia/Shanghai", 1);
    clock = std::make_shared<kit::VirtualClock>(now);
    kit::Clock::setCurrent(clock);
    kit::net::HttpEngine::setResponder(
        [](const kit::net::HttpOperation&) { return kit::net::HttpEngine::StubResponse{200, reply}; });
}

// What an input made goes before it ends: libFuzzer takes an input that ends holding
// more allocations than it found for a possible leak, runs it again and then the leak
// checker over the whole heap, which costs many times the input itself. The run loop's
// tasks and timers (and what they hold: screens, trackers) and the settings go.
inline void leaveNothingBehind() {
    kit::RunLoop::main().reset();
    kit::UserDefaults::standard().resetForTests();
}

// The input as the replies of successive requests: blank lines part them, so one input
// stands for a whole exchange. An input without a blank line is one reply; an empty one
// is one empty reply.
inline std::deque<std::string> splitReplies(const uint8_t* data, size_t size) {
    std::deque<std::string> replies;
    const std::string input(reinterpret_cast<const char*>(data), size);
    for (size_t start = 0; start <= input.size();) {
        const size_t end = input.find("\n\n", start);
        replies.push_back(input.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 2;
    }
    return replies;
}

}  // namespace fuzz_world
