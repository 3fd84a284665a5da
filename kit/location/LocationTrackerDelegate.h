#pragma once
// What a location tracker tells its delegate, on the main thread.

#include <vector>

#include "kit/location/Location.h"
#include "kit/location/LocationError.h"

namespace kit {

class LocationTracker;

class LocationTrackerDelegate {
public:
    virtual ~LocationTrackerDelegate() = default;
    // Oldest first; the last one is the most recent.
    virtual void didUpdateLocations(LocationTracker& tracker, const std::vector<Location>& locations) {}
    virtual void didFailWithError(LocationTracker& tracker, const LocationError& error) {}
};

}  // namespace kit
