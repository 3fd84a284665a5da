// The window's position sheet and the sources each front end sets up.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/frontend/DevicePosition.h"
#include "kit/frontend/Driver.h"
#include "kit/location/LocationSource.h"
#include "kit/location/LocationTracker.h"
#include "kit/ui/Application.h"
#include "support/LocationState.h"
#include "support/TestWorld.h"
#include "support/UiState.h"

using namespace kit;

namespace {

class DevicePositionTest : public testing_support::WorldTest<testing_support::UiState, testing_support::LocationState> {
protected:
    DevicePositionTest() { driver.launch(); }
    bool sheetShown() const { return !Application::shared().visibleAlerts().empty(); }

    Driver driver{[] { return make<ApplicationDelegate>(); }};
};

TEST_F(DevicePositionTest, TheSheetMovesTheDeviceToANamedPlaceOrToTypedCoordinates) {
    const auto places = namedPlaces();
    ASSERT_GE(places.size(), 2u) << "the settings name the city's places";

    showDevicePositionSheet();
    ASSERT_TRUE(driver.tap(places[1].name).ok);
    EXPECT_EQ(LocationSource::givenPosition(), places[1].position);
    EXPECT_FALSE(sheetShown());

    // Typed coordinates that are none bring the sheet back with the reason.
    showDevicePositionSheet();
    ASSERT_TRUE(driver.type("north"));
    ASSERT_TRUE(driver.tap("前往输入的坐标").ok);
    ASSERT_TRUE(sheetShown());
    EXPECT_NE(driver.screenText().find("“north”不是坐标"), std::string::npos);
    EXPECT_EQ(LocationSource::givenPosition(), places[1].position);
    ASSERT_TRUE(driver.type("22.55,114.07"));
    ASSERT_TRUE(driver.tap("前往输入的坐标").ok);
    EXPECT_EQ(LocationSource::givenPosition(), (Coordinate2D{22.55, 114.07}));

    showDevicePositionSheet();
    ASSERT_TRUE(driver.tap("取消").ok);
    EXPECT_EQ(LocationSource::givenPosition(), (Coordinate2D{22.55, 114.07}));
    EXPECT_FALSE(sheetShown());
}

TEST_F(DevicePositionTest, TheConsoleTakesOnlyTheGivenPositionAndTheWindowFallsBackToTheSetOne) {
    setUpLocationSources(std::nullopt, PositionFrontEnd::Console);
    EXPECT_FALSE(LocationSource::currentPosition()) << "the console's device is where its script puts it";

    setUpLocationSources(Coordinate2D{22.53, 114.04}, PositionFrontEnd::Console);
    ASSERT_TRUE(LocationSource::currentPosition());
    EXPECT_EQ(LocationSource::currentPosition()->coordinate(), (Coordinate2D{22.53, 114.04}));

    // The window, where no system bus listens: the settings' position, once the
    // desktop's service has said it cannot answer.
    LocationSource::resetForTests();
    const std::string nowhere = "unix:path=" + paths::join(paths::sandboxRoot(), "no-system-bus");
    setenv("DBUS_SYSTEM_BUS_ADDRESS", nowhere.c_str(), 1);
    setUpLocationSources(std::nullopt, PositionFrontEnd::Window);
    unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    auto tracker = make<LocationTracker>();
    tracker->startUpdatingLocation();
    ASSERT_TRUE(RunLoop::main().runUntil([] { return bool(LocationSource::currentPosition()); }));
    EXPECT_EQ(LocationSource::currentPosition()->coordinate(), (Coordinate2D{22.540431, 114.050941}))
        << "the shipped position, a station near the simulated city's centre";
}

}  // namespace
