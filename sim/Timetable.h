#pragma once
// The scheduled trips of a city played from a published timetable, per line
// direction (a pattern): each trip's times at the direction's stations, as seconds
// of its service day, where it stops and where it only passes (times spread along
// the track between its stops), and the services that say on which days it runs.
// Times of a service day count from its noon minus twelve hours in the city's time
// zone, so a trip after midnight (25:10:00) belongs to the day before.
//
// Immutable once built, except for a small cache of the departures of recent days
// by station, which the journey planner searches; request threads share it.

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "sim/GtfsFeed.h"
#include "sim/TimeZone.h"

namespace sim {

class Timetable {
public:
    static constexpr int32_t kNoTime = std::numeric_limits<int32_t>::min();
    static constexpr uint8_t kStops = 4, kBoards = 1, kAlights = 2;

    struct Trip {
        uint32_t service = 0;
        int32_t first = 0;  // the stations it stops at first and last
        int32_t last = 0;
    };
    struct Pattern {
        size_t stations = 0;
        std::vector<Trip> trips;
        // trips x stations, row by row: kNoTime before the trip's first station and
        // after its last.
        std::vector<int32_t> arrivals, departures;
        // trips x stations: where the trip stops, whether riders may board (kBoards) and
        // alight (kAlights); 0 where it passes.
        std::vector<uint8_t> stops;
        // Seconds from the first station, as a full trip keeps them: what the
        // direction's typical timings read.
        std::vector<double> typical;
        int32_t arrival(size_t trip, size_t station) const { return arrivals[trip * stations + station]; }
        int32_t departure(size_t trip, size_t station) const { return departures[trip * stations + station]; }
        bool stopsAt(size_t trip, size_t station) const { return stops[trip * stations + station] != 0; }
        bool boardsAt(size_t trip, size_t station) const { return stops[trip * stations + station] & kBoards; }
        bool alightsAt(size_t trip, size_t station) const { return stops[trip * stations + station] & kAlights; }
    };
    // A trip on one service day.
    struct Run {
        int trip = -1;
        int32_t day = 0;
        double dayStart = 0;  // seconds since 1970 of the day's time 00:00:00
    };

    Timetable(TimeZone zone, std::vector<gtfs::Service> services);

    int add(Pattern pattern);
    const Pattern& pattern(int index) const { return patterns_[size_t(index)]; }

    // The local date (days since 1970) of a moment, and when a service day's times
    // begin.
    int32_t dayOf(double t) const;
    double dayStart(int32_t day) const;
    bool runs(uint32_t service, int32_t day) const;
    int32_t utcOffset(double t) const { return zone_.offsetAt(t); }

    // The runs of a pattern on the road at t: left their first station, not yet at
    // their last.
    std::vector<Run> running(int pattern, double t) const;
    // Seconds since 1970; none outside the run's stations.
    std::optional<double> arrival(int pattern, const Run& run, size_t station) const;
    std::optional<double> departure(int pattern, const Run& run, size_t station) const;
    // The first run that riders may board at the station leaving at or after t, and,
    // when alight is given, leave there later; searched over the day of t and the next.
    std::optional<Run> nextRun(int pattern, size_t station, double t, int alight = -1) const;

private:
    // The departures of one local day, station by station of every pattern, in
    // time order: that day's runs and the late runs of the day before.
    struct Departure {
        int32_t time;    // seconds after the day's start
        uint32_t trip;   // with kPreviousDay set for a run of the day before
    };
    static constexpr uint32_t kPreviousDay = 0x80000000u;
    struct DayIndex {
        std::vector<std::vector<size_t>> start;  // per pattern, per station, into departures (+1 at the end)
        std::vector<Departure> departures;
    };
    std::shared_ptr<const DayIndex> dayIndex(int32_t day) const;

    TimeZone zone_;
    std::vector<gtfs::Service> services_;
    std::vector<Pattern> patterns_;
    mutable std::mutex cacheMutex_;
    mutable std::map<int32_t, std::shared_ptr<const DayIndex>> cache_;
};

}  // namespace sim
