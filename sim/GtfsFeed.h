#pragma once
// A published transit timetable (GTFS) as the simulator keeps it: agencies, routes,
// stops, services with their calendars, shapes and trips with their stop times.
// Read from a folder of the standard's CSV files (agency.txt, stops.txt...) or of
// JSON exports of the same tables (agency.json, stops.json...: one array of flat
// objects per table, field names as in the CSV headers).
//
// Compact: a stop time is a stop index and two times (12 bytes); names and ids are
// kept once per stop, route and trip, never per stop time. The files are read a
// row at a time, so a large stop_times table costs its rows, not its text.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sim/City.h"

namespace sim::gtfs {

struct Agency {
    std::string id;
    std::string name;
    std::string timezone;  // "America/New_York"
};

struct Stop {
    std::string id;
    std::string name;
    GeoPoint position;  // WGS-84, as published
};

struct Route {
    std::string id;
    std::string shortName;
    std::string longName;
    int type = 3;  // 3: bus
};

// When a service runs: on the weekdays of its calendar between two dates, with
// the exceptions of its calendar dates. Dates are days since 1970-01-01.
struct Service {
    std::string id;
    uint8_t weekdays = 0;  // bit 0 Monday ... bit 6 Sunday
    int32_t startDay = 0;
    int32_t endDay = -1;  // inclusive; before startDay when the service has no calendar row
    std::vector<std::pair<int32_t, bool>> exceptions;  // (day, runs), sorted by day
    bool runsOn(int32_t day) const;
};

struct Shape {
    std::vector<GeoPoint> points;  // in sequence
};

// Seconds after the service day's noon minus twelve hours; a trip after midnight
// has times past 24:00:00. Some calls let riders only on or only off (an express
// that picks up in the suburbs and drops off downtown).
struct StopTime {
    uint32_t stop = 0;
    int32_t arrival = 0;
    int32_t departure = 0;
    bool noPickup = false;   // pickup_type 1
    bool noDropOff = false;  // drop_off_type 1
};

struct Trip {
    std::string id;
    uint32_t route = 0;
    uint32_t service = 0;
    int32_t shape = -1;  // none
    int8_t direction = 0;  // direction_id, 0 when not given
    uint32_t firstStopTime = 0;  // into Feed::stopTimes, in stop sequence order
    uint32_t stopTimeCount = 0;
};

struct Feed {
    std::vector<Agency> agencies;
    std::vector<Stop> stops;
    std::vector<Route> routes;
    std::vector<Service> services;
    std::vector<Shape> shapes;
    std::vector<Trip> trips;
    std::vector<StopTime> stopTimes;
};

// A file of the feed that cannot be read: its message names the file, the row and
// what is wrong ("stop_times.txt, line 7: arrival_time \"7:6\" is not a time").
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the feed in a folder; throws Error for a missing table, a malformed file
// or a row that names what the feed does not have. shapes and either calendar or
// calendar_dates may be left out.
Feed load(const std::filesystem::path& folder);

// The feeds of several operators of one city as one: a stop that two feeds give the
// same stop_id is one stop; routes, services, shapes and trips stay each feed's own.
Feed merge(std::vector<Feed> feeds);

// "HH:MM:SS" (hours may pass 24, a single-digit hour is accepted) as seconds;
// -1 for anything else.
int32_t parseTime(std::string_view text);
// "YYYYMMDD" as days since 1970-01-01; none for anything else.
std::optional<int32_t> parseDate(std::string_view text);
// The civil date of a day since 1970-01-01 (0 Monday ... 6 Sunday for weekdayOf).
int weekdayOf(int32_t day);

}  // namespace sim::gtfs
