#pragma once
// A guarded region setter for maps, the region that frames what a map shows, and zoom
// levels in the Mercator pixel space of the map tiles (zoom 20 shows one pixel of that
// space per point).

#include <memory>
#include <optional>
#include <vector>

#include "kit/map/Annotation.h"
#include "kit/map/MapView.h"

// Sets the region unless its centre or span is impossible (|latitude| > 90,
// |longitude| > 180, either delta beyond 180) or its centre is exactly (0, 0), which is
// what an unset position looks like.
void setVerificationRegion(kit::MapView& map, const kit::CoordinateRegion& region, bool animated);

// Room a framed region keeps free at the map's edges for the markers standing on the
// framed points: the start and end flags (35 points tall) stand on their foot above
// their place, pins and bus markers reach at most 25 points from theirs, and none
// should touch the edge.
inline constexpr kit::EdgeInsets kMarkerMargin{48, 24, 24, 24};

// The region that shows every coordinate inside the map's bounds less the margin, as
// closely as the zoom limits allow. Coordinates off the globe, and (0, 0), which is
// what an unset position looks like, are left out: none when nothing is left.
std::optional<kit::CoordinateRegion> regionFitting(const kit::MapView& map,
                                                   const std::vector<kit::Coordinate2D>& coordinates,
                                                   const kit::EdgeInsets& margin = kMarkerMargin);
// Sets that region through setVerificationRegion; without one the map stays where it is.
void fitCoordinates(kit::MapView& map, const std::vector<kit::Coordinate2D>& coordinates, bool animated,
                    const kit::EdgeInsets& margin = kMarkerMargin);

double longitudeToPixelSpaceX(double longitude);
double latitudeToPixelSpaceY(double latitude);
double pixelSpaceXToLongitude(double pixelX);
double pixelSpaceYToLatitude(double pixelY);
// The span the map's bounds cover around the centre at a zoom level.
kit::CoordinateSpan coordinateSpanWithMapView(const kit::MapView& map, kit::Coordinate2D center,
                                              unsigned zoomLevel);
// Zoom levels above 28 are taken as 28. Both go through setVerificationRegion.
void setCenterCoordinate(kit::MapView& map, kit::Coordinate2D center, unsigned zoomLevel, bool animated);
void setZoomLevel(kit::MapView& map, unsigned zoomLevel, bool animated);

void removeAllAnnotations(kit::MapView& map);
// Removes and re-adds every annotation (or one), so that their views are made afresh.
void reloadData(kit::MapView& map);
void reloadAnnotationViewWithAnnotation(kit::MapView& map, const std::shared_ptr<kit::Annotation>& annotation);
