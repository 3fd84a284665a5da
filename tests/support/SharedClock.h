#pragma once
// One clock for a test and its in-process simulator: the simulator's world reads the
// process's current clock, so advancing the test's virtual clock moves the simulated
// buses, service hours and the times in its request log along with the application.

#include "kit/foundation/Clock.h"
#include "sim/Simulator.h"

namespace testing_support {

// Friday 2024-05-10 08:00 in the simulated cities: morning service, every day line and
// the peak lines running. Tests that talk to the simulator start their clock here.
constexpr kit::TimeInterval kServiceTime = 1715299200;

// The world follows whatever clock the test installs (read from the simulator's own
// threads; kit::Clock is safe to read from any thread) until it is pinned with
// setNow, and again after it is unpinned or reset.
inline void shareClock(sim::Simulator& simulator) {
    simulator.world().setTimeSource([] { return kit::Clock::currentTime(); });
}

}  // namespace testing_support
