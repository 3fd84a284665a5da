/*
 * Moves and sizes map views. Every region change passes through setVerificationRegion, which drops
 * regions with out-of-range or (0, 0) centres and spans over 180. fitCoordinates uses
 * regionFitting, which boxes the points in the projection's unit square and picks the zoom at
 * which that box fills the bounds inside the margins. setCenterCoordinate and setZoomLevel instead
 * derive a span from a zoom level through a Mercator pixel space whose conversions round to whole
 * pixels. The annotation helpers reload by removing and re-adding.
 */
#include "util/MapViewHelpers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kit/map/MapProjection.h"

namespace {

// Half the width of the pixel space, and the earth's radius in its pixels.
constexpr double mercatorOffset = 268435456;
constexpr double mercatorRadius = 85445659.44705395;
constexpr unsigned maximumZoomLevel = 28;

double radians(double degrees) { return degrees * std::numbers::pi / 180; }
double degrees(double radians) { return radians * 180 / std::numbers::pi; }

}  // namespace

void setVerificationRegion(kit::MapView& map, const kit::CoordinateRegion& region, bool animated) {
    const auto& [center, span] = region;
    if (std::fabs(center.latitude) > 90 || std::fabs(center.longitude) > 180) return;
    // A centre of exactly (0, 0) is treated as no position and ignored.
    if (center.latitude == 0 && center.longitude == 0) return;
    if (std::fabs(span.latitudeDelta) > 180 || std::fabs(span.longitudeDelta) > 180) return;
    map.setRegion(region, animated);
}

std::optional<kit::CoordinateRegion> regionFitting(const kit::MapView& map,
                                                   const std::vector<kit::Coordinate2D>& coordinates,
                                                   const kit::EdgeInsets& margin) {
    using kit::MapProjection;
    // The box of the points in the world's unit square, where the map's points scale
    // evenly at any zoom.
    double west = 1, east = 0, north = 1, south = 0;
    bool any = false;
    // The box starts inverted, with west 1 and east 0, so the first kept point sets every side;
    // non-finite, out-of-range and (0, 0) points are skipped.
    for (const kit::Coordinate2D& c : coordinates) {
        if (!std::isfinite(c.latitude) || !std::isfinite(c.longitude)) continue;
        if (std::fabs(c.latitude) > 90 || std::fabs(c.longitude) > 180) continue;
        if (c.latitude == 0 && c.longitude == 0) continue;
        const kit::Point unit = MapProjection::unitPoint(c);
        west = std::min(west, unit.x);
        east = std::max(east, unit.x);
        north = std::min(north, unit.y);
        south = std::max(south, unit.y);
        any = true;
    }
    if (!any) return std::nullopt;

    const kit::Rect bounds = map.bounds();
    kit::EdgeInsets room = margin;
    kit::Rect inner = room.inset(bounds);
    // Margins that leave no room are dropped, and the whole bounds are used instead.
    if (inner.width() <= 0 || inner.height() <= 0) {
        room = {};
        inner = bounds;
    }
    const kit::Point middle{(west + east) / 2, (north + south) / 2};
    // Without a size, the span comes from the box itself: a unit width of 1/360 is one degree of
    // longitude, and north's latitude minus south's is positive because unit y grows southwards.
    if (inner.width() <= 0 || inner.height() <= 0)  // a map not laid out yet: the box itself
        return kit::CoordinateRegion{MapProjection::coordinateAtUnit(middle),
                                     {MapProjection::coordinateAtUnit({middle.x, north}).latitude -
                                          MapProjection::coordinateAtUnit({middle.x, south}).latitude,
                                      (east - west) * 360}};

    double zoom = MapProjection::kMaximumZoom;
    // This is the zoom at which the box's width at zoom 0 fills the inner width: 128 points in a
    // 512-point inner width give log2(4) = 2. When all points share one x or y, that axis leaves
    // the zoom at the maximum.
    if (east > west) zoom = std::min(zoom, std::log2(inner.width() / ((east - west) * MapProjection::kTileSize)));
    if (south > north) zoom = std::min(zoom, std::log2(inner.height() / ((south - north) * MapProjection::kTileSize)));
    zoom = std::clamp(zoom, MapProjection::kMinimumZoom, MapProjection::kMaximumZoom);
    // The box's middle goes to the middle of the inner rectangle, which lies off the
    // bounds' middle where the margins differ.
    const double world = MapProjection::kTileSize * std::exp2(zoom);
    // A left margin of 40 with no right margin moves the centre 20 points west, so the box's
    // middle shows 20 points right of the bounds' middle, in the middle of the inner rectangle.
    const kit::Point center{middle.x - (room.left - room.right) / 2 / world,
                            middle.y - (room.top - room.bottom) / 2 / world};
    // The region the whole bounds show there, which the map fits back to that zoom.
    return MapProjection::atUnit(center, zoom, bounds, map.coordinateSystem()).region();
}

void fitCoordinates(kit::MapView& map, const std::vector<kit::Coordinate2D>& coordinates, bool animated,
                    const kit::EdgeInsets& margin) {
    if (auto region = regionFitting(map, coordinates, margin)) setVerificationRegion(map, *region, animated);
}

double longitudeToPixelSpaceX(double longitude) {
    // Longitude 0 maps to mercatorOffset, and x grows eastwards.
    return std::round(mercatorOffset + mercatorRadius * radians(longitude));
}

double latitudeToPixelSpaceY(double latitude) {
    const double s = std::sin(radians(latitude));
    // Half of log((1 + s) / (1 - s)) is the inverse hyperbolic tangent of sin(latitude), the
    // Mercator y; latitude 0 maps to mercatorOffset, and northern latitudes get smaller y.
    return std::round(mercatorOffset - mercatorRadius * std::log((1 + s) / (1 - s)) / 2);
}

// Inputs are rounded to whole pixels first, as the forward conversions round their outputs.
double pixelSpaceXToLongitude(double pixelX) { return degrees((std::round(pixelX) - mercatorOffset) / mercatorRadius); }

double pixelSpaceYToLatitude(double pixelY) {
    return degrees(std::numbers::pi / 2 - 2 * std::atan(std::exp((std::round(pixelY) - mercatorOffset) / mercatorRadius)));
}

kit::CoordinateSpan coordinateSpanWithMapView(const kit::MapView& map, kit::Coordinate2D center, unsigned zoomLevel) {
    // At zoom 20 one map point is one pixel of this space, and each level below doubles that, so
    // at zoom 18 one point covers 4 pixels.
    const double zoomScale = std::pow(2.0, 20.0 - zoomLevel);
    const double scaledWidth = map.bounds().width() * zoomScale;
    const double scaledHeight = map.bounds().height() * zoomScale;
    const double left = longitudeToPixelSpaceX(center.longitude) - scaledWidth / 2;
    const double top = latitudeToPixelSpaceY(center.latitude) - scaledHeight / 2;
    const double longitudeDelta = pixelSpaceXToLongitude(left + scaledWidth) - pixelSpaceXToLongitude(left);
    // Pixel y grows southwards, latitude northwards.
    const double latitudeDelta = pixelSpaceYToLatitude(top) - pixelSpaceYToLatitude(top + scaledHeight);
    return {latitudeDelta, longitudeDelta};
}

void setCenterCoordinate(kit::MapView& map, kit::Coordinate2D center, unsigned zoomLevel, bool animated) {
    // Zoom levels above 28 are treated as 28.
    const auto span = coordinateSpanWithMapView(map, center, std::min(zoomLevel, maximumZoomLevel));
    setVerificationRegion(map, {center, span}, animated);
}

void setZoomLevel(kit::MapView& map, unsigned zoomLevel, bool animated) {
    // Keeps the map's current centre and changes only the span.
    setCenterCoordinate(map, map.centerCoordinate(), zoomLevel, animated);
}

void removeAllAnnotations(kit::MapView& map) { map.removeAnnotations(map.annotations()); }

void reloadData(kit::MapView& map) {
    auto annotations = map.annotations();
    // Removing and re-adding the same annotations makes the map rebuild their views.
    map.removeAnnotations(annotations);
    map.addAnnotations(annotations);
}

void reloadAnnotationViewWithAnnotation(kit::MapView& map, const std::shared_ptr<kit::Annotation>& annotation) {
    map.removeAnnotation(annotation);
    map.addAnnotation(annotation);
}
