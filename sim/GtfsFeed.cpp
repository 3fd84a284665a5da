/*
 * Reads a feed folder into a Feed by running one Loader through the tables in a fixed order:
 * agencies, stops, routes, calendar, calendar dates, shapes, trips, then stop times. Each step
 * fills a vector of Feed and an id-to-position map, and later steps turn the ids a row names into
 * those positions. A trip's route, service and shape, and a stop time's trip and stop, must
 * therefore already have been read. Stop times are sorted into one contiguous run per trip, and
 * untimed ones are interpolated. merge joins loaded feeds by shifting their positions, and the
 * free helpers turn YYYYMMDD and HH:MM:SS text into day and second counts.
 */
#include "sim/GtfsFeed.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <memory>
#include <unordered_map>

#include "sim/GtfsTables.h"

namespace sim::gtfs {

namespace {

namespace fs = std::filesystem;

// Days since 1970-01-01 of a civil date (the proleptic Gregorian calendar).
int32_t daysFromCivil(int y, unsigned m, unsigned d) {
    // Counts years from March, so February and its leap day come last in the year; a January or
    // February date is treated as part of the previous year.
    y -= m <= 2;
    // Splits the year into 400-year eras of 146097 days each; subtracting 399 first makes the
    // division round down for negative years.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // Day of the year counted from March 1; (153*m+2)/5 yields the month starts with their
    // 31/30-day pattern. For 1970-01-01, m becomes 10 and doy is 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    // Day of the era, with a leap day every four years except centuries: 1969 is year 369 of its
    // era, giving 134685 + 92 - 3 + 306 = 135080.
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Shifts the count so 1970-01-01 is day 0: 4*146097 + 135080 - 719468 = 0.
    return era * 146097 + int32_t(doe) - 719468;
}

// Parses the whole text as T and gives none for an empty text, leftover characters, a value out of
// T's range, or leading blanks or '+', which from_chars refuses.
template <class T>
std::optional<T> number(std::string_view text) {
    T value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The table's file in the folder, CSV before JSON; empty when there is neither.
fs::path tableFile(const fs::path& folder, const char* name) {
    // Checked in this order, so a folder holding both agency.txt and agency.json reads the CSV
    // file.
    for (const char* extension : {".txt", ".json"}) {
        fs::path file = folder / (std::string(name) + extension);
        if (fs::is_regular_file(file)) return file;
    }
    return {};
}

// A missing required table throws; a missing optional one gives nullptr, which its step takes to
// mean no rows.
std::unique_ptr<Table> openTable(const fs::path& folder, const char* name, bool required) {
    fs::path file = tableFile(folder, name);
    if (file.empty()) {
        if (required) throw Error(std::string(name) + ".txt: the feed in " + folder.string() + " has no such table");
        return nullptr;
    }
    return Table::open(file);
}

// Reads a degree value within ±limit (90 for latitudes, 180 for longitudes); isfinite refuses the
// inf and nan that from_chars accepts for doubles. fail throws, so *v is reached only with a
// value.
double coordinate(const Table& t, std::string_view column, double limit) {
    std::string_view text = t.required(column);
    auto v = number<double>(text);
    if (!v || !std::isfinite(*v) || std::abs(*v) > limit)
        t.fail(std::string(column) + " \"" + std::string(text) + "\" is not a coordinate");
    return *v;
}

// An unsigned parse, so a value with a sign or above 4294967295 fails the row.
uint32_t columnWholeNumber(const Table& t, std::string_view column) {
    std::string_view text = t.required(column);
    auto v = number<uint32_t>(text);
    if (!v) t.fail(std::string(column) + " \"" + std::string(text) + "\" is not a whole number");
    return *v;
}

int32_t day(const Table& t, std::string_view column) {
    std::string_view text = t.required(column);
    auto d = parseDate(text);
    if (!d) t.fail(std::string(column) + " \"" + std::string(text) + "\" is not a date (YYYYMMDD)");
    return *d;
}

// Turns the id in a column into the position an earlier step recorded for it; an id that step
// never saw fails the row, naming where it was looked for.
template <class Map>
uint32_t lookUp(const Table& t, const Map& index, std::string_view column, const char* table) {
    std::string_view id = t.required(column);
    auto it = index.find(std::string(id));
    if (it == index.end()) t.fail(std::string(column) + " \"" + std::string(id) + "\" is not in " + table);
    return it->second;
}

class Loader {
public:
    explicit Loader(fs::path folder) : folder_(std::move(folder)) {}

    Feed run() {
        if (!fs::is_directory(folder_)) throw Error(folder_.string() + ": no such folder");
        agencies();
        stops();
        routes();
        calendar();
        calendarDates();
        // Checked only after both calendar tables, since either one alone may supply every
        // service, and each trip must name one.
        if (feed_.services.empty())
            throw Error("calendar.txt: the feed has neither calendar nor calendar_dates rows");
        // shapes must precede trips because a trip's shape_id is looked up in shapeIndex_; trips
        // precede stop times for the same reason.
        shapes();
        trips();
        stopTimes();
        return std::move(feed_);
    }

private:
    // agency_id may be blank, while name and timezone are required; the table needs at least one
    // row.
    void agencies() {
        auto t = openTable(folder_, "agency", true);
        while (t->next())
            feed_.agencies.push_back({std::string(t->optional("agency_id")), std::string(t->required("agency_name")),
                                      std::string(t->required("agency_timezone"))});
        if (feed_.agencies.empty()) throw Error("agency.txt: the feed names no agency");
    }

    void stops() {
        auto t = openTable(folder_, "stops", true);
        while (t->next()) {
            Stop s{std::string(t->required("stop_id")), std::string(t->optional("stop_name")),
                   {coordinate(*t, "stop_lat", 90), coordinate(*t, "stop_lon", 180)}};
            // The position is taken before push_back, so it is the new stop's index; emplace
            // returns false for an id already seen, and that fails the row.
            if (!stopIndex_.emplace(s.id, uint32_t(feed_.stops.size())).second)
                t->fail("stop_id \"" + s.id + "\" comes twice");
            feed_.stops.push_back(std::move(s));
        }
    }

    void routes() {
        auto t = openTable(folder_, "routes", true);
        while (t->next()) {
            // The type starts at the bus default but is always replaced by route_type, which must
            // be a non-negative integer.
            Route r{std::string(t->required("route_id")), std::string(t->optional("route_short_name")),
                    std::string(t->optional("route_long_name")), 3};
            if (r.shortName.empty() && r.longName.empty())
                t->fail("the route has neither route_short_name nor route_long_name");
            auto type = number<int>(t->required("route_type"));
            if (!type || *type < 0) t->fail("route_type \"" + std::string(t->required("route_type")) + "\" is not a number");
            r.type = *type;
            if (!routeIndex_.emplace(r.id, uint32_t(feed_.routes.size())).second)
                t->fail("route_id \"" + r.id + "\" comes twice");
            feed_.routes.push_back(std::move(r));
        }
    }

    // Gets the service for an id, creating it on first sight with no weekdays and endDay -1 below
    // startDay 0, so a service found only in calendar_dates runs on its added dates alone. The
    // reference lasts only until the next call, which may grow services.
    Service& service(std::string_view id) {
        auto [it, inserted] = serviceIndex_.try_emplace(std::string(id), uint32_t(feed_.services.size()));
        if (inserted) feed_.services.push_back({std::string(id), 0, 0, -1, {}});
        return feed_.services[it->second];
    }

    void calendar() {
        auto t = openTable(folder_, "calendar", false);
        if (!t) return;
        static constexpr const char* kDays[] = {"monday", "tuesday", "wednesday", "thursday",
                                                "friday", "saturday", "sunday"};
        while (t->next()) {
            std::string_view id = t->required("service_id");
            // Tested before service(), which would insert the id; only earlier calendar rows can
            // be in the map here, because calendar_dates is read later.
            if (serviceIndex_.contains(std::string(id))) t->fail("service_id \"" + std::string(id) + "\" comes twice");
            Service& s = service(id);
            for (int i = 0; i < 7; ++i) {
                std::string_view flag = t->required(kDays[i]);
                if (flag != "0" && flag != "1") t->fail(std::string(kDays[i]) + " \"" + std::string(flag) + "\" is not 0 or 1");
                // Bit i follows kDays with Monday at bit 0, matching weekdayOf: a row with only
                // saturday and sunday set gives 0b1100000.
                if (flag == "1") s.weekdays |= uint8_t(1 << i);
            }
            s.startDay = day(*t, "start_date");
            s.endDay = day(*t, "end_date");
            if (s.endDay < s.startDay) t->fail("end_date is before start_date");
        }
    }

    void calendarDates() {
        auto t = openTable(folder_, "calendar_dates", false);
        if (!t) return;
        while (t->next()) {
            // The id may match a calendar row or create a new service, and one service may take
            // any number of exception rows.
            Service& s = service(t->required("service_id"));
            int32_t d = day(*t, "date");
            std::string_view kind = t->required("exception_type");
            if (kind != "1" && kind != "2") t->fail("exception_type \"" + std::string(kind) + "\" is not 1 or 2");
            // Stored as (day, runs): exception_type 1 adds the day and 2 removes it.
            s.exceptions.emplace_back(d, kind == "1");
        }
        // runsOn binary-searches the exceptions, so each list must be sorted by day; the stable
        // sort keeps file order for a day given twice, and runsOn then uses the first.
        for (auto& s : feed_.services) std::stable_sort(s.exceptions.begin(), s.exceptions.end(),
                                                        [](auto& a, auto& b) { return a.first < b.first; });
    }

    void shapes() {
        auto t = openTable(folder_, "shapes", false);
        if (!t) return;
        struct Point {
            uint32_t shape;
            uint32_t sequence;
            GeoPoint position;
        };
        std::vector<Point> points;
        while (t->next()) {
            std::string_view id = t->required("shape_id");
            // A shape's position is the number of distinct shape_ids seen before it, in order of
            // first appearance.
            auto [it, inserted] = shapeIndex_.try_emplace(std::string(id), uint32_t(shapeIndex_.size()));
            points.push_back({it->second,
                              columnWholeNumber(*t, "shape_pt_sequence"),
                              {coordinate(*t, "shape_pt_lat", 90), coordinate(*t, "shape_pt_lon", 180)}});
        }
        // Points may come in any order; sorting stably by shape, then shape_pt_sequence, lets one
        // pass append each shape's points in order, and equal sequences keep file order.
        std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) {
            return a.shape != b.shape ? a.shape < b.shape : a.sequence < b.sequence;
        });
        // Sized by the number of ids, so every position in shapeIndex_ is valid.
        feed_.shapes.resize(shapeIndex_.size());
        for (const Point& p : points) feed_.shapes[p.shape].points.push_back(p.position);
    }

    void trips() {
        auto t = openTable(folder_, "trips", true);
        while (t->next()) {
            Trip trip;
            trip.id = std::string(t->required("trip_id"));
            trip.route = lookUp(*t, routeIndex_, "route_id", "routes");
            trip.service = lookUp(*t, serviceIndex_, "service_id", "calendar or calendar_dates");
            // shape_id is optional; without one, shape stays -1.
            if (std::string_view shape = t->optional("shape_id"); !shape.empty())
                trip.shape = int32_t(lookUp(*t, shapeIndex_, "shape_id", "shapes"));
            std::string_view direction = t->optional("direction_id");
            if (direction != "" && direction != "0" && direction != "1")
                t->fail("direction_id \"" + std::string(direction) + "\" is not 0 or 1");
            // A blank or 0 direction_id gives 0.
            trip.direction = direction == "1" ? 1 : 0;
            if (!tripIndex_.emplace(trip.id, uint32_t(feed_.trips.size())).second)
                t->fail("trip_id \"" + trip.id + "\" comes twice");
            feed_.trips.push_back(std::move(trip));
        }
    }

    // Rows may come in any order; they are gathered compactly, then sorted by trip
    // and sequence. A stop time without times (allowed between timed stops) gets
    // times spread evenly between its trip's timed neighbours.
    void stopTimes() {
        auto t = openTable(folder_, "stop_times", true);
        struct Row {
            uint32_t trip;
            uint32_t sequence;
            StopTime time;
        };
        std::vector<Row> rows;
        while (t->next()) {
            Row row{};
            // Ids are resolved to positions as each row is read, so a gathered row holds only
            // numbers and no id text.
            row.trip = lookUp(*t, tripIndex_, "trip_id", "trips");
            row.time.stop = lookUp(*t, stopIndex_, "stop_id", "stops");
            row.sequence = columnWholeNumber(*t, "stop_sequence");
            // A blank time column gives -1, which marks the stop as untimed; text that parseTime
            // refuses fails the row.
            auto timeOf = [&](const char* column) {
                std::string_view text = t->optional(column);
                if (text.empty()) return int32_t(-1);
                int32_t seconds = parseTime(text);
                if (seconds < 0) t->fail(std::string(column) + " \"" + std::string(text) + "\" is not a time (HH:MM:SS)");
                return seconds;
            };
            // Blank and 0 to 3 are accepted, but only 1 sets the flag; 2 and 3 leave riding
            // allowed.
            auto none = [&](const char* column) {
                std::string_view kind = t->optional(column);
                if (kind != "" && kind != "0" && kind != "1" && kind != "2" && kind != "3")
                    t->fail(std::string(column) + " \"" + std::string(kind) + "\" is not 0, 1, 2 or 3");
                return kind == "1";
            };
            row.time.noPickup = none("pickup_type");
            row.time.noDropOff = none("drop_off_type");
            row.time.arrival = timeOf("arrival_time");
            row.time.departure = timeOf("departure_time");
            // One given time stands for both; with neither given, both stay -1 for fillTimes to
            // fill.
            if (row.time.arrival < 0) row.time.arrival = row.time.departure;
            if (row.time.departure < 0) row.time.departure = row.time.arrival;
            // An untimed row has -1 for both times and passes this check.
            if (row.time.departure < row.time.arrival) t->fail("departure_time is before arrival_time");
            rows.push_back(row);
        }
        // The stable sort groups each trip's rows in sequence order, and because trip positions
        // follow trips.txt, stopTimes ends up in that trip order.
        std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
            return a.trip != b.trip ? a.trip < b.trip : a.sequence < b.sequence;
        });
        // Errors found after the table is read name only the file, since no single row is current
        // any more.
        const std::string file = tableFile(folder_, "stop_times").filename().string();
        feed_.stopTimes.reserve(rows.size());
        // Each pass takes one trip's run [i, end) and records where it starts in stopTimes; a trip
        // with no rows keeps firstStopTime 0 and stopTimeCount 0.
        for (size_t i = 0; i < rows.size();) {
            size_t end = i;
            while (end < rows.size() && rows[end].trip == rows[i].trip) ++end;
            Trip& trip = feed_.trips[rows[i].trip];
            trip.firstStopTime = uint32_t(feed_.stopTimes.size());
            trip.stopTimeCount = uint32_t(end - i);
            for (size_t k = i; k < end; ++k) {
                // After sorting, a repeated stop_sequence in a trip sits next to its twin, so
                // comparing neighbours finds it.
                if (k > i && rows[k].sequence == rows[k - 1].sequence)
                    throw Error(file + ": trip \"" + trip.id + "\" has stop_sequence " +
                                std::to_string(rows[k].sequence) + " twice");
                feed_.stopTimes.push_back(rows[k].time);
            }
            // Runs on the slice just appended; the group is never empty, so n is at least 1 in
            // fillTimes.
            fillTimes(file, trip);
            i = end;
        }
    }

    // Fills each gap of untimed stops by linear interpolation between the timed stops around it,
    // and refuses a trip whose timed stops go backwards.
    void fillTimes(const std::string& file, const Trip& trip) {
        StopTime* times = feed_.stopTimes.data() + trip.firstStopTime;
        const size_t n = trip.stopTimeCount;
        // Interpolation needs a timed stop at each end; in a one-stop trip the same stop is both
        // ends.
        if (times[0].arrival < 0 || times[n - 1].arrival < 0)
            throw Error(file + ": trip \"" + trip.id + "\" has no time at its first or last stop");
        // timed is the index of the last stop with a time; each later timed stop k closes the gap
        // after it.
        size_t timed = 0;
        for (size_t k = 1; k < n; ++k) {
            if (times[k].arrival < 0) continue;
            // Compares arrival at k with departure at the previous timed stop, so equal times
            // pass; the message gives the 1-based position in the trip, not the stop_sequence
            // value.
            if (times[k].arrival < times[timed].departure)
                throw Error(file + ": trip \"" + trip.id + "\" goes back in time at stop_sequence position " +
                            std::to_string(k + 1));
            for (size_t j = timed + 1; j < k; ++j) {
                // f is the fraction of the way through the gap: with departure 36000 at timed,
                // arrival 36600 at k and k - timed = 3, the two stops between get 36200 and 36400
                // as both arrival and departure.
                double f = double(j - timed) / double(k - timed);
                times[j].arrival = times[j].departure =
                    int32_t(std::lround(times[timed].departure + f * (times[k].arrival - times[timed].departure)));
            }
            timed = k;
        }
    }

    fs::path folder_;
    Feed feed_;
    std::unordered_map<std::string, uint32_t> stopIndex_, routeIndex_, serviceIndex_, shapeIndex_, tripIndex_;
};

}  // namespace

// An exception for the day wins either way; otherwise the day must lie in [startDay, endDay] and
// have its weekday bit set. For a service without a calendar row, endDay -1 is below startDay 0,
// so only added days run.
bool Service::runsOn(int32_t d) const {
    auto it = std::lower_bound(exceptions.begin(), exceptions.end(), d,
                               [](const std::pair<int32_t, bool>& e, int32_t value) { return e.first < value; });
    if (it != exceptions.end() && it->first == d) return it->second;
    return d >= startDay && d <= endDay && (weekdays & (1 << weekdayOf(d)));
}

int32_t parseTime(std::string_view text) {
    size_t first = text.find(':');
    // The first colon may sit at index 1 to 3, giving 1 to 3 hour digits; after it there must be
    // exactly two minute digits, a colon and two second digits.
    if (first == std::string_view::npos || first == 0 || first > 3) return -1;
    if (text.size() != first + 6 || text[first + 3] != ':') return -1;
    auto h = number<int32_t>(text.substr(0, first));
    auto m = number<int32_t>(text.substr(first + 1, 2));
    auto s = number<int32_t>(text.substr(first + 4, 2));
    // from_chars lets a '-' through for signed types, so the negative checks are needed.
    if (!h || !m || !s || *h < 0 || *m < 0 || *m > 59 || *s < 0 || *s > 59) return -1;
    // For "25:10:05": 25*3600 + 10*60 + 5 = 90605.
    return *h * 3600 + *m * 60 + *s;
}

std::optional<int32_t> parseDate(std::string_view text) {
    if (text.size() != 8) return std::nullopt;
    auto y = number<int>(text.substr(0, 4));
    auto m = number<unsigned>(text.substr(4, 2));
    auto d = number<unsigned>(text.substr(6, 2));
    if (!y || !m || !d || *m < 1 || *m > 12 || *d < 1 || *d > 31) return std::nullopt;
    // February allows 29 here and the leap test narrows it, so 20240229 is accepted while 20230229
    // and 20240431 give none.
    static constexpr unsigned kDaysIn[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (*y % 4 == 0 && *y % 100 != 0) || *y % 400 == 0;
    if (*d > kDaysIn[*m - 1] || (*m == 2 && *d == 29 && !leap)) return std::nullopt;
    return daysFromCivil(*y, *m, *d);
}

// In C++, d % 7 is negative for days before 1970, so 7 is added before the final modulo: day -1
// gives (-1 + 7 + 3) % 7 = 2, a Wednesday.
int weekdayOf(int32_t d) {
    // 1970-01-01 was a Thursday (3 when Monday is 0).
    return int(((d % 7) + 7 + 3) % 7);
}

Feed load(const std::filesystem::path& folder) { return Loader(folder).run(); }

Feed merge(std::vector<Feed> feeds) {
    if (feeds.empty()) return {};
    // The first feed is taken whole and keeps its positions; every later feed is appended after
    // it.
    Feed all = std::move(feeds.front());
    std::unordered_map<std::string, uint32_t> stopIndex;
    for (uint32_t i = 0; i < all.stops.size(); ++i) stopIndex.emplace(all.stops[i].id, i);
    for (size_t f = 1; f < feeds.size(); ++f) {
        Feed& feed = feeds[f];
        std::vector<uint32_t> stops;
        for (auto& stop : feed.stops) {
            // A stop id already present maps to the existing stop, which keeps the earlier feed's
            // name and position; a new id is appended. stops[i] becomes the merged position of
            // this feed's stop i.
            auto [it, inserted] = stopIndex.try_emplace(stop.id, uint32_t(all.stops.size()));
            if (inserted) all.stops.push_back(std::move(stop));
            stops.push_back(it->second);
        }
        // Offsets are taken before this feed's routes, services, shapes and stop times are
        // appended, so they equal the positions where its first elements will land.
        const auto routes = uint32_t(all.routes.size()), services = uint32_t(all.services.size());
        const auto shapes = int32_t(all.shapes.size());
        const auto times = uint32_t(all.stopTimes.size());
        for (auto& trip : feed.trips) {
            trip.route += routes;
            trip.service += services;
            // A trip without a shape keeps -1.
            if (trip.shape >= 0) trip.shape += shapes;
            trip.firstStopTime += times;
            all.trips.push_back(std::move(trip));
        }
        for (auto time : feed.stopTimes) {
            // Stop positions go through the remapping table instead of an offset, because stops
            // with shared ids collapse into one.
            time.stop = stops[time.stop];
            all.stopTimes.push_back(time);
        }
        auto append = [](auto& to, auto& from) { std::move(from.begin(), from.end(), std::back_inserter(to)); };
        append(all.agencies, feed.agencies);
        append(all.routes, feed.routes);
        append(all.services, feed.services);
        append(all.shapes, feed.shapes);
    }
    return all;
}

}  // namespace sim::gtfs
