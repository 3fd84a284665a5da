/*
 * Places coordinates in a view through a unit square of the world, scaled by 256·2^zoom and
 * centred on the middle of the bounds. Construction clamps the zoom and derives the world size
 * from it. It also works out the centre a second time in the tiles' BD-09 system, so a GCJ-02 map
 * draws its tiles shifted by the conversion at its centre, while annotations use the map's own
 * unit space. Static helpers convert to and from the unit square and fit a region to a size.
 * Instance methods convert points, regions and tile rectangles in the bounds' space.
 */
#include "kit/map/MapProjection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kit/location/CoordinateConversion.h"

namespace kit {

namespace {

constexpr double pi = std::numbers::pi;
// Where the square Mercator world ends north and south.
constexpr double kMercatorLatitudeLimit = 85.05112877980659;
constexpr double kEarthCircumference = 40075016.686;  // metres at the equator

}  // namespace

MapProjection::MapProjection(Coordinate2D center, double zoom, const Rect& bounds, MapCoordinateSystem system)
    : MapProjection(atUnit(unitPoint(center), zoom, bounds, system)) {}

// Every constructor ends here, and the world size follows the clamped zoom: a zoom of 25 draws at
// 20, with a world 256·2^20 points across.
MapProjection MapProjection::atUnit(Point unitCenter, double zoom, const Rect& bounds, MapCoordinateSystem system) {
    MapProjection p;
    p.unitCenter_ = unitCenter;
    p.zoom_ = std::clamp(zoom, kMinimumZoom, kMaximumZoom);
    p.bounds_ = bounds;
    p.system_ = system;
    p.worldSize_ = kTileSize * std::exp2(p.zoom_);
    // For a Bd09 map both centres coincide. Otherwise the centre goes through GCJ-02 to BD-09
    // once, and that single offset is applied to every tile rectangle and tile lookup.
    p.tileUnitCenter_ = system == MapCoordinateSystem::Bd09 ? unitCenter
                                                            : unitPoint(gcj02ToBd09(coordinateAtUnit(unitCenter)));
    return p;
}

Point MapProjection::unitPoint(Coordinate2D c) {
    const double latitude = std::clamp(c.latitude, -kMercatorLatitudeLimit, kMercatorLatitudeLimit) * pi / 180;
    // x grows eastwards from 0 at longitude -180, and y grows southwards from 0 at the northern
    // limit; latitude 0, longitude 0 gives (0.5, 0.5).
    return {(c.longitude + 180) / 360, (1 - std::asinh(std::tan(latitude)) / pi) / 2};
}

Coordinate2D MapProjection::coordinateAtUnit(Point unit) {
    // Does not clamp, so a unit y outside 0..1 gives latitudes past the Mercator limit and a unit
    // x outside 0..1 gives longitudes past ±180.
    return {std::atan(std::sinh(pi * (1 - 2 * unit.y))) * 180 / pi, unit.x * 360 - 180};
}

double MapProjection::zoomToFit(const CoordinateRegion& region, Size size) {
    if (size.width <= 0 || size.height <= 0) return kMinimumZoom;
    const Coordinate2D c = region.center;
    const double halfLatitude = std::fabs(region.span.latitudeDelta) / 2;
    const double unitWidth = std::fabs(region.span.longitudeDelta) / 360;
    // Measured through the Mercator stretch at the region's centre, so the same latitude span
    // needs more unit height nearer the poles. The south edge comes first because y grows
    // southwards.
    const double unitHeight = unitPoint({c.latitude - halfLatitude, c.longitude}).y -
                              unitPoint({c.latitude + halfLatitude, c.longitude}).y;
    double zoom = kMaximumZoom;
    // A region 1 degree wide in a 320-point view gives log2(320 / (1/360 · 256)) = log2(450),
    // about 8.8.
    if (unitWidth > 0) zoom = std::min(zoom, std::log2(size.width / (unitWidth * kTileSize)));
    if (unitHeight > 0) zoom = std::min(zoom, std::log2(size.height / (unitHeight * kTileSize)));
    // A zero span on both axes leaves the maximum zoom. A non-finite zoom, such as the -infinity
    // an infinite span produces, falls to the minimum instead of being clamped.
    return std::isfinite(zoom) ? std::clamp(zoom, kMinimumZoom, kMaximumZoom) : kMinimumZoom;
}

double MapProjection::pointsPerMetre() const {
    // Mercator stretches a metre by 1/cos(latitude), so at 60 degrees a metre covers twice as many
    // points as at the equator.
    return worldSize_ / (kEarthCircumference * std::cos(center().latitude * pi / 180));
}

Coordinate2D MapProjection::coordinateAt(Point p) const {
    // The inverse of pointForUnit: the offset from the middle of the bounds, in world units, is
    // added to the centre.
    return coordinateAtUnit({unitCenter_.x + (p.x - bounds_.midX()) / worldSize_,
                             unitCenter_.y + (p.y - bounds_.midY()) / worldSize_});
}

CoordinateRegion MapProjection::region() const {
    // The latitude span is measured along the centre's meridian, where Mercator is not linear; the
    // longitude span is linear in width.
    const double halfHeight = bounds_.height() / 2 / worldSize_;
    const double north = coordinateAtUnit({unitCenter_.x, unitCenter_.y - halfHeight}).latitude;
    const double south = coordinateAtUnit({unitCenter_.x, unitCenter_.y + halfHeight}).latitude;
    return {center(), {north - south, bounds_.width() / worldSize_ * 360}};
}

int MapProjection::tileZoom(int maximumTileZoom) const {
    // Rounds to the nearest level, so zoom 14.5 uses level 15 tiles drawn at 2^-0.5, about 0.71 of
    // their size.
    return std::min(int(std::lround(zoom_)), maximumTileZoom);
}

Rect MapProjection::rectForTile(const TileKey& key) const {
    const double tiles = std::exp2(key.zoom);
    // At level z a tile is worldSize/2^z across; that is 256 points only when the zoom is whole
    // and equal to z.
    const double size = worldSize_ / tiles;
    return {bounds_.midX() + (key.x / tiles - tileUnitCenter_.x) * worldSize_,
            bounds_.midY() + (key.y / tiles - tileUnitCenter_.y) * worldSize_, size, size};
}

std::vector<TileKey> MapProjection::tilesIn(const Rect& rect, int tileZoom) const {
    std::vector<TileKey> keys;
    if (rect.isEmpty() || worldSize_ <= 0 || tileZoom < 0) return keys;
    const double tiles = std::exp2(tileZoom);
    auto index = [&](double point, double middle, double unitCenter) {
        const double unit = unitCenter + (point - middle) / worldSize_;
        // The index is clamped to 0..2^z-1, so any part of the view beyond the world's edge maps
        // to the edge tiles.
        return int(std::clamp(std::floor(unit * tiles), 0.0, tiles - 1));
    };
    // A tile only touching the far edge is not in view.
    const double inside = 1e-9 * worldSize_;
    const int x0 = index(rect.minX(), bounds_.midX(), tileUnitCenter_.x);
    // Pulled inside by a billionth of the world, so a rectangle whose right edge lies exactly on a
    // tile boundary does not pull in the next column.
    const int x1 = index(rect.maxX() - inside, bounds_.midX(), tileUnitCenter_.x);
    const int y0 = index(rect.minY(), bounds_.midY(), tileUnitCenter_.y);
    const int y1 = index(rect.maxY() - inside, bounds_.midY(), tileUnitCenter_.y);
    // Listed row by row, the northern row first.
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) keys.push_back({tileZoom, x, y});
    return keys;
}

}  // namespace kit
