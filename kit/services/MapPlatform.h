#pragma once
// Stand-in for the map platform's manager: started once with the application's key (from
// a background queue) and the owner of the map service's coordinate system, BD-09.

#include <memory>
#include <string_view>

#include "kit/location/Location.h"
#include "kit/services/MapGeneralDelegate.h"

namespace kit::services {

class MapPlatform {
public:
    // Thread-safe. False for an empty key. The delegate hears the permission state on
    // the main queue afterwards: 0 when started, kPermissionKeyError otherwise.
    static bool start(std::string_view key, const std::weak_ptr<MapGeneralDelegate>& delegate);
    static bool isStarted();
    // A WGS-84 position of the device in the map service's system (WGS-84 to GCJ-02 to
    // BD-09 by the published formulas). Positions outside China get no GCJ-02 shift.
    static Coordinate2D convertWgs84ToMap(Coordinate2D wgs84);

    static constexpr int kPermissionKeyError = -300;
    static void resetForTests();
};

}  // namespace kit::services
