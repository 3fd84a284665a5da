/*
 * Checks the spherical Web Mercator projection in metres. Each case in a table maps a coordinate
 * to a map point. Round trips must return the same coordinate, and the local scale must match,
 * where a metre east is one map unit and a metre north is about 1/cos(latitude) units.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "kit/map/MapPoint.h"

using kit::Coordinate2D;
using kit::MapPoint;

namespace {
constexpr double kHalfWorld = 6378137.0 * std::numbers::pi;  // metres from the meridian to 180°
}

TEST(MapPoint, WebMercatorMetres) {
    struct Case {
        const char* name;
        Coordinate2D coordinate;
        MapPoint point;
    };
    // x is R times the longitude in radians, so 180° gives kHalfWorld and -90° gives
    // -kHalfWorld/2; latitudes beyond the limit clamp to the same edge as the limit itself.
    const Case cases[] = {
        {"origin", {0, 0}, {0, 0}},
        {"the antimeridian", {0, 180}, {kHalfWorld, 0}},
        {"west is negative", {0, -90}, {-kHalfWorld / 2, 0}},
        // At the projection's limit the map is square.
        {"the top edge", {85.0511287798066, 0}, {0, kHalfWorld}},
        {"beyond the limit", {89.9, 0}, {0, kHalfWorld}},
        {"south is negative", {-85.0511287798066, 0}, {0, -kHalfWorld}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapPoint p = kit::mapPointForCoordinate(c.coordinate);
        EXPECT_NEAR(p.x, c.point.x, 1e-6);
        // y gets a looser tolerance because the limit latitude is written to finite digits.
        EXPECT_NEAR(p.y, c.point.y, 1e-3);
    }
}

TEST(MapPoint, ConvertsBackToTheSameCoordinate) {
    for (Coordinate2D c : {Coordinate2D{22.5431, 114.0579}, Coordinate2D{39.9042, 116.4074}, Coordinate2D{-33.9, -70.6}}) {
        Coordinate2D back = kit::coordinateForMapPoint(kit::mapPointForCoordinate(c));
        EXPECT_NEAR(back.latitude, c.latitude, 1e-9);
        EXPECT_NEAR(back.longitude, c.longitude, 1e-9);
    }
    // A metre east at the city is about 1 / cos(latitude) map units.
    MapPoint a = kit::mapPointForCoordinate({22.5431, 114.0579});
    // 1/111319.49 degree is one metre of longitude at the equator (2π × 6378137 / 360), and x is
    // linear in longitude, so the step is exactly one map unit at any latitude.
    MapPoint b = kit::mapPointForCoordinate({22.5431, 114.0579 + 1 / 111319.49});
    EXPECT_NEAR(b.x - a.x, 1.0, 1e-6);
    // y grows by sec(latitude) per radian of latitude, so a 1/110574 degree step gives 111319.49 /
    // 110574 ≈ 1.0067 times 1/cos(22.5431°); the 0.01 tolerance absorbs that factor.
    MapPoint north = kit::mapPointForCoordinate({22.5431 + 1 / 110574.0, 114.0579});
    EXPECT_NEAR(north.y - a.y, 1 / std::cos(22.5431 * std::numbers::pi / 180), 0.01);
}
