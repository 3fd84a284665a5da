/*
 * These tests drive LocationSource, a process-wide device whose fixes, failures and on/off switch
 * reach running LocationTracker delegates only at the next run-loop turn. They also cover its
 * chain of positions (a given position, then the desktop's service, then a set fallback) that
 * answers a tracker's start. Recorder turns what a delegate hears into strings, and
 * LocationSourceTest starts trackers and turns the loop without moving the virtual clock.
 * LocationChainTest adds FakeDesktop, whose stored handlers the test calls by hand, and lets
 * virtual time pass so timed reports and timeouts fire. The last tests check coordinate conversion
 * and parsing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/RunLoop.h"
#include "kit/location/CoordinateConversion.h"
#include "kit/location/DesktopLocationService.h"
#include "kit/location/LocationSource.h"
#include "kit/location/LocationTracker.h"
#include "support/LocationState.h"
#include "support/TestWorld.h"

using namespace kit;

namespace {

// What a delegate heard, in order: "fix LAT,LNG@TIME" or "error CODE".
struct Recorder : LocationTrackerDelegate {
    // Kept in delivery order, so one vector can show both that something arrived and in what
    // order.
    std::vector<std::string> heard;
    void didUpdateLocations(LocationTracker&, const std::vector<Location>& locations) override {
        // A batch becomes one entry per location, in the batch's order.
        for (const auto& l : locations) note(l);
    }
    void didFailWithError(LocationTracker&, const LocationError& e) override { note(e); }

    void note(const Location& l) {
        // The timestamp is cut to whole seconds through int64_t, and Value prints 114.0 as "114",
        // as the expected "fix 22.5,114@1400000000" further down relies on.
        heard.push_back("fix " + Value(l.coordinate().latitude).description() + "," +
                        Value(l.coordinate().longitude).description() + "@" + std::to_string(int64_t(l.timestamp())));
    }
    // The code is printed as its integer, so LocationError::Network reads "error 2" in
    // FailuresReachRunningTrackersOnly.
    void note(const LocationError& e) { heard.push_back("error " + std::to_string(e.code)); }
    // Empties heard as it returns it, so each later check sees only what arrived since the last
    // take.
    std::vector<std::string> take() { return std::exchange(heard, {}); }
};

class LocationSourceTest : public testing_support::WorldTest<testing_support::LocationState> {
protected:
    // The delegate is set before the start so a fix handed over at the start reaches recorder. The
    // caller must hold the returned pointer, because the source keeps no tracker alive.
    std::shared_ptr<LocationTracker> runningTracker() {
        auto tracker = make<LocationTracker>();
        tracker->setDelegate(recorder);
        tracker->startUpdatingLocation();
        return tracker;
    }
    // runFor(0) runs only what is already due, so queued deliveries land without the clock moving.
    static void turn() { RunLoop::main().runFor(0); }

    // The world's clock, so advance and runFor move the time the source and the timestamps see.
    std::shared_ptr<VirtualClock> clock = world.sharedClock();
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(LocationSourceTest, FixesReachRunningTrackersAtTheNextTurn) {
    auto tracker = runningTracker();
    LocationSource::deliverFix(Location(22.54, 114.06));
    EXPECT_TRUE(recorder->heard.empty()) << "delivered synchronously";
    turn();
    EXPECT_EQ(recorder->take(), std::vector<std::string>{"fix 22.54,114.06@1400000000"});
    EXPECT_EQ(LocationSource::lastFix(), Location(22.54, 114.06));

    // Once stopped, the tracker is left out of later deliveries even though its delegate is still
    // set.
    tracker->stopUpdatingLocation();
    LocationSource::deliverFix(Location(22.55, 114.07));
    turn();
    EXPECT_TRUE(recorder->heard.empty());
}

TEST_F(LocationSourceTest, AStopBeforeTheTurnDropsWhatWasOnItsWay) {
    auto tracker = runningTracker();
    LocationSource::deliverFix(Location(22.54, 114.06));
    LocationSource::deliverFailure({LocationError::LocationUnknown, ""});
    // The stop comes after both items were queued but before the turn, and neither reaches the
    // delegate.
    tracker->stopUpdatingLocation();
    turn();
    EXPECT_TRUE(recorder->heard.empty());
}

TEST_F(LocationSourceTest, AStartHandsOverTheLastFixHoweverOld) {
    LocationSource::deliverFix(Location(22.54, 114.06));
    // The kept fix is now 60 seconds old, yet it is handed over with its original timestamp, not
    // the current time.
    clock->advance(60);
    auto tracker = runningTracker();
    turn();
    EXPECT_EQ(recorder->take(), std::vector<std::string>{"fix 22.54,114.06@1400000000"});
    EXPECT_EQ(tracker->updateStarts(), 1);
}

TEST_F(LocationSourceTest, ServicesOffDenyStartsAndRunningTrackers) {
    auto running = runningTracker();
    // The running tracker hears error 1 at the next turn, not at once.
    LocationSource::setServicesEnabled(false);
    turn();
    EXPECT_EQ(recorder->take(), std::vector<std::string>{"error 1"});
    EXPECT_FALSE(LocationTracker::locationServicesEnabled());

    // A fix while off is kept but reaches nobody.
    LocationSource::deliverFix(Location(22.54, 114.06));
    // A start while services are off answers with error 1, even though a fix was kept.
    auto late = runningTracker();
    turn();
    EXPECT_EQ(recorder->take(), std::vector<std::string>{"error 1"});

    LocationSource::setServicesEnabled(true);
    LocationSource::deliverFix(Location(22.55, 114.07));
    turn();
    // Two identical entries, because both running and late share recorder and both now hear the
    // fix.
    EXPECT_EQ(recorder->take(),
              (std::vector<std::string>{"fix 22.55,114.07@1400000000", "fix 22.55,114.07@1400000000"}));
}

TEST_F(LocationSourceTest, FailuresReachRunningTrackersOnly) {
    auto running = runningTracker();
    auto idle = make<LocationTracker>();
    auto idleRecorder = std::make_shared<Recorder>();
    idle->setDelegate(idleRecorder);
    LocationSource::deliverFailure({LocationError::Network, "offline"});
    turn();
    EXPECT_EQ(recorder->take(), std::vector<std::string>{"error 2"});
    EXPECT_TRUE(idleRecorder->heard.empty());
}

TEST_F(LocationSourceTest, TheDeviceKeepsNeitherTrackersNorDelegatesAlive) {
    auto tracker = runningTracker();
    // A weak_ptr to a tracker nobody else holds expires at once, which shows the source takes no
    // ownership.
    std::weak_ptr<LocationTracker> other = runningTracker();
    EXPECT_TRUE(other.expired());
    std::weak_ptr<Recorder> delegate = recorder;
    recorder.reset();
    EXPECT_TRUE(delegate.expired());
    LocationSource::deliverFix(Location(22.54, 114.06));
    turn();
    // A delivery to a tracker whose delegate is gone leaves the tracker running.
    EXPECT_TRUE(tracker->isUpdating());
}

TEST_F(LocationSourceTest, OutsideChinaTheSystemMapUsesTheDeviceCoordinates) {
    EXPECT_EQ(wgs84ToGcj02({48.85, 2.35}), (Coordinate2D{48.85, 2.35}));
    const Coordinate2D bd = gcj02ToBd09({39.915, 116.404});
    EXPECT_NEAR(bd.latitude, 39.92133699351022, 1e-12);
    EXPECT_NEAR(bd.longitude, 116.41036949371029, 1e-12);
    // And back, within a few centimetres (1e-6 degrees is about 0.1 m).
    for (const Coordinate2D gcj : {Coordinate2D{39.915, 116.404}, Coordinate2D{22.5256, 113.8979}}) {
        // The round trip through BD-09 and back must land within 1e-6 degrees of where it started.
        const Coordinate2D back = bd09ToGcj02(gcj02ToBd09(gcj));
        EXPECT_NEAR(back.latitude, gcj.latitude, 1e-6);
        EXPECT_NEAR(back.longitude, gcj.longitude, 1e-6);
    }
}

}  // namespace

namespace {

// The desktop's service as a test plays it: it answers only when told.
struct FakeDesktop : DesktopLocationService {
    // Keeps the handlers instead of answering, so the test decides when and whether the desktop
    // speaks; starts counts the requests.
    void start(FixHandler fix, UnavailableHandler unavailable) override {
        ++starts;
        onFix = std::move(fix);
        onUnavailable = std::move(unavailable);
    }
    void stop() override {
        ++stops;
        // Clearing the handlers means a stopped service can no longer be called by mistake through
        // onFix.
        onFix = nullptr;
        onUnavailable = nullptr;
    }
    int starts = 0, stops = 0;
    FixHandler onFix;
    UnavailableHandler onUnavailable;
};

// Three distinct positions, so the heard fix shows which source in the chain answered.
constexpr Coordinate2D kHome{22.540431, 114.050941};
constexpr Coordinate2D kDesk{22.55, 114.07};
constexpr Coordinate2D kGiven{22.53, 114.04};

class LocationChainTest : public LocationSourceTest {
protected:
    void pass(TimeInterval seconds) { RunLoop::main().runFor(seconds); }
    // The same format as Recorder::note, so an expected line can be built from a coordinate and
    // clock->now().
    static std::string fixAt(Coordinate2D c, TimeInterval time) {
        return "fix " + Value(c.latitude).description() + "," + Value(c.longitude).description() + "@" +
               std::to_string(int64_t(time));
    }
    std::shared_ptr<FakeDesktop> desktop = std::make_shared<FakeDesktop>();
};

TEST_F(LocationChainTest, TheFirstSourceWithAPositionAnswersAStart) {
    struct Case {
        const char* name;
        bool given, desktopAnswers, fallback;
        Coordinate2D heard;
    } cases[] = {
        {"a given position wins over the desktop", true, true, true, kGiven},
        {"the desktop's position wins over the set one", false, true, true, kDesk},
        {"the set position, where the desktop cannot answer", false, false, true, kHome},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case resets the source and uses a fresh desktop, so starts counts from zero and no
        // earlier fallback or given position remains.
        LocationSource::resetForTests();
        desktop = std::make_shared<FakeDesktop>();
        LocationSource::setDesktopService(desktop);
        if (c.fallback) LocationSource::setFallbackPosition(kHome);
        if (c.given) LocationSource::moveDevice(kGiven);
        auto tracker = runningTracker();
        if (!c.given) {
            ASSERT_EQ(desktop->starts, 1) << "the desktop is asked at the first start";
            if (c.desktopAnswers)
                desktop->onFix(Location(kDesk.latitude, kDesk.longitude));
            else
                desktop->onUnavailable("no system bus");
        } else {
            EXPECT_EQ(desktop->starts, 0) << "nothing asks the desktop where the position is given";
        }
        turn();
        ASSERT_FALSE(recorder->heard.empty());
        // The fix reported to the tracker carries the current clock time, not a fixed one.
        EXPECT_EQ(recorder->heard.back(), fixAt(c.heard, clock->now()));
        recorder->take();
    }
}

TEST_F(LocationChainTest, ASilentDesktopGivesWayToTheSetPositionAndIsHeardWhenItAnswers) {
    LocationSource::setDesktopService(desktop);
    LocationSource::setFallbackPosition(kHome);
    auto tracker = runningTracker();
    turn();
    EXPECT_TRUE(recorder->heard.empty()) << "the desktop is given time to answer";
    // Patience alone may end just before a report, so one more report interval makes sure the
    // fallback's report has fired.
    pass(LocationSource::kDesktopPatience + LocationSource::kReportInterval);
    ASSERT_FALSE(recorder->heard.empty());
    EXPECT_EQ(recorder->take().back(), fixAt(kHome, clock->now()));

    desktop->onFix(Location(kDesk.latitude, kDesk.longitude));
    turn();
    EXPECT_EQ(recorder->take(), std::vector<std::string>{fixAt(kDesk, clock->now())});
    // A desktop does not move: while its service runs, what it said last is current.
    pass(30);
    EXPECT_EQ(recorder->take().back(), fixAt(kDesk, clock->now()));

    LocationSource::moveDevice(kGiven);
    // moveDevice stops the desktop service at once, before any turn.
    EXPECT_EQ(desktop->stops, 1) << "a given position ends the desktop's service";
    turn();
    EXPECT_EQ(recorder->take().back(), fixAt(kGiven, clock->now()));
}

TEST_F(LocationChainTest, WithoutAnyPositionAStartFailsAfterTheBoundAndAgainWhileItWaits) {
    // The old fix the device kept is handed over, but answers nothing.
    LocationSource::deliverFix(Location(22.5, 114.0));
    pass(60);
    auto tracker = runningTracker();
    turn();
    EXPECT_EQ(recorder->take(), std::vector<std::string>{"fix 22.5,114@1400000000"});
    // The failure comes at kAnswerTimeout. One interval short of it nothing is heard, and one
    // interval past it exactly one error 0 has arrived.
    pass(LocationSource::kAnswerTimeout - LocationSource::kReportInterval);
    EXPECT_TRUE(recorder->heard.empty()) << "failed before the bound";
    pass(2 * LocationSource::kReportInterval);
    EXPECT_EQ(recorder->take(), std::vector<std::string>{"error 0"});
    // The failure repeats once for each further timeout while the tracker runs with no position.
    pass(LocationSource::kAnswerTimeout);
    EXPECT_EQ(recorder->take(), std::vector<std::string>{"error 0"}) << "a tracker left running hears it again";

    // A position arrives: the tracker hears it every second, and no failure.
    LocationSource::moveDevice(kGiven);
    pass(3 * LocationSource::kAnswerTimeout);
    auto heard = recorder->take();
    // The bound allows one report per second over the three timeouts, the rate the comment above
    // asks for.
    EXPECT_GE(heard.size(), size_t(3 * LocationSource::kAnswerTimeout));
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "error 0"), 0);

    // A stopped tracker hears nothing more, and nothing keeps the run loop busy.
    tracker->stopUpdatingLocation();
    pass(LocationSource::kAnswerTimeout);
    EXPECT_TRUE(recorder->heard.empty());
    // A negative next fire date means no timer is left pending once the last tracker stops.
    EXPECT_LT(RunLoop::main().nextFireDate(), 0);
}

TEST_F(LocationChainTest, ServicesOffStopTheReports) {
    LocationSource::moveDevice(kGiven);
    auto tracker = runningTracker();
    turn();
    recorder->take();
    LocationSource::setServicesEnabled(false);
    // Two timeouts pass, yet error 1 is heard only once, and the reports stop.
    pass(LocationSource::kAnswerTimeout * 2);
    EXPECT_EQ(recorder->take(), std::vector<std::string>{"error 1"});
}

TEST_F(LocationChainTest, PositionsAreReadAsTheCommandLineAndTheSettingsWriteThem) {
    struct Case {
        const char* text;
        std::optional<Coordinate2D> read;
    } cases[] = {
        {"22.540431,114.050941", Coordinate2D{22.540431, 114.050941}},
        {"22.54 114.05", Coordinate2D{22.54, 114.05}},
        {" 22.54 , 114.05 ", Coordinate2D{22.54, 114.05}},
        {"-33.86,151.2", Coordinate2D{-33.86, 151.2}},
        {"22.54", std::nullopt},
        {"22.54,", std::nullopt},
        {"north,east", std::nullopt},
        {"22.54,114.05,3", std::nullopt},
        {"91,114", std::nullopt},
        {"22,181", std::nullopt},
        {"nan,114", std::nullopt},
        {"", std::nullopt},
    };
    // Latitude and longitude may be split by a comma or by spaces, with spaces around them.
    // Exactly two finite numbers are taken, latitude within ±90 and longitude within ±180, so 91,
    // 181, nan, a third number and empty text all give nullopt.
    for (const auto& c : cases) EXPECT_EQ(parseCoordinate(c.text), c.read) << '"' << c.text << '"';
}

}  // namespace
