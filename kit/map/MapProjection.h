#pragma once
// Where coordinates fall on a map view: the spherical Mercator projection of the XYZ
// tile scheme at a zoom level where the world is 256 * 2^zoom points across, centred
// in the view's bounds. Zoom 20 shows one pixel of the 2^28-pixel space of the map
// helpers per point. Tiles are drawn in the map service's coordinate system; a map in
// another system sees them shifted by the local difference between the two, so that
// its own coordinates land on the streets they name.

#include <vector>

#include "kit/foundation/Geometry.h"
#include "kit/location/Location.h"
#include "kit/map/CoordinateRegion.h"
#include "kit/map/TileKey.h"

namespace kit {

enum class MapCoordinateSystem {
    Gcj02,  // the system map framework's
    Bd09,   // the outside map kit's and the map service's, its tiles included
};

class MapProjection {
public:
    static constexpr double kTileSize = 256;  // points of a tile at a whole zoom level
    // What a map view shows: from a province to a house front.
    static constexpr double kMinimumZoom = 3;
    static constexpr double kMaximumZoom = 20;

    MapProjection() = default;
    MapProjection(Coordinate2D center, double zoom, const Rect& bounds,
                  MapCoordinateSystem system = MapCoordinateSystem::Bd09);
    // The same from the centre's place in the world (see unitPoint).
    static MapProjection atUnit(Point unitCenter, double zoom, const Rect& bounds, MapCoordinateSystem system);

    // A coordinate's place in the world: 0..1 from the antimeridian eastwards and from
    // the Mercator projection's northern edge (85.05 degrees) down; and back.
    static Point unitPoint(Coordinate2D coordinate);
    static Coordinate2D coordinateAtUnit(Point unit);
    // The zoom at which the whole region fits in a view of that size, within the
    // limits above (a region without extent gets the closest zoom).
    static double zoomToFit(const CoordinateRegion& region, Size size);

    Coordinate2D center() const { return coordinateAtUnit(unitCenter_); }
    Point unitCenter() const { return unitCenter_; }
    double zoom() const { return zoom_; }
    const Rect& bounds() const { return bounds_; }
    MapCoordinateSystem coordinateSystem() const { return system_; }
    double worldSize() const { return worldSize_; }
    double pointsPerMetre() const;  // at the centre

    // Between coordinates of the map's system and points in the bounds' space.
    Point pointFor(Coordinate2D coordinate) const { return pointForUnit(unitPoint(coordinate)); }
    Point pointForUnit(Point unit) const {
        return {bounds_.midX() + (unit.x - unitCenter_.x) * worldSize_,
                bounds_.midY() + (unit.y - unitCenter_.y) * worldSize_};
    }
    Coordinate2D coordinateAt(Point point) const;
    // What the bounds cover.
    CoordinateRegion region() const;

    // The whole zoom level of the tiles to show: the nearest, at most the deepest the
    // tile server has (deeper views enlarge its tiles).
    int tileZoom(int maximumTileZoom) const;
    // Where a tile lies in the bounds' space.
    Rect rectForTile(const TileKey& key) const;
    // The tiles of that zoom level that cover the rectangle (in the bounds' space).
    std::vector<TileKey> tilesIn(const Rect& rect, int tileZoom) const;

private:
    Point unitCenter_;
    double zoom_ = kMinimumZoom;
    Rect bounds_;
    MapCoordinateSystem system_ = MapCoordinateSystem::Bd09;
    double worldSize_ = 0;
    Point tileUnitCenter_;  // the centre's place in the tiles' system
};

}  // namespace kit
