/*
 * Checks Location in two ways. It measures great-circle distances in metres between fixes, and it
 * checks that a fix built from a bare latitude and longitude takes the world clock's current time
 * and marks its motion fields as unknown with -1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "kit/location/Location.h"
#include "support/TestWorld.h"

using kit::Location;

TEST(Location, DistanceIsGreatCircleMetres) {
    const Location a(kit::Coordinate2D{22.54, 114.06}, 0, 10, 10, 0, 0, 0);
    const Location north(kit::Coordinate2D{22.55, 114.06}, 0, 10, 10, 0, 0, 0);
    const Location east(kit::Coordinate2D{22.54, 114.07}, 0, 10, 10, 0, 0, 0);
    EXPECT_DOUBLE_EQ(a.distanceFromLocation(a), 0);
    EXPECT_NEAR(a.distanceFromLocation(north), 1113.2, 0.1);  // 0.01 degree of a 6378137 m circle
    // Going 0.01 degree east covers less ground away from the equator: the northward 1113.2 m
    // shrinks by cos(22.54°), to about 1028 m.
    EXPECT_NEAR(a.distanceFromLocation(east), 1113.2 * std::cos(22.54 * std::numbers::pi / 180), 0.5);
    EXPECT_DOUBLE_EQ(north.distanceFromLocation(a), a.distanceFromLocation(north));
    // Negating the latitude and moving the longitude by 180 degrees (114.06 - 180 = -65.94) gives
    // the antipode, half a great circle away: π × 6378137 ≈ 20037508 m.
    const Location antipode(kit::Coordinate2D{-22.54, -65.94}, 0, 0, 0, 0, 0, 0);
    EXPECT_NEAR(a.distanceFromLocation(antipode), std::numbers::pi * 6378137, 1);
}

TEST(Location, BarePositionIsTakenNowWithUnknownMotion) {
    // The test world fixes the clock, so the two-argument constructor below must stamp exactly
    // this time.
    testing_support::TestWorld<> world(1400000000);
    const Location fix(22.54, 114.06);
    EXPECT_EQ(fix.coordinate(), (kit::Coordinate2D{22.54, 114.06}));
    EXPECT_EQ(fix.timestamp(), 1400000000);
    EXPECT_EQ(fix.verticalAccuracy(), -1);
    EXPECT_EQ(fix.course(), -1);
    EXPECT_EQ(fix.speed(), -1);
}
