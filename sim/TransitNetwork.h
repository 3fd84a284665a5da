#pragma once
// A city's lines as the journey planner scans them: every stop of every direction
// (bus and metro; each direction numbers its own stops) with its place, the
// directions as routes over their stops with the seconds a trip takes to reach
// each, and the walks between stops near each other. Built once per city, then
// only read, so request threads share it.

#include <map>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/City.h"

namespace sim {

class TransitNetwork {
public:
    // Riders walk along the street grid, at this pace.
    static constexpr double kWalkingSpeed = 1.2;  // metres per second
    // How far a rider walks to change between stops.
    static constexpr double kTransferMetres = 500;

    struct Stop {
        const Station* station = nullptr;
        int route = 0;
        int index = 0;  // on its route
    };
    struct Route {
        const Line* line = nullptr;
        const Direction* direction = nullptr;
        int firstStop = 0;
        std::vector<double> secondsToStop;  // from the trip's departure at the first stop
    };
    // A walk to a stop, or from a point to a stop.
    struct Walk {
        int stop = 0;
        double metres = 0;
    };

    TransitNetwork(const City& city, std::string_view cityCode);

    const std::vector<Stop>& stops() const { return stops_; }
    const std::vector<Route>& routes() const { return routes_; }
    // The other stops within kTransferMetres of a stop.
    std::span<const Walk> transfersFrom(int stop) const;
    // The stops within that many metres' walk of a point, nearest first.
    std::vector<Walk> stopsNear(GeoPoint p, double maxMetres) const;

    // Metres on foot along the street grid (north-south, then east-west).
    static double walkingMetres(GeoPoint a, GeoPoint b);

private:
    using Cell = std::pair<int, int>;
    Cell cellOf(GeoPoint p) const;

    std::vector<Stop> stops_;
    std::vector<Route> routes_;
    std::vector<size_t> transferStart_;  // CSR: stop i's walks are [start[i], start[i + 1])
    std::vector<Walk> transfers_;
    std::map<Cell, std::vector<int>> cells_;  // stops by square of kTransferMetres
};

}  // namespace sim
