#include "util/MapViewHelpers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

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
    if (center.latitude == 0 && center.longitude == 0) return;
    if (std::fabs(span.latitudeDelta) > 180 || std::fabs(span.longitudeDelta) > 180) return;
    map.setRegion(region, animated);
}

double longitudeToPixelSpaceX(double longitude) {
    return std::round(mercatorOffset + mercatorRadius * radians(longitude));
}

double latitudeToPixelSpaceY(double latitude) {
    const double s = std::sin(radians(latitude));
    return std::round(mercatorOffset - mercatorRadius * std::log((1 + s) / (1 - s)) / 2);
}

double pixelSpaceXToLongitude(double pixelX) { return degrees((std::round(pixelX) - mercatorOffset) / mercatorRadius); }

double pixelSpaceYToLatitude(double pixelY) {
    return degrees(std::numbers::pi / 2 - 2 * std::atan(std::exp((std::round(pixelY) - mercatorOffset) / mercatorRadius)));
}

kit::CoordinateSpan coordinateSpanWithMapView(const kit::MapView& map, kit::Coordinate2D center, unsigned zoomLevel) {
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
    const auto span = coordinateSpanWithMapView(map, center, std::min(zoomLevel, maximumZoomLevel));
    setVerificationRegion(map, {center, span}, animated);
}

void setZoomLevel(kit::MapView& map, unsigned zoomLevel, bool animated) {
    setCenterCoordinate(map, map.centerCoordinate(), zoomLevel, animated);
}

void removeAllAnnotations(kit::MapView& map) { map.removeAnnotations(map.annotations()); }

void reloadData(kit::MapView& map) {
    auto annotations = map.annotations();
    map.removeAnnotations(annotations);
    map.addAnnotations(annotations);
}

void reloadAnnotationViewWithAnnotation(kit::MapView& map, const std::shared_ptr<kit::Annotation>& annotation) {
    map.removeAnnotation(annotation);
    map.addAnnotation(annotation);
}
