#pragma once
// Places of the simulated city that route-search tests need, found from the city
// itself so they hold for its seed: two on one line, two that need a change, the
// ends of a metro line and a part of a name that several places share.

#include <optional>
#include <string>
#include <utility>

#include "sim/City.h"
#include "sim/JourneyPlanner.h"
#include "sim/PlaceIndex.h"
#include "sim/TransitNetwork.h"

namespace testing_support {

constexpr const char* kShenzhen = "860515";
// Friday 2024-05-10 10:00 in the city: every all-day line runs.
constexpr double kTransitMorning = 1715306400;

using StationPair = std::pair<const sim::Station*, const sim::Station*>;

inline bool runsAllDay(const sim::Line& line) {
    return line.windows.size() == 1 && line.windows[0].end - line.windows[0].begin >= 14 * 3600;
}

// Far apart on the outbound way of 1路.
inline StationPair oneLinePair(const sim::City& city) {
    const auto& stations = city.line(kShenzhen, "1")->directions[0].stations;
    return {&stations[2], &stations[14]};
}

// Whether one direction of any line calls within walking distance of both points.
inline bool oneRideServes(const sim::TransitNetwork& network, sim::GeoPoint a, sim::GeoPoint b) {
    auto near = [&](sim::GeoPoint p, int route) {
        for (const auto& walk : network.stopsNear(p, sim::JourneyPlanner::kEndMetres))
            if (network.stops()[size_t(walk.stop)].route == route) return true;
        return false;
    };
    for (size_t r = 0; r < network.routes().size(); ++r)
        if (near(a, int(r)) && near(b, int(r))) return true;
    return false;
}

// Two all-day bus lines that share a stop; one station on each, six stops away from
// it, where no single line serves both.
inline std::optional<StationPair> changePair(const sim::City& city) {
    sim::TransitNetwork network(city, kShenzhen);
    for (const sim::Line* a : city.linesOf(kShenzhen)) {
        for (const sim::Line* b : city.linesOf(kShenzhen)) {
            if (a == b || !runsAllDay(*a) || !runsAllDay(*b)) continue;
            const auto& sa = a->directions[0].stations;
            const auto& sb = b->directions[0].stations;
            for (size_t i = 6; i < sa.size(); ++i)
                for (size_t j = 0; j + 6 < sb.size(); ++j)
                    if (sa[i].name == sb[j].name && !oneRideServes(network, sa[i - 6].position, sb[j + 6].position))
                        return StationPair{&sa[i - 6], &sb[j + 6]};
        }
    }
    return std::nullopt;
}

inline StationPair metroEnds(const sim::City& city) {
    const auto& stations = city.railLinesOf(kShenzhen).front()->directions[0].stations;
    return {&stations.front(), &stations.back()};
}

// The first two characters of a place name that at least two places contain.
inline std::string ambiguousText(const sim::City& city) {
    sim::PlaceIndex places(city, kShenzhen);
    for (const auto& p : places.places()) {
        std::string part = p.name.substr(0, 6);  // two characters of three bytes
        if (places.find(part).size() >= 2) return part;
    }
    return {};
}

}  // namespace testing_support
