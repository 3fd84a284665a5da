/*
 * Holds a city's timetable patterns and answers which trips are on the road and when the next one
 * leaves. Service days start at local noon minus twelve hours, worked out through the zone.
 * running, arrival and departure turn the day-relative times into seconds since 1970. nextRun
 * searches a per-day index of boarding departures, built on first use and kept for up to
 * kCachedDays days under a mutex.
 */
#include "sim/Timetable.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

constexpr int32_t kTimetableDay = 24 * 3600;
// Days of departures the planner keeps at hand: a search spans today and tomorrow,
// and requests of neighbouring moments share them.
constexpr size_t kCachedDays = 4;

}  // namespace

Timetable::Timetable(TimeZone zone, std::vector<gtfs::Service> services)
    : zone_(std::move(zone)), services_(std::move(services)) {}

int Timetable::add(Pattern pattern) {
    patterns_.push_back(std::move(pattern));
    return int(patterns_.size() - 1);
}

// Example: t = 0 in a zone at −18000 seconds gives floor(−18000 / 86400) = day −1.
int32_t Timetable::dayOf(double t) const { return int32_t(std::floor((t + zone_.offsetAt(t)) / kTimetableDay)); }

double Timetable::dayStart(int32_t day) const {
    // Noon is never inside a change of the clocks: the day counts from twelve hours before it.
    const double noon = double(day) * kTimetableDay + kTimetableDay / 2;
    // The inner offsetAt estimates the UTC moment of local noon, and the outer reads the offset
    // there. With a steady +3600, day 0 gives 43200 − 3600 − 43200 = −3600, local midnight.
    return noon - zone_.offsetAt(noon - zone_.offsetAt(noon)) - kTimetableDay / 2;
}

// service indexes services_ directly, so it must be below their count.
bool Timetable::runs(uint32_t service, int32_t day) const { return services_[service].runsOn(day); }

std::vector<Timetable::Run> Timetable::running(int index, double t) const {
    const Pattern& p = pattern(index);
    std::vector<Run> found;
    const int32_t today = dayOf(t);
    // A trip after midnight runs on the day before's service.
    for (int32_t day = today - 1; day <= today; ++day) {
        const double start = dayStart(day);
        const double s = t - start;
        for (size_t k = 0; k < p.trips.size(); ++k) {
            const Trip& trip = p.trips[k];
            // A run counts from its first stop's departure until just before its last stop's
            // arrival.
            if (s < p.departure(k, size_t(trip.first)) || s >= p.arrival(k, size_t(trip.last))) continue;
            if (runs(trip.service, day)) found.push_back({int(k), day, start});
        }
    }
    return found;
}

std::optional<double> Timetable::arrival(int index, const Run& run, size_t station) const {
    int32_t time = pattern(index).arrival(size_t(run.trip), station);
    if (time == kNoTime) return std::nullopt;
    return run.dayStart + time;
}

std::optional<double> Timetable::departure(int index, const Run& run, size_t station) const {
    int32_t time = pattern(index).departure(size_t(run.trip), station);
    if (time == kNoTime) return std::nullopt;
    return run.dayStart + time;
}

std::shared_ptr<const Timetable::DayIndex> Timetable::dayIndex(int32_t day) const {
    {
        std::lock_guard lock(cacheMutex_);
        if (auto it = cache_.find(day); it != cache_.end()) return it->second;
    }
    auto index = std::make_shared<DayIndex>();
    const double start = dayStart(day);
    // The previous day's length in seconds, e.g. 90000 when its clocks went back. On an
    // 86400-second previous day, a late run at 25:10 (90600) is filed here at 4200.
    const int32_t previousLength = int32_t(std::lround(start - dayStart(day - 1)));
    std::vector<Departure> station;
    for (const Pattern& p : patterns_) {
        auto& starts = index->start.emplace_back();
        for (size_t s = 0; s < p.stations; ++s) {
            station.clear();
            for (size_t k = 0; k < p.trips.size(); ++k) {
                int32_t time = p.departure(k, s);
                if (time == kNoTime || !p.boardsAt(k, s)) continue;
                if (runs(p.trips[k].service, day)) station.push_back({time, uint32_t(k)});
                // The late runs of the day before, in this day's seconds.
                if (time >= previousLength && runs(p.trips[k].service, day - 1))
                    station.push_back({time - previousLength, uint32_t(k) | kPreviousDay});
            }
            std::sort(station.begin(), station.end(),
                      [](const Departure& a, const Departure& b) { return a.time < b.time; });
            // starts holds each station's offset into departures, plus one closing entry, so
            // station s spans [starts[s], starts[s + 1]).
            starts.push_back(index->departures.size());
            index->departures.insert(index->departures.end(), station.begin(), station.end());
        }
        starts.push_back(index->departures.size());
    }
    // The index is built outside the lock, so two threads may build the same day; try_emplace
    // keeps the one stored first and both return it.
    std::lock_guard lock(cacheMutex_);
    if (cache_.size() >= kCachedDays) {
        // The day furthest from the one asked for goes.
        auto furthest = std::max_element(cache_.begin(), cache_.end(), [day](const auto& a, const auto& b) {
            return std::abs(a.first - day) < std::abs(b.first - day);
        });
        cache_.erase(furthest);
    }
    return cache_.try_emplace(day, std::move(index)).first->second;
}

std::optional<Timetable::Run> Timetable::nextRun(int index, size_t station, double t, int alight) const {
    const Pattern& p = pattern(index);
    const int32_t today = dayOf(t);
    for (int32_t day = today; day <= today + 1; ++day) {
        auto departures = dayIndex(day);
        const double start = dayStart(day);
        const auto& starts = departures->start[size_t(index)];
        auto begin = departures->departures.begin() + long(starts[station]);
        auto end = departures->departures.begin() + long(starts[station + 1]);
        const double s = t - start;
        // Departures are sorted by time, so lower_bound finds the first at or after t in this
        // day's seconds.
        auto it = std::lower_bound(begin, end, s, [](const Departure& d, double v) { return d.time < v; });
        for (; it != end; ++it) {
            const size_t trip = it->trip & ~kPreviousDay;
            // With alight given, a departure is skipped unless the alighting station lies further
            // on and the trip lets riders off there.
            if (alight >= 0 && (size_t(alight) <= station || !p.alightsAt(trip, size_t(alight)))) continue;
            // A kPreviousDay entry is the day before's run, so its times count from that day's
            // start.
            const int32_t runDay = (it->trip & kPreviousDay) ? day - 1 : day;
            return Run{int(trip), runDay, runDay == day ? start : dayStart(runDay)};
        }
    }
    return std::nullopt;
}

}  // namespace sim
