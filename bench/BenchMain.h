#pragma once
// What every benchmark of the application does around its runs: a sandbox of its own
// (removed at the end), the city's time zone and a virtual clock, as the tests have.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "kit/foundation/Clock.h"

// Runs the benchmarks named on the command line; `prepare` runs once the sandbox and
// the clock are in place, before the first benchmark.
inline int runBenchmarks(int argc, char** argv, const std::string& name,
                         const std::function<void(const std::shared_ptr<kit::VirtualClock>&)>& prepare = {}) {
    const std::string sandbox = (std::filesystem::temp_directory_path() / ("bus-bench-" + name)).string();
    setenv("BUS_SANDBOX", sandbox.c_str(), 1);
    setenv("TZ", "Asia/Shanghai", 0);
    auto clock = std::make_shared<kit::VirtualClock>(1400000000.0);
    kit::Clock::setCurrent(clock);
    if (prepare) prepare(clock);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(sandbox);
    return 0;
}
