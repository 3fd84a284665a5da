#include "sim/JourneyPlanner.h"

#include <algorithm>
#include <optional>
#include <set>
#include <tuple>

#include "sim/Fleet.h"
#include "sim/Raptor.h"
#include "sim/Timetable.h"

namespace sim {

namespace {

// Less walking: the search counts a metre on foot as this many metres' worth of time.
constexpr double kLessWalkingFactor = 3;
// Alternatives: at most this many searches in all for one plan request.
constexpr int kMaxSearches = 8;
// Plans that arrive much later than the earliest are no alternative: at most this
// long, or this share of the earliest plan's duration, later.
constexpr double kMaxLateSeconds = 1800;
constexpr double kMaxLateShare = 0.5;

using Signature = std::vector<std::tuple<int, int, int>>;  // (route, board, alight) per ride

Signature signatureOf(const Journey& journey) {
    Signature signature;
    for (const auto& ride : journey.rides) signature.emplace_back(ride.route, ride.board, ride.alight);
    return signature;
}

PlannedWalk walk(GeoPoint from, GeoPoint to) {
    double metres = TransitNetwork::walkingMetres(from, to);
    return {from, to, metres, metres / TransitNetwork::kWalkingSpeed};
}

// The first trip that leaves the boarding station at or after `now` and calls
// where the ride ends.
std::optional<PlannedRide> catchRide(const TransitNetwork::Route& route, const Journey::Ride& ride, double now) {
    if (const Timetable* timetable = route.direction->timetable) {
        auto run = timetable->nextRun(route.direction->pattern, size_t(ride.board), now, ride.alight);
        if (!run) return std::nullopt;
        return PlannedRide{route.line, route.direction, ride.board, ride.alight,
                           *timetable->departure(route.direction->pattern, *run, size_t(ride.board)),
                           *timetable->arrival(route.direction->pattern, *run, size_t(ride.alight))};
    }
    auto trip = Fleet::nextDeparture(*route.line, now - route.secondsToStop[size_t(ride.board)]);
    if (!trip) return std::nullopt;
    return PlannedRide{route.line, route.direction, ride.board, ride.alight,
                       *trip + route.secondsToStop[size_t(ride.board)], *trip + route.secondsToStop[size_t(ride.alight)]};
}

// The journey on the timetables at the rider's own pace: each ride is the first trip
// that can be caught; none when a ride has no trip at all.
std::optional<Plan> timed(const TransitNetwork& network, const Journey& journey, GeoPoint from, GeoPoint to,
                          double departure) {
    Plan plan{from, to, {}, {}, departure, departure};
    GeoPoint here = from;
    double now = departure;
    for (const auto& ride : journey.rides) {
        const auto& route = network.routes()[size_t(ride.route)];
        GeoPoint boardAt = route.direction->stations[size_t(ride.board)].position;
        PlannedWalk w = walk(here, boardAt);
        now += w.seconds + (plan.rides.empty() ? 0 : Raptor::kChangeSeconds);
        std::optional<PlannedRide> caught = catchRide(route, ride, now);
        if (!caught) return std::nullopt;
        const PlannedRide& r = *caught;
        // The rider sets off in time for the first ride, not before.
        if (plan.rides.empty()) plan.leave = r.departure - w.seconds;
        plan.walks.push_back(w);
        plan.rides.push_back(r);
        now = r.arrival;
        here = route.direction->stations[size_t(ride.alight)].position;
    }
    plan.walks.push_back(walk(here, to));
    plan.arrival = now + plan.walks.back().seconds;
    return plan;
}

void dropLatecomers(std::vector<Plan>& plans) {
    if (plans.empty()) return;
    auto earliest = std::min_element(plans.begin(), plans.end(),
                                     [](const Plan& a, const Plan& b) { return a.arrival < b.arrival; });
    double limit = earliest->arrival + std::max(kMaxLateSeconds, kMaxLateShare * (earliest->arrival - earliest->leave));
    std::erase_if(plans, [&](const Plan& p) { return p.arrival > limit; });
}

// Less walking orders by arrival with walking counted as the search counted it.
void order(std::vector<Plan>& plans, Policy policy) {
    auto key = [policy](const Plan& p) {
        double walkingSeconds = p.walkingMetres() / TransitNetwork::kWalkingSpeed;
        switch (policy) {
            case Policy::FewerTransfers: return std::tuple(double(p.rides.size()), p.arrival, walkingSeconds);
            case Policy::LessWalking:
                return std::tuple(p.arrival + (kLessWalkingFactor - 1) * walkingSeconds, walkingSeconds, p.arrival);
            default: return std::tuple(p.arrival, p.arrival - p.leave, double(p.rides.size()));
        }
    };
    std::stable_sort(plans.begin(), plans.end(), [&](const Plan& a, const Plan& b) { return key(a) < key(b); });
}

}  // namespace

double Plan::walkingMetres() const {
    double metres = 0;
    for (const auto& w : walks) metres += w.metres;
    return metres;
}

std::vector<Plan> JourneyPlanner::plan(GeoPoint from, GeoPoint to, double departure, int policyNumber) const {
    Policy policy = Policy(policyNumber);
    if (policy != Policy::FewerTransfers && policy != Policy::LessWalking && policy != Policy::NoSubway)
        policy = Policy::Faster;

    RaptorQuery base;
    base.departure = departure;
    base.access = network_.stopsNear(from, kEndMetres);
    base.egress = network_.stopsNear(to, kEndMetres);
    base.bannedRoutes.assign(network_.routes().size(), false);
    if (policy == Policy::LessWalking) base.walkingCost *= kLessWalkingFactor;
    if (policy == Policy::NoSubway)
        for (size_t r = 0; r < network_.routes().size(); ++r) base.bannedRoutes[r] = network_.routes()[r].line->rail;

    std::vector<Journey> journeys;
    std::set<Signature> seen;
    auto add = [&](const std::vector<Journey>& found) {
        for (const auto& j : found)
            if (seen.insert(signatureOf(j)).second) journeys.push_back(j);
    };
    int searches = 0;
    if (!base.access.empty() && !base.egress.empty()) {
        add(Raptor::search(network_, base));
        ++searches;
        // Alternatives: without each line of the best journeys in turn.
        const std::vector<Journey> best = journeys;
        for (const auto& journey : best) {
            for (const auto& ride : journey.rides) {
                if (searches == kMaxSearches) break;
                RaptorQuery without = base;
                without.bannedRoutes[size_t(ride.route)] = true;
                add(Raptor::search(network_, without));
                ++searches;
            }
        }
    }

    std::vector<Plan> plans;
    for (const auto& journey : journeys)
        if (auto p = timed(network_, journey, from, to, departure)) plans.push_back(std::move(*p));
    if (TransitNetwork::walkingMetres(from, to) <= kWalkOnlyMetres) plans.push_back(*timed(network_, {}, from, to, departure));
    dropLatecomers(plans);
    order(plans, policy);
    if (plans.size() > kMaxPlans) plans.resize(kMaxPlans);
    return plans;
}

}  // namespace sim
