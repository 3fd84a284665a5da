/*
 * Keeps one process-wide started flag under a mutex. start records the call, accepts any non-empty
 * key, and reports the permission state later on the main queue. The conversion chains two datum
 * shifts.
 */
#include "kit/services/MapPlatform.h"

#include <mutex>
#include <string>

#include "kit/foundation/Dispatch.h"
#include "kit/location/CoordinateConversion.h"
#include "kit/services/CallLog.h"

namespace kit::services {

namespace {

struct MapPlatformState {
    std::mutex mutex;
    bool started = false;
};

MapPlatformState& mapPlatformState() {
    static MapPlatformState s;
    return s;
}

}  // namespace

bool MapPlatform::start(std::string_view key, const std::weak_ptr<MapGeneralDelegate>& delegate) {
    CallLog::record("MapPlatform.start", {key});
    const bool accepted = !key.empty();
    {
        std::lock_guard lock(mapPlatformState().mutex);
        // Once started, the platform stays started: a later empty key is refused, but it does not
        // clear the flag.
        mapPlatformState().started = mapPlatformState().started || accepted;
    }
    // The report is posted even for a refused key. If the delegate is released before the main
    // queue runs it, nothing is reported.
    dispatch::main([delegate, accepted] {
        if (auto target = delegate.lock()) target->onGetPermissionState(accepted ? 0 : kPermissionKeyError);
    });
    return accepted;
}

bool MapPlatform::isStarted() {
    std::lock_guard lock(mapPlatformState().mutex);
    return mapPlatformState().started;
}

Coordinate2D MapPlatform::convertWgs84ToMap(Coordinate2D wgs84) {
    CallLog::record("MapPlatform.convertWgs84ToMap",
                    {std::to_string(wgs84.latitude), std::to_string(wgs84.longitude)});
    // The order matters: WGS-84 goes to GCJ-02 first, and that result goes to BD-09.
    return gcj02ToBd09(wgs84ToGcj02(wgs84));
}

void MapPlatform::resetForTests() {
    std::lock_guard lock(mapPlatformState().mutex);
    mapPlatformState().started = false;
}

}  // namespace kit::services
