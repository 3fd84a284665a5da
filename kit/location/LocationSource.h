#pragma once
// The device's location service, one per process: whether services are on, where the
// device is and how long a start waits for it. Running location trackers hear every
// change at the next turn of the main run loop. Main thread only.
//
// The position comes from the first of these sources that has one:
//   1. a position given for this run (the command line's --location, the window's
//      position sheet, the console's `location LAT LNG`): the device is there;
//   2. the desktop's location service (GeoClue 2), when one is set and answers;
//   3. the fallback position (a setting), when the desktop's service is absent,
//      refuses, or has not answered within kDesktopPatience.
// While a tracker runs, the device reports the sources' position to it at its start
// and then every kReportInterval, as a phone's locator keeps reporting. When no source
// has a position, a start is handed the last fix the device kept (however old), and
// a tracker that has heard no current fix (one at most kCurrentFixAge old) and no
// failure for kAnswerTimeout hears LocationUnknown, again after each further
// kAnswerTimeout, so nothing waits for a position without end.

#include <cstdint>
#include <memory>
#include <optional>

#include "kit/foundation/Clock.h"
#include "kit/location/DesktopLocationService.h"
#include "kit/location/Location.h"
#include "kit/location/LocationError.h"

namespace kit {

class LocationTracker;

class LocationSource {
public:
    static constexpr TimeInterval kReportInterval = 1;
    static constexpr TimeInterval kAnswerTimeout = 12;
    static constexpr TimeInterval kDesktopPatience = 3;
    static constexpr TimeInterval kCurrentFixAge = 10;

    static bool servicesEnabled();
    // Turning services off fails the running trackers with Denied.
    static void setServicesEnabled(bool enabled);

    static std::optional<Location> lastFix();
    // One fix from the device: becomes the last fix, and reaches the running trackers
    // while services are on.
    static void deliverFix(const Location& fix);
    static void deliverFailure(const LocationError& error);

    // The device is there from now on (source 1): running trackers hear it at once.
    static void moveDevice(Coordinate2D position);
    static std::optional<Coordinate2D> givenPosition();
    // Source 3; nullopt: none.
    static void setFallbackPosition(std::optional<Coordinate2D> position);
    // Source 2, asked at the first start that needs it and kept running until
    // shutdown(); nullptr: none.
    static void setDesktopService(std::shared_ptr<DesktopLocationService> service);
    // Where the sources place the device now, as a fix taken now; nullopt when none has
    // a position.
    static std::optional<Location> currentPosition();

    // Stops the desktop's service, as the end of the process does.
    static void shutdown();
    // Services on, no fix, no sources, no trackers.
    static void resetForTests();

private:
    friend class LocationTracker;
    static void didStart(const std::shared_ptr<LocationTracker>& tracker);
    static void keepReporting();
    static void report(uint64_t generation);
};

}  // namespace kit
