#pragma once
// What a map view asks of and tells its delegate, on the main thread. Every call has
// an empty default so a delegate implements only what it listens to.

#include <memory>

#include "kit/location/Location.h"
#include "kit/location/LocationError.h"

namespace kit {

class Annotation;
class AnnotationView;
class Control;
class MapView;
class Overlay;
class OverlayView;

class MapViewDelegate {
public:
    virtual ~MapViewDelegate() = default;

    // The view for an annotation coming into view; none gives the map's own pin.
    virtual std::shared_ptr<AnnotationView> viewForAnnotation(MapView& mapView,
                                                              const std::shared_ptr<Annotation>& annotation) {
        return nullptr;
    }
    // The view that draws an overlay; an overlay without one is not drawn.
    virtual std::shared_ptr<OverlayView> viewForOverlay(MapView& mapView, const std::shared_ptr<Overlay>& overlay) {
        return nullptr;
    }

    virtual void didSelectAnnotationView(MapView& mapView, const std::shared_ptr<AnnotationView>& view) {}
    virtual void didDeselectAnnotationView(MapView& mapView, const std::shared_ptr<AnnotationView>& view) {}
    // A control among the accessories of the standard callout was tapped.
    virtual void calloutAccessoryControlTapped(MapView& mapView, const std::shared_ptr<AnnotationView>& view,
                                               Control& control) {}

    // Around every change of the region: a call, a drag or a pinch. An animated change
    // is done when its animation has played out on the clock.
    virtual void regionWillChangeAnimated(MapView& mapView, bool animated) {}
    virtual void regionDidChangeAnimated(MapView& mapView, bool animated) {}

    // The user's position moved, while the map shows it; userLocation is in the map's
    // own coordinate system.
    virtual void didUpdateUserLocation(MapView& mapView, const Location& userLocation) {}
    virtual void didFailToLocateUser(MapView& mapView, const LocationError& error) {}
};

}  // namespace kit
