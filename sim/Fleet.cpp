/*
 * Places the buses of one line direction at a moment and answers when the next one reaches a
 * station. Generated lines derive each bus from the service windows, headway, line speed and
 * dwell. Timetabled directions take the runs the timetable reports and place each between its stop
 * times. busesOn feeds nextArrival, which picks a bus and asks secondsTo. secondsToStation is the
 * per-station clock that both placement and arrival times read.
 */
#include "sim/Fleet.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

constexpr int kFleetDay = 24 * 3600;

// Keeps the result in [0, m) for negative a: a=-3600, m=86400 gives 82800, so a window ending
// after midnight still has a positive span.
int positiveModulo(long long a, int m) { return int(((a % m) + m) % m); }

double arrivalAt(const Line& line, const Direction& d, size_t i) { return Fleet::secondsToStation(line, d, i); }

// The bus stands kDwellSeconds at the last station it reached, then moves on at line speed. With
// offset 0, speed 10 and elapsed 50 at station 0, it is 30 s past its dwell, so the offset is 300
// m.
Bus placeBus(const Line& line, const Direction& d, double elapsed) {
    Bus bus;
    bus.elapsed = elapsed;
    size_t i = 0;
    while (i + 1 < d.stations.size() && arrivalAt(line, d, i + 1) <= elapsed) ++i;
    double sinceArrival = elapsed - arrivalAt(line, d, i);
    bus.stationIndex = int(i);
    bus.atStation = sinceArrival < Fleet::kDwellSeconds;
    bus.offset = bus.atStation ? d.stationOffsets[i] : d.stationOffsets[i] + (sinceArrival - Fleet::kDwellSeconds) * line.speed;
    bus.speed = bus.atStation ? 0 : line.speed;
    bus.position = d.pointAt(bus.offset);
    return bus;
}

// Where the run's times put it at t: standing at the station it stops at, or between
// two stations, as far along the track as the time between them has gone.
Bus placeRun(const Direction& d, const Timetable::Run& run, double t) {
    const Timetable::Pattern& p = d.timetable->pattern(d.pattern);
    const auto& trip = p.trips[size_t(run.trip)];
    const size_t k = size_t(run.trip);
    const double s = t - run.dayStart;
    size_t i = size_t(trip.first);
    while (int(i) < trip.last && p.arrival(k, i + 1) <= s) ++i;
    Bus bus;
    bus.run = run;
    bus.lastStation = trip.last;
    bus.stationIndex = int(i);
    bus.elapsed = s - p.departure(k, size_t(trip.first));
    // A bus at its trip's last station stays standing there, because no track beyond it is played.
    bus.atStation = s < p.departure(k, i) || int(i) == trip.last;
    if (bus.atStation) {
        bus.offset = d.stationOffsets[i];
    } else {
        double from = p.departure(k, i), to = p.arrival(k, i + 1);
        double metres = d.stationOffsets[i + 1] - d.stationOffsets[i];
        // When departure and next arrival coincide, the bus counts as arrived rather than dividing
        // by zero.
        double f = to > from ? (s - from) / (to - from) : 1;
        bus.offset = d.stationOffsets[i] + f * metres;
        bus.speed = to > from ? metres / (to - from) : 0;
    }
    bus.position = d.pointAt(bus.offset);
    // The same trip keeps its bus all day; the plate follows from it.
    bus.carId = d.id * 10000 + run.trip + 1;
    // 7919·carId mod 9000, plus 1000, always gives a four-digit plate.
    bus.number = std::to_string(1000 + int64_t(bus.carId) * 7919 % 9000);
    return bus;
}

std::vector<Bus> runningBuses(const Direction& d, double now) {
    std::vector<Bus> buses;
    for (const auto& run : d.timetable->running(d.pattern, now)) buses.push_back(placeRun(d, run, now));
    return buses;
}

}  // namespace

std::vector<Bus> Fleet::busesOn(const Line& line, const Direction& d, double now) {
    std::vector<Bus> buses;
    if (!line.open || d.stations.size() < 2) return buses;
    if (d.timetable) return runningBuses(d, now);
    double trip = arrivalAt(line, d, d.stations.size() - 1);
    // Vehicles are reused once back at the start, so ids cycle through the fleet.
    int fleetSize = int(trip / line.headway) + 2;
    double local = now + kUtcOffsetSeconds;
    double secondOfDay = local - std::floor(local / kFleetDay) * kFleetDay;
    for (const auto& window : line.windows) {
        int span = positiveModulo(window.end - window.begin, kFleetDay);
        double sinceBegin = secondOfDay - window.begin;
        // Before today's begin, the window counted is yesterday's.
        if (sinceBegin < 0) sinceBegin += kFleetDay;
        // Departure k is on the road when 0 ≤ sinceBegin − k·headway < trip and k lies within the
        // window. With sinceBegin 1000, headway 600 and trip 3000, first is 0 and last is 1: two
        // buses, with elapsed 1000 and 400.
        int first = std::max(0, int(std::ceil((sinceBegin - trip) / line.headway)));
        int last = std::min(int(std::floor(sinceBegin / line.headway)), span / line.headway);
        for (int k = first; k <= last; ++k) {
            double elapsed = sinceBegin - double(k) * line.headway;
            // A bus whose elapsed equals trip has reached the terminal and leaves the road.
            if (elapsed < 0 || elapsed >= trip) continue;
            Bus bus = placeBus(line, d, elapsed);
            bus.carId = d.id * 100 + k % fleetSize + 1;
            bus.number = line.platePrefix + std::to_string(10000 + (bus.carId * 7919) % 90000);
            buses.push_back(std::move(bus));
        }
    }
    return buses;
}

double Fleet::secondsTo(const Line& line, const Direction& d, const Bus& bus, int stationIndex) {
    if (hasPassed(bus, stationIndex)) return 0;
    if (d.timetable) {
        const auto& p = d.timetable->pattern(d.pattern);
        const auto& trip = p.trips[size_t(bus.run.trip)];
        // Rebuilds the bus's absolute moment, since Bus keeps only elapsed since its first
        // departure.
        double now = bus.run.dayStart + p.departure(size_t(bus.run.trip), size_t(trip.first)) + bus.elapsed;
        auto arrival = d.timetable->arrival(d.pattern, bus.run, size_t(stationIndex));
        // Gives 0 when the run has no arrival at that station.
        return arrival ? std::max(0.0, *arrival - now) : 0;
    }
    return std::max(0.0, arrivalAt(line, d, size_t(stationIndex)) - bus.elapsed);
}

double Fleet::secondsToStation(const Line& line, const Direction& d, size_t i) {
    if (d.timetable) return d.timetable->pattern(d.pattern).typical[i];
    // Travel at line speed plus one dwell for each earlier station.
    return d.stationOffsets[i] / line.speed + double(i) * kDwellSeconds;
}

std::optional<double> Fleet::nextDeparture(const Line& line, double t) {
    double local = t + kUtcOffsetSeconds;
    double today = std::floor(local / kFleetDay) * kFleetDay;
    std::optional<double> best;
    // Yesterday's last window may run past midnight; after today's last departure
    // the next one is tomorrow's first.
    for (int day = -1; day <= 1; ++day) {
        for (const auto& window : line.windows) {
            double begin = today + day * kFleetDay + window.begin;
            int last = positiveModulo(window.end - window.begin, kFleetDay) / line.headway;
            int k = std::max(0, int(std::ceil((local - begin) / line.headway)));
            if (k > last) continue;
            double departure = begin + double(k) * line.headway;
            if (!best || departure < *best) best = departure;
        }
    }
    if (!best) return std::nullopt;
    // Converts local back to seconds since 1970 in UTC.
    return *best - kUtcOffsetSeconds;
}

bool Fleet::hasPassed(const Bus& bus, int stationIndex) {
    // A station beyond lastStation counts as passed, so a run ending earlier is never waited for.
    return bus.stationIndex > stationIndex || (bus.stationIndex == stationIndex && !bus.atStation) ||
           stationIndex > bus.lastStation;
}

std::optional<double> Fleet::nextArrival(const Line& line, const Direction& d, int stationIndex, double now) {
    std::vector<Bus> buses = busesOn(line, d, now);
    if (d.timetable) {
        // Trips start anywhere along the direction: the soonest of those coming.
        std::optional<double> soonest;
        for (const Bus& bus : buses)
            if (!hasPassed(bus, stationIndex)) {
                double seconds = secondsTo(line, d, bus, stationIndex);
                if (!soonest || seconds < *soonest) soonest = seconds;
            }
        return soonest;
    }
    const Bus* next = nullptr;
    for (const Bus& bus : buses)
        if (!hasPassed(bus, stationIndex) && (!next || bus.elapsed > next->elapsed)) next = &bus;
    // A bus still dwelling at the first station has not left it, so no arrival time is given
    // further on.
    if (!next || (stationIndex > 0 && next->stationIndex == 0 && next->atStation)) return std::nullopt;
    return secondsTo(line, d, *next, stationIndex);
}

}  // namespace sim
