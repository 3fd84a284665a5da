#pragma once
// The map service's journey planner: plans between two points of a city from the
// RAPTOR runs of a policy (the Pareto set over the number of rides, then
// alternatives found with each line of those journeys left out), each timed against
// the timetables at the rider's pace and ordered as the policy wants. A short trip
// may also be walked all the way. Plans that arrive far later than the earliest
// (a peak-hour line that runs again only in the evening) are left out.

#include <vector>

#include "sim/City.h"
#include "sim/TransitNetwork.h"

namespace sim {

enum class Policy {
    Faster = 3,          // earliest arrival first
    FewerTransfers = 4,  // fewest rides first
    LessWalking = 5,     // walking counts thrice, in the search and in the order
    NoSubway = 6,        // buses only, earliest arrival first
};

struct PlannedWalk {
    GeoPoint from, to;
    double metres = 0;
    double seconds = 0;
};

struct PlannedRide {
    const Line* line = nullptr;
    const Direction* direction = nullptr;
    int board = 0;  // station indexes on the direction
    int alight = 0;
    double departure = 0;  // from the boarding station, seconds since 1970
    double arrival = 0;    // at the alighting station
};

// Walks and rides alternate, starting and ending with a walk (which may be 0 m long).
struct Plan {
    GeoPoint start, end;
    std::vector<PlannedWalk> walks;
    std::vector<PlannedRide> rides;
    double leave = 0;    // when the rider sets off, in time for the first ride
    double arrival = 0;
    double walkingMetres() const;
};

class JourneyPlanner {
public:
    // How far a rider walks from the start to a stop, or from a stop to the end.
    static constexpr double kEndMetres = 1000;
    // Trips up to this long may be walked all the way.
    static constexpr double kWalkOnlyMetres = 1500;
    static constexpr size_t kMaxPlans = 5;

    explicit JourneyPlanner(const TransitNetwork& network) : network_(network) {}

    // None when nothing connects the two points (no stop near an end, no rides
    // between) and the trip is too long to walk. Any other policy plans as Faster.
    std::vector<Plan> plan(GeoPoint from, GeoPoint to, double departure, int policy) const;

private:
    const TransitNetwork& network_;
};

}  // namespace sim
