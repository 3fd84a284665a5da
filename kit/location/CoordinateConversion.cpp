/*
 * Moves a WGS-84 position into GCJ-02 and converts between GCJ-02 and BD-09. wgs84ToGcj02 leaves
 * any position outside the insideChina box unchanged. Otherwise it adds an offset built from two
 * polynomial-and-sine series of the position relative to 105°E, 35°N, turned into degrees by the
 * ellipsoid's radii of curvature at that latitude. The BD-09 pair work in polar form about 0°, 0°:
 * one nudges the radius and angle and then adds a fixed shift, and the other removes the shift
 * first and nudges the other way.
 */
#include "kit/location/CoordinateConversion.h"

#include <cmath>
#include <numbers>

namespace kit {

namespace {

constexpr double pi = std::numbers::pi;

double shiftLatitude(double x, double y) {
    double r = -100.0 + 2.0 * x + 3.0 * y + 0.2 * y * y + 0.1 * x * y + 0.2 * std::sqrt(std::fabs(x));
    r += (20.0 * std::sin(6.0 * x * pi) + 20.0 * std::sin(2.0 * x * pi)) * 2.0 / 3.0;
    r += (20.0 * std::sin(y * pi) + 40.0 * std::sin(y / 3.0 * pi)) * 2.0 / 3.0;
    r += (160.0 * std::sin(y / 12.0 * pi) + 320.0 * std::sin(y * pi / 30.0)) * 2.0 / 3.0;
    return r;
}

double shiftLongitude(double x, double y) {
    double r = 300.0 + x + 2.0 * y + 0.1 * x * x + 0.1 * x * y + 0.1 * std::sqrt(std::fabs(x));
    r += (20.0 * std::sin(6.0 * x * pi) + 20.0 * std::sin(2.0 * x * pi)) * 2.0 / 3.0;
    r += (20.0 * std::sin(x * pi) + 40.0 * std::sin(x / 3.0 * pi)) * 2.0 / 3.0;
    r += (150.0 * std::sin(x / 12.0 * pi) + 300.0 * std::sin(x / 30.0 * pi)) * 2.0 / 3.0;
    return r;
}

}  // namespace

bool insideChina(Coordinate2D c) {
    return c.longitude >= 72.004 && c.longitude <= 137.8347 && c.latitude >= 0.8293 && c.latitude <= 55.8271;
}

Coordinate2D wgs84ToGcj02(Coordinate2D c) {
    if (!insideChina(c)) return c;
    // Krasovsky 1940 ellipsoid, on which GCJ-02 is defined.
    constexpr double a = 6378245.0;
    constexpr double ee = 0.00669342162296594323;
    // The series take offsets from 105°E, 35°N, not raw degrees; for example 116.4°E, 39.9°N gives
    // x = 11.4 and y = 4.9.
    const double x = c.longitude - 105.0;
    const double y = c.latitude - 35.0;
    const double radLat = c.latitude / 180.0 * pi;
    // 1 − e²·sin²φ, the term both radii of curvature below are built from.
    const double magic = 1 - ee * std::sin(radLat) * std::sin(radLat);
    const double sqrtMagic = std::sqrt(magic);
    // Dividing by the meridional radius a(1−e²)/magic^1.5 and multiplying by 180/π turns the
    // latitude series from metres into degrees.
    const double dLat = shiftLatitude(x, y) * 180.0 / ((a * (1 - ee)) / (magic * sqrtMagic) * pi);
    // The same for longitude, with the radius of the parallel a/√magic·cos φ; cos φ only reaches 0
    // at the poles, which the insideChina box excludes.
    const double dLon = shiftLongitude(x, y) * 180.0 / (a / sqrtMagic * std::cos(radLat) * pi);
    return {c.latitude + dLat, c.longitude + dLon};
}

Coordinate2D gcj02ToBd09(Coordinate2D c) {
    constexpr double xPi = pi * 3000.0 / 180.0;
    const double x = c.longitude;
    const double y = c.latitude;
    // The radius and angle of the position are nudged by small terms that vary with the other
    // coordinate.
    const double z = std::sqrt(x * x + y * y) + 0.00002 * std::sin(y * xPi);
    const double theta = std::atan2(y, x) + 0.000003 * std::cos(x * xPi);
    // Theta is measured from the longitude axis, so sin gives latitude and cos gives longitude;
    // the fixed shift is added last.
    return {z * std::sin(theta) + 0.006, z * std::cos(theta) + 0.0065};
}

Coordinate2D bd09ToGcj02(Coordinate2D c) {
    constexpr double xPi = pi * 3000.0 / 180.0;
    // The fixed shift comes off before the polar form, the reverse order of gcj02ToBd09; the
    // nudges then use shifted values, so a round trip is close but not exact.
    const double x = c.longitude - 0.0065;
    const double y = c.latitude - 0.006;
    const double z = std::sqrt(x * x + y * y) - 0.00002 * std::sin(y * xPi);
    const double theta = std::atan2(y, x) - 0.000003 * std::cos(x * xPi);
    return {z * std::sin(theta), z * std::cos(theta)};
}

}  // namespace kit
