/*
 * Tests the process-wide network status that Reachability objects report, and the watchers that
 * hear its changes. A status set with setDeviceStatus is read back through every instance.
 * Watchers registered by startNotifier are called later, from the main RunLoop, and only when the
 * status actually changes. The Driver's network and carrier commands feed the same shared status
 * and the Telephony provider, so each test starts and ends with both reset.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "kit/foundation/RunLoop.h"
#include "kit/net/Reachability.h"
#include "kit/services/Telephony.h"
#include "kit/frontend/Driver.h"

using namespace kit;
using namespace kit::net;
using ::testing::ElementsAre;

namespace {

class ReachabilityTest : public ::testing::Test {
protected:
    // The device status is shared by all instances, so it is reset before each test; straight
    // after a reset it reads WiFi, as the first check below relies on.
    void SetUp() override { Reachability::resetForTests(); }
    void TearDown() override {
        // Carrier commands replace Telephony's global provider, so it is cleared along with the
        // status once the test ends.
        Reachability::resetForTests();
        services::Telephony::resetForTests();
    }

    // A watcher that writes down the status it sees at each change.
    std::shared_ptr<Reachability> watcher(std::vector<NetworkStatus>& seen) {
        auto reachability = Reachability::reachabilityWithHostname("bus.sim.local");
        // The callback holds seen by reference, so the vector must outlive the watcher and every
        // turn of the main loop while the watcher is started.
        reachability->startNotifier([&seen](Reachability& r) { seen.push_back(r.currentReachabilityStatus()); });
        return reachability;
    }
};

TEST_F(ReachabilityTest, ReportsTheDeviceNetwork) {
    struct Case {
        NetworkStatus status;
        bool reachable, viaWWAN, viaWiFi;
    };
    auto reachability = Reachability::reachabilityWithHostname("bus.sim.local");
    EXPECT_EQ(reachability->currentReachabilityStatus(), NetworkStatus::ReachableViaWiFi);
    // Each row pairs a status with the three queries it must drive; in these rows WWAN and WiFi
    // are never both true, and either one makes the host reachable.
    for (const auto& c : std::vector<Case>{{NetworkStatus::NotReachable, false, false, false},
                                           {NetworkStatus::ReachableViaWWAN, true, true, false},
                                           {NetworkStatus::ReachableViaWiFi, true, false, true}}) {
        Reachability::setDeviceStatus(c.status);
        EXPECT_EQ(Reachability::deviceStatus(), c.status);
        EXPECT_EQ(reachability->isReachable(), c.reachable);
        EXPECT_EQ(reachability->isReachableViaWWAN(), c.viaWWAN);
        EXPECT_EQ(reachability->isReachableViaWiFi(), c.viaWiFi);
    }
}

TEST_F(ReachabilityTest, StartedWatchersHearChangesOnTheMainRunLoop) {
    std::vector<NetworkStatus> first, second, stopped;
    auto a = watcher(first), b = watcher(second), c = watcher(stopped);
    // Stopped before any change, so it must record nothing even though it was started like the
    // other two.
    c->stopNotifier();

    Reachability::setDeviceStatus(NetworkStatus::ReachableViaWWAN);
    EXPECT_TRUE(first.empty());  // posted, not called from inside the setter
    // One turn of the main loop delivers the posted WWAN change to both started watchers.
    RunLoop::main().runOnce();
    Reachability::setDeviceStatus(NetworkStatus::ReachableViaWWAN);  // no change
    Reachability::setDeviceStatus(NetworkStatus::NotReachable);
    // The repeated WWAN posted nothing, so this turn delivers only NotReachable, which leaves
    // exactly two entries below.
    RunLoop::main().runOnce();

    EXPECT_THAT(first, ElementsAre(NetworkStatus::ReachableViaWWAN, NetworkStatus::NotReachable));
    EXPECT_EQ(second, first);
    EXPECT_TRUE(stopped.empty());
}

TEST_F(ReachabilityTest, ChangeFromAnotherThreadArrivesOnTheMainThread) {
    auto mainThread = std::this_thread::get_id();
    std::thread::id calledOn;
    auto reachability = Reachability::reachabilityWithHostname("bus.sim.local");
    reachability->startNotifier([&](Reachability&) { calledOn = std::this_thread::get_id(); });
    // Joining before the loop runs means the change was both made and posted entirely off the main
    // thread.
    std::thread([] { Reachability::setDeviceStatus(NetworkStatus::ReachableViaWWAN); }).join();
    // runUntil turns the main loop until the callback has set calledOn; a true result means the
    // change arrived.
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return calledOn != std::thread::id(); }));
    EXPECT_EQ(calledOn, mainThread);
}

TEST_F(ReachabilityTest, RegistryDoesNotKeepWatchersAlive) {
    std::vector<NetworkStatus> seen;
    // The returned shared pointer is a temporary that dies at the end of this statement, so
    // expired() proves the notifier registry keeps no strong reference.
    std::weak_ptr<Reachability> gone = watcher(seen);
    EXPECT_TRUE(gone.expired());
    Reachability::setDeviceStatus(NetworkStatus::NotReachable);
    RunLoop::main().runOnce();
    // A watcher destroyed while still started is dropped without its callback ever running.
    EXPECT_TRUE(seen.empty());
}

// ----- the driver's network and carrier commands -----

TEST_F(ReachabilityTest, NetworkCommandSetsTheDeviceStatusAndNotifies) {
    Driver driver([] { return nullptr; });
    std::vector<NetworkStatus> seen;
    auto reachability = watcher(seen);
    // Each command answers the plain string ok; cellular, none and wifi map to WWAN, NotReachable
    // and WiFi, in the order the watcher records them.
    EXPECT_EQ(driver.runCommand("network cellular"), "ok");
    EXPECT_EQ(driver.runCommand("network none"), "ok");
    EXPECT_EQ(driver.runCommand("network wifi"), "ok");
    EXPECT_THAT(seen, ElementsAre(NetworkStatus::ReachableViaWWAN, NetworkStatus::NotReachable,
                                  NetworkStatus::ReachableViaWiFi));
    // An unknown network name answers with an error prefix and, as the next check shows, leaves
    // the last status in place.
    EXPECT_THAT(*driver.runCommand("network 5g"), ::testing::StartsWith("error: "));
    EXPECT_EQ(Reachability::deviceStatus(), NetworkStatus::ReachableViaWiFi);
}

TEST_F(ReachabilityTest, CarrierCommandSetsTheSimProvider) {
    using services::Telephony;
    Driver driver([] { return nullptr; });
    struct Case {
        std::string code, countryCode, networkCode, name;
    };
    // The first three digits become the country code and the rest the network code, e.g. 310260
    // gives 310 and 260. The last row expects an empty carrier name.
    for (const auto& c : std::vector<Case>{{"46001", "460", "01", "中国联通"},
                                           {"46003", "460", "03", "中国电信"},
                                           {"46000", "460", "00", "中国移动"},
                                           {"310260", "310", "260", ""}}) {
        EXPECT_EQ(driver.runCommand("carrier " + c.code), "ok");
        EXPECT_TRUE(Telephony::hasCellularProvider());
        EXPECT_EQ(Telephony::mobileCountryCode(), c.countryCode) << c.code;
        EXPECT_EQ(Telephony::mobileNetworkCode(), c.networkCode) << c.code;
        EXPECT_EQ(Telephony::carrierName(), c.name) << c.code;
    }
    EXPECT_EQ(driver.runCommand("carrier none"), "ok");
    EXPECT_FALSE(Telephony::hasCellularProvider());
    // After carrier none, each of these must fail: a missing code, three digits, a non-digit and
    // seven digits. None of them may install a provider.
    for (const char* bad : {"carrier", "carrier 460", "carrier 4600x", "carrier 4600123"})
        EXPECT_THAT(*driver.runCommand(bad), ::testing::StartsWith("error: ")) << bad;
    EXPECT_FALSE(Telephony::hasCellularProvider());
}

}  // namespace
