#pragma once
// The buses of a line direction at a given time. They leave the first station at
// a fixed headway through the service hours, drive at the line's speed, wait a
// moment at every station and leave the road at the terminal, so the answer is a
// pure function of the time: asking twice for the same second gives the same buses.
// On a timetabled direction the buses are its trips on the road at that time, each
// between the stations its times put it, along the track.

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "sim/City.h"
#include "sim/Timetable.h"

namespace sim {

struct Bus {
    int carId = 0;        // the same vehicle keeps its id along its trip
    std::string number;   // its number plate
    int stationIndex = 0; // the station it is at, or has last left
    bool atStation = false;
    double offset = 0;    // metres along the track
    GeoPoint position;
    double speed = 0;     // metres per second; 0 while standing at a station
    double elapsed = 0;   // seconds since it left the first station
    // A bus of a timetabled direction keeps its trip, which may begin and end at
    // any of the direction's stations.
    Timetable::Run run;
    int lastStation = INT_MAX;
};

class Fleet {
public:
    static constexpr double kDwellSeconds = 20;
    // Local time of the cities served (China Standard Time, no daylight saving).
    static constexpr int kUtcOffsetSeconds = 8 * 3600;

    // Oldest departure first. None for a line without real-time service.
    static std::vector<Bus> busesOn(const Line& line, const Direction& direction, double now);
    // Seconds until the bus reaches the station at that index: 0 when it is there
    // or has passed it.
    static double secondsTo(const Line& line, const Direction& direction, const Bus& bus, int stationIndex);
    // Whether the bus has left the station at that index behind, or ends its trip
    // before it.
    static bool hasPassed(const Bus& bus, int stationIndex);
    // Seconds until the next bus reaches the station at that index (0 while one stands
    // there); none when that bus has not left the first station yet, or none runs.
    static std::optional<double> nextArrival(const Line& line, const Direction& direction, int stationIndex,
                                             double now);

    // The timetable the buses keep, which the journey planner reads too: seconds from
    // leaving the first station to reaching the station at that index, and the
    // earliest departure from the first station at or after t (seconds since 1970),
    // today's or the next day's; none for a line without service windows. Lines
    // without real-time service keep the same timetable.
    static double secondsToStation(const Line& line, const Direction& direction, size_t stationIndex);
    static std::optional<double> nextDeparture(const Line& line, double t);
};

}  // namespace sim
