/*
 * Tests LocationManager against a virtual clock and a simulated location source. The fixture's
 * start() hands the manager handlers that append to successes and failures, and deliver() pushes a
 * fix dated relative to the shared clock, then turns the main run loop so queued callbacks run.
 * Each test checks the answers it sees: how fresh a fix must be, reuse of a stored fix, handler
 * replacement, continuous mode, failures, the answer timeout, services switched off, and
 * corrective mode, which reads positions through a hidden map view and converts them to GCJ-02.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/LocationManager.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/RunLoop.h"
#include "kit/location/CoordinateConversion.h"
#include "kit/location/LocationSource.h"
#include "kit/ui/Device.h"
#include "support/LocationState.h"
#include "support/TestWorld.h"
#include "support/UiState.h"

using kit::Location;
using kit::LocationError;
using kit::LocationSource;
using kit::LocationTracker;

namespace {

// A fixed start time for the world, so every fix timestamp derived from the virtual clock is
// reproducible.
constexpr kit::TimeInterval kStart = 1400000000;

class LocationManagerTest
    : public testing_support::WorldTest<testing_support::UiState, testing_support::LocationState> {
protected:
    LocationManagerTest() : WorldTest(kStart) {}

    // Starts with blocks that write into successes and failures.
    void start() {
        // Each callback appends, so tests count entries to learn how often each block ran. The
        // lambdas capture this, so they rely on the fixture outliving the manager's use of them.
        manager->startUpdatingLocationWithSuccessHandler(
            [this](const Location& l) { successes.push_back(l); },
            [this](const std::optional<LocationError>& e) { failures.push_back(e); });
    }
    // The device delivers a fix taken `age` seconds ago, and the run loop turns.
    static Location deliver(double latitude, kit::TimeInterval age = 0) {
        // The timestamp is the current time minus age, so age 30 at clock time t gives t − 30 and
        // a negative age dates the fix in the future. Only the latitude varies, which is how tests
        // tell fixes apart.
        Location fix(kit::Coordinate2D{latitude, 114.06}, 0, 10, 10, -1, -1, kit::Clock::currentTime() - age);
        LocationSource::deliverFix(fix);
        // Delivery alone does not reach the handlers; they run only when the main loop turns.
        turn();
        return fix;
    }
    static void turn() { kit::RunLoop::main().runFor(0); }
    // Read afresh on each call, because some tests replace manager and its tracker with it.
    const std::shared_ptr<LocationTracker>& tracker() { return manager->locationManager(); }

    // Shared with the world, so advancing it moves the time that deliver() stamps fixes with and
    // that freshness is judged against.
    std::shared_ptr<kit::VirtualClock> clock = world.sharedClock();
    std::shared_ptr<LocationManager> manager = kit::make<LocationManager>();
    std::vector<Location> successes;
    // An empty optional records a failure that carries no error, as when location services are
    // off.
    std::vector<std::optional<LocationError>> failures;
};

TEST_F(LocationManagerTest, IsOneSharedInstanceThatStartsIdle) {
    // A setting made through one caller of the shared manager holds for the next.
    LocationManager::sharedManager()->setStopUpdatingWhenSuccess(false);
    EXPECT_FALSE(LocationManager::sharedManager()->stopUpdatingWhenSuccess());
    // A fresh manager starts one-shot, not corrective, with no stored fix, an idle tracker and no
    // map view.
    EXPECT_FALSE(manager->corrective());
    EXPECT_TRUE(manager->stopUpdatingWhenSuccess());
    EXPECT_FALSE(manager->location());
    ASSERT_TRUE(tracker());
    EXPECT_FALSE(tracker()->isUpdating());
    EXPECT_FALSE(manager->mapView());
}

TEST_F(LocationManagerTest, AuthorizationIsAskedFromSystemVersionEight) {
    struct Case {
        const char* version;
        std::vector<LocationTracker::Authorization> asked;
    } cases[] = {
        {"7.1", {}},
        {"8.0", {LocationTracker::Authorization::Always, LocationTracker::Authorization::WhenInUse}},
        {"10.3", {LocationTracker::Authorization::Always, LocationTracker::Authorization::WhenInUse}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        kit::Device::current().systemVersion = c.version;
        // The version is set before construction, so the requests are the ones made while the
        // manager is built. Below 8 none are made; from 8 on, Always is asked before WhenInUse.
        EXPECT_EQ(kit::make<LocationManager>()->locationManager()->authorizationRequests(), c.asked);
    }
}

TEST_F(LocationManagerTest, AGoodFixAnswersAndStopsTheSource) {
    start();
    EXPECT_TRUE(tracker()->isUpdating());
    EXPECT_TRUE(successes.empty());
    const Location fix = deliver(22.54);
    ASSERT_EQ(successes.size(), 1u);
    EXPECT_EQ(successes[0], fix);
    EXPECT_EQ(manager->location(), fix);
    EXPECT_FALSE(tracker()->isUpdating());
    // In one-shot mode the first good fix also detaches the tracker, so the fix delivered below
    // reaches no handler.
    EXPECT_FALSE(tracker()->delegate());
    deliver(22.55);
    EXPECT_EQ(successes.size(), 1u);
    EXPECT_TRUE(failures.empty());
}

TEST_F(LocationManagerTest, OnlyFixesAtMostTenSecondsFromNowCount) {
    struct Case {
        double age;
        bool good;
    } cases[] = {{0, true}, {10, true}, {10.001, false}, {60, false}, {-10, true}, {-10.5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.age);
        LocationSource::resetForTests();
        // A new manager and a reset source for each case, so an earlier case's stored fix cannot
        // answer this one.
        manager = kit::make<LocationManager>();
        successes.clear();
        start();
        deliver(22.54, c.age);
        EXPECT_EQ(successes.size(), c.good ? 1u : 0u);
        EXPECT_EQ(tracker()->isUpdating(), !c.good);
        EXPECT_EQ(manager->location().has_value(), c.good);
    }
}

TEST_F(LocationManagerTest, AStaleCachedFixIsSkippedUntilAFreshOneArrives) {
    deliver(22.50);
    // The fix delivered before start() is now 30 seconds old, beyond the ten-second bound.
    clock->advance(30);
    start();
    turn();  // the device hands over its 30-second-old position first
    EXPECT_TRUE(successes.empty());
    EXPECT_TRUE(tracker()->isUpdating());
    const Location fresh = deliver(22.54);
    ASSERT_EQ(successes.size(), 1u);
    EXPECT_EQ(successes[0], fresh);
}

TEST_F(LocationManagerTest, ASecondStartWithinTenSecondsIsAnsweredFromTheStoredFix) {
    start();
    const Location fix = deliver(22.54);
    // Nine seconds is inside the bound, so the second start answers synchronously and starts no
    // new update.
    clock->advance(9);
    start();
    ASSERT_EQ(successes.size(), 2u) << "answered at once, before the run loop turns";
    EXPECT_EQ(successes[1], fix);
    EXPECT_EQ(tracker()->updateStarts(), 1);

    // Now 11 seconds have passed, so the stored fix is stale and the start goes to the tracker
    // instead.
    clock->advance(2);
    start();
    EXPECT_EQ(successes.size(), 2u);
    EXPECT_EQ(tracker()->updateStarts(), 2);
    const Location next = deliver(22.56);
    EXPECT_EQ(successes.back(), next);
}

TEST_F(LocationManagerTest, AStartWhileRunningReplacesTheBlocksWithoutASecondStart) {
    std::vector<std::string> calls;
    manager->startUpdatingLocationWithSuccessHandler([&](const Location&) { calls.push_back("first"); },
                                                     [&](const auto&) { calls.push_back("first failed"); });
    // A start while updating swaps in the new blocks without restarting. This one has no failure
    // block, so the failure below goes nowhere and the first blocks are never called.
    manager->startUpdatingLocationWithSuccessHandler([&](const Location&) { calls.push_back("second"); });
    EXPECT_EQ(tracker()->updateStarts(), 1);
    LocationSource::deliverFailure({LocationError::LocationUnknown, ""});
    turn();
    EXPECT_TRUE(calls.empty()) << "the second start has no failure block";
    manager->startUpdatingLocationWithSuccessHandler([&](const Location&) { calls.push_back("third"); });
    deliver(22.54);
    EXPECT_EQ(calls, std::vector<std::string>{"third"});
}

TEST_F(LocationManagerTest, ContinuousModeCallsBackForEveryGoodFix) {
    manager->setStopUpdatingWhenSuccess(false);
    start();
    deliver(22.54);
    // Thirty seconds old, so it is skipped and successes grows only to two.
    deliver(22.55, 30);
    deliver(22.56);
    ASSERT_EQ(successes.size(), 2u);
    EXPECT_EQ(successes[1].coordinate().latitude, 22.56);
    LocationSource::deliverFailure({LocationError::Network, ""});
    turn();
    ASSERT_EQ(failures.size(), 1u);
    ASSERT_TRUE(failures[0]);
    EXPECT_EQ(failures[0]->code, LocationError::Network);
    EXPECT_TRUE(tracker()->isUpdating()) << "a failure does not stop continuous updates";

    // The reminder's "不再提醒": back to stopping by itself, and stop now.
    manager->setStopUpdatingWhenSuccess(true);
    // With one-shot mode restored, an explicit stop halts the tracker and later fixes go
    // unreported.
    manager->stopUpdatingLocation();
    EXPECT_FALSE(tracker()->isUpdating());
    deliver(22.57);
    EXPECT_EQ(successes.size(), 2u);
}

TEST_F(LocationManagerTest, ASourceFailureReachesTheFailureBlockAndStops) {
    start();
    LocationSource::deliverFailure({LocationError::LocationUnknown, "no position"});
    turn();
    ASSERT_EQ(failures.size(), 1u);
    ASSERT_TRUE(failures[0]);
    EXPECT_EQ(failures[0]->code, LocationError::LocationUnknown);
    // In one-shot mode a failure also stops the tracker.
    EXPECT_FALSE(tracker()->isUpdating());
    EXPECT_TRUE(successes.empty());
}

// Whichever way the locator runs, a start whose source never answers ends in the
// failure block within the device's bound.
TEST_F(LocationManagerTest, NoStartWaitsForAPositionWithoutEnd) {
    struct Case {
        const char* name;
        bool continuous, corrective;
    } cases[] = {
        {"a start that stops by itself", false, false},
        {"new blocks while continuous updates run", true, false},
        {"the corrective mode's hidden map", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LocationSource::resetForTests();
        manager = kit::make<LocationManager>();
        failures.clear();
        manager->setCorrective(c.corrective);
        if (c.continuous) {
            manager->setStopUpdatingWhenSuccess(false);
            manager->startUpdatingLocation();
            // In the continuous case updates have already run for half the timeout before new
            // blocks arrive, and the wait below still ends in exactly one LocationUnknown failure.
            kit::RunLoop::main().runFor(LocationSource::kAnswerTimeout / 2);
        }
        start();
        // Waiting the timeout plus one report interval is the bound each case must meet.
        kit::RunLoop::main().runFor(LocationSource::kAnswerTimeout + LocationSource::kReportInterval);
        ASSERT_EQ(failures.size(), 1u);
        ASSERT_TRUE(failures[0]);
        EXPECT_EQ(failures[0]->code, LocationError::LocationUnknown);
        EXPECT_TRUE(successes.empty());
    }
}

TEST_F(LocationManagerTest, ServicesOffFailAtOnceWithoutAnError) {
    LocationSource::setServicesEnabled(false);
    start();
    ASSERT_EQ(failures.size(), 1u) << "before the run loop turns";
    // With services off, the failure block runs synchronously with an empty optional and the
    // tracker is never started.
    EXPECT_FALSE(failures[0]);
    EXPECT_EQ(tracker()->updateStarts(), 0);

    manager->setCorrective(true);
    start();
    EXPECT_EQ(failures.size(), 2u);
    // Corrective mode fails the same way and does not turn on the map view's user location.
    EXPECT_FALSE(manager->mapView()->showsUserLocation());
}

TEST_F(LocationManagerTest, WithoutBlocksAFixIsOnlyStored) {
    manager->startUpdatingLocation();
    const Location fix = deliver(22.54);
    EXPECT_EQ(manager->location(), fix);
    LocationSource::setServicesEnabled(false);
    clock->advance(20);
    // A fix delivered with no blocks is only stored. The later start, 20 seconds on with services
    // off, has no failure block to call.
    manager->startUpdatingLocation();  // services off, no failure block: nothing to call
}

TEST_F(LocationManagerTest, CorrectiveModeTakesTheHiddenMapsPositionEachTimeAnew) {
    manager->setCorrective(true);
    ASSERT_TRUE(manager->mapView());
    start();
    const auto firstMap = manager->mapView();
    EXPECT_TRUE(firstMap->showsUserLocation());
    EXPECT_FALSE(firstMap->superview());
    // Corrective mode reads the position through a map view that is in no view hierarchy, not
    // through the tracker.
    EXPECT_EQ(tracker()->updateStarts(), 0);

    const Location fix = deliver(22.54);
    ASSERT_EQ(successes.size(), 1u);
    // The fix reported is the WGS84 fix converted to GCJ-02, and that converted fix is the one
    // stored. Afterwards the map stops showing the user location and drops its delegate.
    EXPECT_EQ(successes[0].coordinate(), kit::wgs84ToGcj02(fix.coordinate()));
    EXPECT_EQ(manager->location(), successes[0]);
    EXPECT_FALSE(firstMap->showsUserLocation());
    EXPECT_FALSE(firstMap->delegate());

    // Still fresh, yet not reused: a new map view looks again.
    clock->advance(1);
    start();
    EXPECT_EQ(successes.size(), 1u);
    // A fix one second old is not answered from storage here. A new map view is made and must
    // receive the position itself.
    EXPECT_NE(manager->mapView(), firstMap);
    turn();  // the device hands the new view its last position, now one second old
    ASSERT_EQ(successes.size(), 2u);
    // The second answer keeps the original fix's timestamp, one second old and so still fresh.
    EXPECT_EQ(successes[1].timestamp(), fix.timestamp());

    // 21 seconds after the fix, so the position handed over is stale and skipped, and the Denied
    // failure below becomes the answer.
    clock->advance(20);
    start();
    turn();  // a stale position, skipped
    LocationSource::deliverFailure({LocationError::Denied, ""});
    turn();
    ASSERT_EQ(failures.size(), 1u);
    ASSERT_TRUE(failures[0]);
    EXPECT_EQ(failures[0]->code, LocationError::Denied);
    EXPECT_FALSE(manager->mapView()->showsUserLocation());
}

}  // namespace
