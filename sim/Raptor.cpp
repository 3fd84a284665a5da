#include "sim/Raptor.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <optional>

#include "sim/Fleet.h"
#include "sim/Timetable.h"

namespace sim {

namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();

// How a stop was reached in a round: by a ride boarded at another stop of its route,
// or on foot from the stop where the round's ride ended (-1: from the start).
struct RideLabel {
    double time = kNever;
    int boardStop = -1;
    double tripDeparture = 0;
};
struct FootLabel {
    double time = kNever;
    int fromStop = -1;
};

class Search {
public:
    Search(const TransitNetwork& network, const RaptorQuery& query)
        : network_(network),
          query_(query),
          bestRide_(network.stops().size(), kNever),
          bestFoot_(network.stops().size(), kNever),
          egress_(network.stops().size(), kNever) {
        for (const auto& walk : query.egress)
            egress_[size_t(walk.stop)] = std::min(egress_[size_t(walk.stop)], walk.metres * query.walkingCost);
    }

    std::vector<Journey> run() {
        std::vector<Journey> journeys;
        foot_.emplace_back(network_.stops().size());
        std::vector<int> marked;
        for (const auto& walk : query_.access) {
            double time = query_.departure + walk.metres * query_.walkingCost;
            if (time >= bestFoot_[size_t(walk.stop)]) continue;
            foot_[0][size_t(walk.stop)] = {time, -1};
            bestFoot_[size_t(walk.stop)] = time;
            marked.push_back(walk.stop);
        }
        for (int round = 1; round <= query_.maxRides && !marked.empty(); ++round) {
            ride_.emplace_back(network_.stops().size());
            foot_.emplace_back(network_.stops().size());
            std::vector<int> rodeTo = scanRoutes(round, marked);
            marked = walkFrom(round, rodeTo);
            int egressStop = -1;
            for (int stop : rodeTo) {
                double arrival = ride_[size_t(round - 1)][size_t(stop)].time + egress_[size_t(stop)];
                if (arrival < bestTarget_) {
                    bestTarget_ = arrival;
                    egressStop = stop;
                }
            }
            if (egressStop >= 0) journeys.push_back(journeyTo(round, egressStop));
        }
        return journeys;
    }

private:
    RideLabel& rideLabel(int round, int stop) { return ride_[size_t(round - 1)][size_t(stop)]; }

    // Each route once, from the first of its stops reached on foot in the round before.
    std::vector<int> scanRoutes(int round, const std::vector<int>& marked) {
        std::vector<int> from(network_.routes().size(), INT_MAX);
        for (int stop : marked) {
            const auto& s = network_.stops()[size_t(stop)];
            from[size_t(s.route)] = std::min(from[size_t(s.route)], s.index);
        }
        std::vector<int> improved;
        for (size_t r = 0; r < from.size(); ++r) {
            if (from[r] == INT_MAX || (!query_.bannedRoutes.empty() && query_.bannedRoutes[r])) continue;
            scanRoute(round, network_.routes()[r], from[r], improved);
        }
        return improved;
    }

    void scanRoute(int round, const TransitNetwork::Route& route, int from, std::vector<int>& improved) {
        if (route.direction->timetable) return scanTimetabled(round, route, from, improved);
        bool onTrip = false;
        double tripDeparture = 0;
        int boardStop = -1;
        const auto& ready = foot_[size_t(round - 1)];
        for (int i = from; i < int(route.secondsToStop.size()); ++i) {
            int stop = route.firstStop + i;
            double reach = route.secondsToStop[size_t(i)];
            if (onTrip) {
                double arrival = tripDeparture + reach;
                if (arrival < bestRide_[size_t(stop)] && arrival < bestTarget_) {
                    rideLabel(round, stop) = {arrival, boardStop, tripDeparture};
                    bestRide_[size_t(stop)] = arrival;
                    improved.push_back(stop);
                }
            }
            double at = ready[size_t(stop)].time;
            if (at == kNever || (onTrip && at > tripDeparture + reach)) continue;
            // A change to the line just ridden, either way, is never a journey a rider
            // would take: staying on board, or the same line back, does better.
            if (cameOffLine(ready[size_t(stop)], *route.line)) continue;
            // An earlier trip than the one ridden may leave from here.
            auto departure = Fleet::nextDeparture(*route.line, at - reach);
            if (departure && (!onTrip || *departure < tripDeparture)) {
                onTrip = true;
                tripDeparture = *departure;
                boardStop = stop;
            }
        }
    }

    // The same over a direction's own trips: they may start and end at any of its
    // stations and leave some out, so the run ridden is the earliest that stops here
    // once the rider is here, kept while no earlier one can be caught further on.
    void scanTimetabled(int round, const TransitNetwork::Route& route, int from, std::vector<int>& improved) {
        const Timetable& timetable = *route.direction->timetable;
        const int pattern = route.direction->pattern;
        const auto& p = timetable.pattern(pattern);
        std::optional<Timetable::Run> run;
        int boardStop = -1;
        double boarded = 0;
        const auto& ready = foot_[size_t(round - 1)];
        for (int i = from; i < int(route.secondsToStop.size()); ++i) {
            int stop = route.firstStop + i;
            std::optional<double> passing;
            if (run) passing = timetable.departure(pattern, *run, size_t(i));
            if (run && p.alightsAt(size_t(run->trip), size_t(i))) {
                double arrival = *timetable.arrival(pattern, *run, size_t(i));
                if (arrival < bestRide_[size_t(stop)] && arrival < bestTarget_) {
                    rideLabel(round, stop) = {arrival, boardStop, boarded};
                    bestRide_[size_t(stop)] = arrival;
                    improved.push_back(stop);
                }
            }
            double at = ready[size_t(stop)].time;
            if (at == kNever || (passing && at > *passing)) continue;
            if (cameOffLine(ready[size_t(stop)], *route.line)) continue;
            auto next = timetable.nextRun(pattern, size_t(i), at);
            if (!next) continue;
            double departure = *timetable.departure(pattern, *next, size_t(i));
            if (!passing || departure < *passing) {
                run = next;
                boardStop = stop;
                boarded = departure;
            }
        }
    }

    bool cameOffLine(const FootLabel& label, const Line& line) const {
        if (label.fromStop < 0) return false;
        return network_.routes()[size_t(network_.stops()[size_t(label.fromStop)].route)].line == &line;
    }

    // The changes after this round's rides: to other stops near where a ride ended.
    std::vector<int> walkFrom(int round, const std::vector<int>& rodeTo) {
        std::vector<int> marked;
        auto& foot = foot_[size_t(round)];
        for (int stop : rodeTo) {
            double arrived = rideLabel(round, stop).time;
            for (const auto& walk : network_.transfersFrom(stop)) {
                double time = arrived + walk.metres * query_.walkingCost + Raptor::kChangeSeconds;
                if (time >= bestFoot_[size_t(walk.stop)] || time >= bestTarget_) continue;
                if (foot[size_t(walk.stop)].time == kNever) marked.push_back(walk.stop);
                foot[size_t(walk.stop)] = {time, stop};
                bestFoot_[size_t(walk.stop)] = time;
            }
        }
        return marked;
    }

    Journey journeyTo(int rides, int egressStop) {
        Journey journey;
        journey.arrival = bestTarget_;
        int stop = egressStop;
        for (int round = rides; round >= 1; --round) {
            const RideLabel& label = rideLabel(round, stop);
            const auto& alight = network_.stops()[size_t(stop)];
            const auto& board = network_.stops()[size_t(label.boardStop)];
            journey.rides.push_back({alight.route, board.index, alight.index, label.tripDeparture});
            stop = foot_[size_t(round - 1)][size_t(label.boardStop)].fromStop;
        }
        std::reverse(journey.rides.begin(), journey.rides.end());
        return journey;
    }

    const TransitNetwork& network_;
    const RaptorQuery& query_;
    std::vector<std::vector<RideLabel>> ride_;  // per round from 1
    std::vector<std::vector<FootLabel>> foot_;  // per round from 0
    std::vector<double> bestRide_, bestFoot_;
    std::vector<double> egress_;  // the cost of walking from each stop to the end
    double bestTarget_ = kNever;
};

}  // namespace

std::vector<Journey> Raptor::search(const TransitNetwork& network, const RaptorQuery& query) {
    return Search(network, query).run();
}

}  // namespace sim
