#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/foundation/RunLoop.h"
#include "kit/location/CoordinateConversion.h"
#include "kit/location/LocationSource.h"
#include "kit/map/MapView.h"
#include "support/LocationState.h"
#include "support/TestWorld.h"
#include "support/UiState.h"

using namespace kit;

namespace {

// What the map told its delegate, in order: "fix LAT,LNG" or "error CODE".
struct MapRecorder : MapViewDelegate {
    std::vector<std::string> heard;
    void didUpdateUserLocation(MapView&, const Location& l) override {
        heard.push_back("fix " + Value(l.coordinate().latitude).description() + "," +
                        Value(l.coordinate().longitude).description());
    }
    void didFailToLocateUser(MapView&, const LocationError& e) override {
        heard.push_back("error " + std::to_string(e.code));
    }
};

class MapViewTest : public testing_support::WorldTest<testing_support::UiState, testing_support::LocationState> {
protected:
    static void turn() { RunLoop::main().runFor(0); }

    std::shared_ptr<MapRecorder> recorder = std::make_shared<MapRecorder>();
};

TEST_F(MapViewTest, ShowsTheDevicePositionInTheSystemMapCoordinates) {
    auto map = make<MapView>();
    map->setDelegate(recorder);
    map->setShowsUserLocation(true);
    const Location fix(Coordinate2D{39.915, 116.404}, 50, 10, 12, 90, 3, world.clock().now() - 2);
    LocationSource::deliverFix(fix);
    turn();
    ASSERT_TRUE(map->userLocation());
    // The published reference value of this conversion.
    EXPECT_NEAR(map->userLocation()->coordinate().latitude, 39.91640428150164, 1e-12);
    EXPECT_NEAR(map->userLocation()->coordinate().longitude, 116.41024449916938, 1e-12);
    EXPECT_EQ(map->userLocation()->coordinate(), wgs84ToGcj02(fix.coordinate()));
    EXPECT_EQ(map->userLocation()->timestamp(), fix.timestamp());
    EXPECT_EQ(map->userLocation()->horizontalAccuracy(), 10);
    EXPECT_EQ(recorder->heard.size(), 1u);

    LocationSource::deliverFailure({LocationError::LocationUnknown, ""});
    turn();
    ASSERT_FALSE(recorder->heard.empty());
    EXPECT_EQ(recorder->heard.back(), "error 0");

    map->setShowsUserLocation(false);
    EXPECT_FALSE(map->userLocation());
    LocationSource::deliverFix(Location(22.54, 114.06));
    turn();
    EXPECT_EQ(recorder->heard.size(), 2u);
}

}  // namespace
