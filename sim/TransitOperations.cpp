/*
 * Answers the route-search request. search finds the named city and takes its network and place
 * index from a shared Networks cache, which builds them under a lock on the first search for that
 * city code and keeps them afterwards. It then resolves each endpoint from a position or a place
 * name and passes both positions to JourneyPlanner. Every outcome leaves through transitReply:
 * plans only when both endpoints are positions, candidates when either name is ambiguous.
 * installTransitOperations creates one cache and captures it in the route's handler, so every call
 * shares it.
 */
#include "sim/TransitOperations.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "sim/JourneyPlanner.h"
#include "sim/PlaceIndex.h"
#include "sim/TransitNetwork.h"
#include "sim/TransitReply.h"

namespace sim {

namespace {

using kit::Value;

// Ambiguous names list at most this many candidates per endpoint; resolve drops the rest, keeping
// the order PlaceIndex::find returned.
constexpr size_t kMaxCandidates = 10;

// What the planner needs of a city, built on its first search and then only read.
struct CityNetwork {
    CityNetwork(const City& city, const std::string& code) : network(city, code), places(city, code) {}
    TransitNetwork network;
    PlaceIndex places;
};

class Networks {
public:
    // The lock is held during construction, so two first searches for the same code build only one
    // network, and searches for other cities wait meanwhile. The returned reference stays valid
    // because entries are never erased and the unique_ptr keeps the object in place.
    const CityNetwork& of(const City& city, const std::string& code) {
        std::lock_guard lock(mutex_);
        auto& slot = byCode_[code];
        if (!slot) slot = std::make_unique<CityNetwork>(city, code);
        return *slot;
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::unique_ptr<CityNetwork>> byCode_;
};

// "lat,lng" in degrees; none for anything else and for 0,0, which means no position.
std::optional<GeoPoint> position(const std::string& text) {
    const char* s = text.c_str();
    char* end = nullptr;
    double lat = std::strtod(s, &end);
    if (end == s || *end != ',') return std::nullopt;
    const char* rest = end + 1;
    double lng = std::strtod(rest, &end);
    if (end == rest || *end != '\0' || !std::isfinite(lat) || !std::isfinite(lng)) return std::nullopt;
    if (lat == 0 && lng == 0) return std::nullopt;
    return GeoPoint{lat, lng};
}

struct Endpoint {
    std::optional<GeoPoint> at;
    std::vector<const Place*> candidates;  // two or more when the name is ambiguous
};

// A valid position wins over the name, and a single match gives that place's position. No match
// leaves both fields empty, which search reports as not found.
Endpoint resolve(const Call& call, const std::string& key, const PlaceIndex& places) {
    if (auto p = position(call.param(key))) return {p, {}};
    auto found = places.find(call.param(key + "_name"));
    if (found.size() == 1) return {found.front()->position, {}};
    if (found.size() > kMaxCandidates) found.resize(kMaxCandidates);
    return {std::nullopt, found};
}

Reply search(const Call& call, World& world, Networks& networks) {
    const City& city = world.city();
    const CityInfo* info = nullptr;
    for (const auto& c : city.cities())
        if (c.name == call.param("city")) info = &c;
    if (!info) return transitReply(transit::kBadRequest);
    const CityNetwork& network = networks.of(city, info->code);

    Endpoint origin = resolve(call, "origin", network.places);
    Endpoint destination = resolve(call, "destination", network.places);
    auto unknown = [](const Endpoint& e) { return !e.at && e.candidates.empty(); };
    if (unknown(origin) || unknown(destination)) return transitReply(transit::kNotFound);
    // Here at least one endpoint is ambiguous; an endpoint that did resolve sends an empty
    // candidate list.
    if (!origin.at || !destination.at)
        return transitReply(transit::kAmbiguous, Value::array(), transitCandidatesValue(origin.candidates, info->name),
                            transitCandidatesValue(destination.candidates, info->name));

    // The planner reads any number it does not know as Faster.
    auto asked = call.number("policy");
    // Accepts 0 to 100 and truncates fractions, so 3.7 becomes 3; a missing or out-of-range value
    // becomes Faster.
    int policy = asked && *asked >= 0 && *asked <= 100 ? int(*asked) : int(Policy::Faster);
    auto plans = JourneyPlanner(network.network).plan(*origin.at, *destination.at, call.time, policy);
    if (plans.empty()) return transitReply(transit::kNotFound);
    Value list = Value::array();
    for (const auto& plan : plans) list.append(transitPlanValue(plan));
    return transitReply(transit::kPlans, list);
}

}  // namespace

void installTransitOperations(Routes& routes) {
    auto networks = std::make_shared<Networks>();
    routes.add("/transit/search", [networks](const Call& call, World& world) { return search(call, world, *networks); });
}

}  // namespace sim
