#pragma once
// What a map view tells its delegate, on the main thread. Every call has an empty
// default so a delegate implements only what it listens to.

#include "kit/location/Location.h"
#include "kit/location/LocationError.h"

namespace kit {

class MapView;

class MapViewDelegate {
public:
    virtual ~MapViewDelegate() = default;
    // The user's position moved; userLocation is in the system map framework's
    // coordinates (GCJ-02).
    virtual void didUpdateUserLocation(MapView& mapView, const Location& userLocation) {}
    virtual void didFailToLocateUser(MapView& mapView, const LocationError& error) {}
};

}  // namespace kit
