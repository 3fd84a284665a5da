#pragma once
// A guarded region setter for maps, and zoom levels in the Mercator pixel space of the
// map tiles (zoom 20 shows one pixel of that space per point).

#include <memory>

#include "kit/map/Annotation.h"
#include "kit/map/MapView.h"

// Sets the region unless its centre or span is impossible (|latitude| > 90,
// |longitude| > 180, either delta beyond 180) or its centre is exactly (0, 0), which is
// what an unset position looks like.
void setVerificationRegion(kit::MapView& map, const kit::CoordinateRegion& region, bool animated);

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
