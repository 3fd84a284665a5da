#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/foundation/RunLoop.h"
#include "kit/location/CoordinateConversion.h"
#include "kit/location/LocationSource.h"
#include "kit/location/LocationTracker.h"
#include "support/LocationState.h"
#include "support/TestWorld.h"

using namespace kit;

namespace {

// What a delegate heard, in order: "fix LAT,LNG@TIME" or "error CODE".
struct Recorder : LocationTrackerDelegate {
    std::vector<std::string> heard;
    void didUpdateLocations(LocationTracker&, const std::vector<Location>& locations) override {
        for (const auto& l : locations) note(l);
    }
    void didFailWithError(LocationTracker&, const LocationError& e) override { note(e); }

    void note(const Location& l) {
        heard.push_back("fix " + Value(l.coordinate().latitude).description() + "," +
                        Value(l.coordinate().longitude).description() + "@" + std::to_string(int64_t(l.timestamp())));
    }
    void note(const LocationError& e) { heard.push_back("error " + std::to_string(e.code)); }
    std::vector<std::string> take() { return std::exchange(heard, {}); }
};

class LocationSourceTest : public testing_support::WorldTest<testing_support::LocationState> {
protected:
    std::shared_ptr<LocationTracker> runningTracker() {
        auto tracker = make<LocationTracker>();
        tracker->setDelegate(recorder);
        tracker->startUpdatingLocation();
        return tracker;
    }
    static void turn() { RunLoop::main().runFor(0); }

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

    tracker->stopUpdatingLocation();
    LocationSource::deliverFix(Location(22.55, 114.07));
    turn();
    EXPECT_TRUE(recorder->heard.empty());
}

TEST_F(LocationSourceTest, AStopBeforeTheTurnDropsWhatWasOnItsWay) {
    auto tracker = runningTracker();
    LocationSource::deliverFix(Location(22.54, 114.06));
    LocationSource::deliverFailure({LocationError::LocationUnknown, ""});
    tracker->stopUpdatingLocation();
    turn();
    EXPECT_TRUE(recorder->heard.empty());
}

TEST_F(LocationSourceTest, AStartHandsOverTheLastFixHoweverOld) {
    LocationSource::deliverFix(Location(22.54, 114.06));
    clock->advance(60);
    auto tracker = runningTracker();
    turn();
    EXPECT_EQ(recorder->take(), std::vector<std::string>{"fix 22.54,114.06@1400000000"});
    EXPECT_EQ(tracker->updateStarts(), 1);
}

TEST_F(LocationSourceTest, ServicesOffDenyStartsAndRunningTrackers) {
    auto running = runningTracker();
    LocationSource::setServicesEnabled(false);
    turn();
    EXPECT_EQ(recorder->take(), std::vector<std::string>{"error 1"});
    EXPECT_FALSE(LocationTracker::locationServicesEnabled());

    // A fix while off is kept but reaches nobody.
    LocationSource::deliverFix(Location(22.54, 114.06));
    auto late = runningTracker();
    turn();
    EXPECT_EQ(recorder->take(), std::vector<std::string>{"error 1"});

    LocationSource::setServicesEnabled(true);
    LocationSource::deliverFix(Location(22.55, 114.07));
    turn();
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
    std::weak_ptr<LocationTracker> other = runningTracker();
    EXPECT_TRUE(other.expired());
    std::weak_ptr<Recorder> delegate = recorder;
    recorder.reset();
    EXPECT_TRUE(delegate.expired());
    LocationSource::deliverFix(Location(22.54, 114.06));
    turn();
    EXPECT_TRUE(tracker->isUpdating());
}

TEST_F(LocationSourceTest, OutsideChinaTheSystemMapUsesTheDeviceCoordinates) {
    EXPECT_EQ(wgs84ToGcj02({48.85, 2.35}), (Coordinate2D{48.85, 2.35}));
    const Coordinate2D bd = gcj02ToBd09({39.915, 116.404});
    EXPECT_NEAR(bd.latitude, 39.92133699351022, 1e-12);
    EXPECT_NEAR(bd.longitude, 116.41036949371029, 1e-12);
    // And back, within a few centimetres (1e-6 degrees is about 0.1 m).
    for (const Coordinate2D gcj : {Coordinate2D{39.915, 116.404}, Coordinate2D{22.5256, 113.8979}}) {
        const Coordinate2D back = bd09ToGcj02(gcj02ToBd09(gcj));
        EXPECT_NEAR(back.latitude, gcj.latitude, 1e-6);
        EXPECT_NEAR(back.longitude, gcj.longitude, 1e-6);
    }
}

}  // namespace
