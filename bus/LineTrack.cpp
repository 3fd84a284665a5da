/*
 * Fetches a line direction's track once and keeps it on the SubBus, then turns the stored points
 * into coordinates and a polyline titled with the direction's key.
 */
#include "bus/LineTrack.h"

#include "core/FileCache.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Text.h"
#include "util/DictionaryHelpers.h"

namespace lineTrack {

bool isLoaded(const SubBus& sub) { return !sub.latlngs().empty(); }

void load(const std::shared_ptr<SubBus>& sub, std::function<void()> ready) {
    // ready still runs later on the main queue, just as it would after a fetch.
    if (isLoaded(*sub)) {
        kit::dispatch::main(std::move(ready));
        return;
    }
    const kit::Value param = kit::Value::dictionary({{"id", kit::text::format("%lld", (long long)sub->key())}});
    FileCache::sharedCache()->onGetTrackFromParam(
        param, [sub, ready = std::move(ready)](const kit::Value& points, const ApiError* error) {
            // A failed or empty answer stores nothing, so the next load asks again; ready runs
            // either way.
            if (!error && points.isArray() && points.size() > 0) sub->setLatlngs(points.asArray());
            kit::dispatch::main(ready);
        });
}

std::vector<kit::Coordinate2D> coordinates(const SubBus& sub) {
    std::vector<kit::Coordinate2D> points;
    points.reserve(sub.latlngs().size());
    for (const kit::Value& point : sub.latlngs())
        points.push_back({getDoubleValueForKey(point, "lat", 0), getDoubleValueForKey(point, "lng", 0)});
    return points;
}

std::shared_ptr<kit::Polyline> polyline(const SubBus& sub, std::vector<kit::Coordinate2D> coordinates) {
    auto line = kit::Polyline::withCoordinates(std::move(coordinates));
    line->setTitle(kit::text::format("%lld", (long long)sub.key()));
    return line;
}

}  // namespace lineTrack
