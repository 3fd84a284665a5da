#pragma once
// The simulated device's location service, one per process: whether services are on,
// the last fix, and failures. Tests, the driver and the console set it; running
// location trackers hear every change at the next turn of the main run loop.
// Main thread only.

#include <memory>
#include <optional>

#include "kit/location/Location.h"
#include "kit/location/LocationError.h"

namespace kit {

class LocationTracker;

class LocationSource {
public:
    static bool servicesEnabled();
    // Turning services off fails the running trackers with Denied.
    static void setServicesEnabled(bool enabled);

    static std::optional<Location> lastFix();
    // Becomes the last fix, and reaches the running trackers while services are on.
    static void deliverFix(const Location& fix);
    static void deliverFailure(const LocationError& error);

    // Services on, no fix, no trackers.
    static void resetForTests();

private:
    friend class LocationTracker;
    static void didStart(const std::shared_ptr<LocationTracker>& tracker);
};

}  // namespace kit
