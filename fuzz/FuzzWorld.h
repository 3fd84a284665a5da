#pragma once
// What the fuzz targets of network replies share: a sandbox of the process's own, in
// memory where it can be (/dev/shm: every input rewrites files, and flushing them to a
// disk would cost more than all the rest together), the city's time zone, a virtual
// clock, and an HTTP engine that answers every request with the bytes under test.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "kit/foundation/Clock.h"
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

}  // namespace fuzz_world
