// The network mode follows the device's network as the probe host's watcher reports it.

#include <gtest/gtest.h>

#include <memory>

#include "core/Connect.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/net/Reachability.h"
#include "support/NetState.h"
#include "support/TestWorld.h"

namespace {

using kit::net::NetworkStatus;
using kit::net::Reachability;

// Fixture over the NetState test world. Setup and teardown come from WorldTest.
class ConnectTest : public testing_support::WorldTest<testing_support::NetState> {
protected:
    // Changes reach the watchers at the run loop's next turn.
    static void drain() { kit::RunLoop::main().runOnce(); }
};

TEST_F(ConnectTest, AssumesWiFiUntilAChangeIsReported) {
    // The device already reports WWAN, and a turn passes after Connect is made, yet the mode stays
    // WiFi: a status present before construction is not taken as a change.
    Reachability::setDeviceStatus(NetworkStatus::ReachableViaWWAN);
    drain();
    auto connect = kit::make<Connect>();
    drain();
    EXPECT_EQ(connect->mode(), Connect::WiFi);
}

TEST_F(ConnectTest, FollowsEveryChangeOfTheDevicesNetwork) {
    auto connect = kit::make<Connect>();
    struct Step {
        NetworkStatus device;
        unsigned mode;
    };
    // The sequence goes back to earlier statuses, so each mode must be reached again, not just
    // once. The streamed int(step.device) names the step that failed.
    const Step steps[] = {
        {NetworkStatus::NotReachable, Connect::NoNetwork},
        {NetworkStatus::ReachableViaWWAN, Connect::Cellular},
        {NetworkStatus::ReachableViaWiFi, Connect::WiFi},
        {NetworkStatus::ReachableViaWWAN, Connect::Cellular},
        {NetworkStatus::NotReachable, Connect::NoNetwork},
    };
    for (const Step& step : steps) {
        Reachability::setDeviceStatus(step.device);
        drain();
        EXPECT_EQ(connect->mode(), step.mode) << int(step.device);
    }
}

TEST_F(ConnectTest, WatchesTheProbeHostForItsWholeLife) {
    auto connect = kit::make<Connect>();
    // Exactly one watcher, for the host the shared settings hold under "hosts.probe". That host
    // must not be empty, so the equality cannot pass on two empty strings.
    ASSERT_EQ(connect->reaches().size(), 1u);
    EXPECT_EQ(connect->reaches()[0]->host(), kit::Settings::shared().string("hosts.probe"));
    EXPECT_FALSE(connect->reaches()[0]->host().empty());
}

// The process's monitor, however often it is asked for, watches the probe host once.
TEST_F(ConnectTest, TheSharedMonitorWatchesTheProbeHostOnce) {
    // If every call made a watcher, these two calls would leave more than one, and the size check
    // below would catch it.
    Connect::sharedConnect();
    Connect::sharedConnect();
    ASSERT_EQ(Connect::sharedConnect()->reaches().size(), 1u);
    EXPECT_EQ(Connect::sharedConnect()->reaches()[0]->host(), "probe.sim.local");
}

}  // namespace
