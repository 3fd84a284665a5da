#include "sim/CityOperations.h"

namespace sim {

namespace {

using kit::Value;

Reply realtimeCities(const Call& call, World& world) {
    int64_t version = world.version("cities");
    if (call.isCurrent(version)) return envelope(Value::array(), 0);
    Value cities = Value::array();
    for (const auto& c : world.city().cities()) cities.append(Value::dictionary({{"name", c.name}, {"code", c.code}}));
    return envelope(cities, version);
}

// The city whose centre is nearest: every position has one, as the real service
// answers for any place in the country.
Reply cityAt(const Call& call, World& world) {
    auto lat = call.number("lat"), lng = call.number("lng");
    if (!lat || !lng) return envelopeFailure(kBadParameters, "缺少位置");
    const CityInfo& c = world.city().nearestCity({*lat, *lng});
    return envelope(Value::dictionary({{"name", c.name}, {"code", c.code}}));
}

}  // namespace

void installCityOperations(Routes& routes) {
    routes.addOperation(Routes::kBusOperations, "get_realtime_city", realtimeCities);
    routes.add("/v1/bus/getcity", cityAt);
}

}  // namespace sim
