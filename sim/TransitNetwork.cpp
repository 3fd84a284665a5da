/*
 * Builds flat arrays for the planner. Each direction of a city's bus and rail lines becomes a
 * route, and its stops are appended contiguously to stops_ from firstStop. A grid of kCellDegrees
 * squares buckets the stops and answers stopsNear, which also fills each stop's transfers in CSR
 * form.
 */
#include "sim/TransitNetwork.h"

#include <algorithm>
#include <cmath>

#include "sim/Fleet.h"

namespace sim {

namespace {

// Stops are sorted into squares of this many degrees, about kTransferMetres a side.
constexpr double kCellDegrees = 0.0045;

}  // namespace

TransitNetwork::TransitNetwork(const City& city, std::string_view cityCode) {
    std::vector<const Line*> lines = city.linesOf(cityCode);
    for (const Line* rail : city.railLinesOf(cityCode)) lines.push_back(rail);
    for (const Line* line : lines) {
        for (const auto& direction : line->directions) {
            Route route{line, &direction, int(stops_.size()), {}};
            for (size_t i = 0; i < direction.stations.size(); ++i) {
                stops_.push_back({&direction.stations[i], int(routes_.size()), int(i)});
                // The route's stops and secondsToStop grow in the same loop, so stop firstStop + i
                // and secondsToStop[i] describe the same station.
                route.secondsToStop.push_back(Fleet::secondsToStation(*line, direction, i));
            }
            routes_.push_back(std::move(route));
        }
    }
    for (size_t i = 0; i < stops_.size(); ++i) cells_[cellOf(stops_[i].station->position)].push_back(int(i));
    for (size_t i = 0; i < stops_.size(); ++i) {
        transferStart_.push_back(transfers_.size());
        for (const Walk& walk : stopsNear(stops_[i].station->position, kTransferMetres))
            if (walk.stop != int(i)) transfers_.push_back(walk);
    }
    // The closing entry gives the last stop a range end too.
    transferStart_.push_back(transfers_.size());
}

std::span<const TransitNetwork::Walk> TransitNetwork::transfersFrom(int stop) const {
    return std::span(transfers_).subspan(transferStart_[size_t(stop)],
                                         transferStart_[size_t(stop) + 1] - transferStart_[size_t(stop)]);
}

std::vector<TransitNetwork::Walk> TransitNetwork::stopsNear(GeoPoint p, double maxMetres) const {
    std::vector<Walk> near;
    Cell centre = cellOf(p);
    double cellHeight = metresApart(p, {p.lat + kCellDegrees, p.lng}).north;
    double cellWidth = metresApart(p, {p.lat, p.lng + kCellDegrees}).east;
    // The cell's size in metres at p's latitude sets how many cells to scan each way. If a cell
    // were 500 metres square, 500 metres would reach one cell and scan a 3 × 3 block.
    int reachNorth = int(std::ceil(maxMetres / cellHeight));
    int reachEast = int(std::ceil(maxMetres / cellWidth));
    for (int dy = -reachNorth; dy <= reachNorth; ++dy) {
        for (int dx = -reachEast; dx <= reachEast; ++dx) {
            auto it = cells_.find({centre.first + dy, centre.second + dx});
            if (it == cells_.end()) continue;
            for (int stop : it->second) {
                double metres = walkingMetres(p, stops_[size_t(stop)].station->position);
                if (metres <= maxMetres) near.push_back({stop, metres});
            }
        }
    }
    // Equal distances are ordered by stop index, so results always come out in the same order.
    std::sort(near.begin(), near.end(), [](const Walk& a, const Walk& b) {
        return a.metres != b.metres ? a.metres < b.metres : a.stop < b.stop;
    });
    return near;
}

double TransitNetwork::walkingMetres(GeoPoint a, GeoPoint b) {
    // Along the street grid, not as the crow flies.
    const MetresApart apart = metresApart(a, b);
    // Example: 300 metres north and 400 east give 700, not 500.
    return std::abs(apart.north) + std::abs(apart.east);
}

TransitNetwork::Cell TransitNetwork::cellOf(GeoPoint p) const {
    // floor, not truncation, so points just south or west of 0 fall in cell −1 rather than sharing
    // cell 0.
    return {int(std::floor(p.lat / kCellDegrees)), int(std::floor(p.lng / kCellDegrees))};
}

}  // namespace sim
