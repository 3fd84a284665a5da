#pragma once
// Waiting on the network in tests: for what proves the requests were answered, never
// for a span of time, which passes vacuously on a slow machine and costs time on a
// fast one.

#include <chrono>

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/RunLoop.h"
#include "kit/net/HttpEngine.h"

namespace testing_support {

// Until no engine has a request queued or running and what the answers handed on
// (background work, tasks and zero-delay timers of the main thread, requests they made
// in turn) is done too: every block a request was going to call has been called, once
// or more. False when requests are still under way after timeout seconds of real time.
inline bool awaitNetworkQuiet(double timeout = 120) {
    using namespace std::chrono;
    auto& loop = kit::RunLoop::main();
    const auto deadline = steady_clock::now() + duration<double>(timeout);
    for (;;) {
        double left = duration<double>(deadline - steady_clock::now()).count();
        if (!loop.runUntil([] { return !kit::net::HttpEngine::anyInFlight(); }, left)) return false;
        kit::dispatch::waitForBackgroundWork();
        loop.runFor(0);
        if (!kit::net::HttpEngine::anyInFlight()) return true;
    }
}

}  // namespace testing_support
