#pragma once
// Round-based public-transit routing (RAPTOR) over a city's network: round k finds
// the earliest arrivals with k rides, scanning each route once from the stops that
// round k - 1 reached on foot. Walks come only between rides (to another stop within
// the transfer distance) and at both ends, so a journey is always walk, ride, walk,
// ..., ride, walk, and no two rides in a row are on the same line (either direction).
// The result is the Pareto set over rounds: for each number of rides,
// the earliest arrival, when it beats every journey with fewer rides.

#include <vector>

#include "sim/TransitNetwork.h"

namespace sim {

struct RaptorQuery {
    double departure = 0;  // seconds since 1970
    std::vector<TransitNetwork::Walk> access;  // from the start to stops
    std::vector<TransitNetwork::Walk> egress;  // from stops to the end
    int maxRides = 4;
    // Seconds a metre of walking costs the search; above the pace the rider keeps,
    // the search prefers journeys with less walking.
    double walkingCost = 1 / TransitNetwork::kWalkingSpeed;
    std::vector<bool> bannedRoutes;  // by route index; empty: none
};

struct Journey {
    struct Ride {
        int route = 0;
        int board = 0;   // stop index on the route
        int alight = 0;
        double tripDeparture = 0;  // the trip's departure from the route's first stop
    };
    std::vector<Ride> rides;
    double arrival = 0;  // as the search counted it
};

class Raptor {
public:
    // A change between rides takes at least this long, walking or not.
    static constexpr double kChangeSeconds = 60;

    static std::vector<Journey> search(const TransitNetwork& network, const RaptorQuery& query);
};

}  // namespace sim
