// The city of a published timetable, made of its routes, stops, shapes and trips.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <unordered_map>

#include "sim/City.h"
#include "sim/GtfsFeed.h"
#include "sim/Timetable.h"

namespace sim {

namespace {

constexpr int32_t kNoTime = Timetable::kNoTime;
constexpr int32_t kGtfsDay = 24 * 3600;
// A pattern with at least a quarter of the trips of the most frequent one runs often
// enough to be a direction's.
constexpr int kRegularShare = 4;
// A station lies on the first stretch of the shape this close to its nearest
// one, so that a loop's last stop is not taken for its first.
constexpr double kShapeSlackMetres = 30;
// A ride's pace when a pattern has no full trip to time it.
constexpr double kFallbackSpeed = 5;

void measure(Direction& d) {
    d.trackOffsets.assign(d.track.size(), 0);
    for (size_t i = 1; i < d.track.size(); ++i)
        d.trackOffsets[i] = d.trackOffsets[i - 1] + distanceMetres(d.track[i - 1], d.track[i]);
}

// Metres along the track of each station, never going back.
void placeStations(Direction& d) {
    d.stationOffsets.clear();
    size_t from = 0;
    double last = 0;
    for (const Station& s : d.stations) {
        struct Near {
            double metres;
            double offset;
            size_t segment;
        };
        std::vector<Near> near;
        for (size_t j = from; j + 1 < d.track.size(); ++j) {
            GeoPoint a = d.track[j], b = d.track[j + 1];
            MetresApart ab = metresApart(a, b), as = metresApart(a, s.position);
            double length2 = ab.north * ab.north + ab.east * ab.east;
            double f = length2 > 0 ? std::clamp((as.north * ab.north + as.east * ab.east) / length2, 0.0, 1.0) : 0;
            double metres = std::hypot(as.north - f * ab.north, as.east - f * ab.east);
            near.push_back({metres, d.trackOffsets[j] + f * (d.trackOffsets[j + 1] - d.trackOffsets[j]), j});
        }
        if (near.empty()) {
            d.stationOffsets.push_back(last);
            continue;
        }
        double best = std::min_element(near.begin(), near.end(), [](const Near& a, const Near& b) {
                          return a.metres < b.metres;
                      })->metres;
        const Near& chosen = *std::find_if(near.begin(), near.end(),
                                           [&](const Near& n) { return n.metres <= best + kShapeSlackMetres; });
        last = std::max(last, chosen.offset);
        from = chosen.segment;
        d.stationOffsets.push_back(last);
    }
}

std::string clockText(int32_t seconds) {
    char text[8];
    int minutes = (seconds / 60) % (24 * 60);
    std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60, minutes % 60);
    return text;
}

struct Built {
    Direction direction;
    Timetable::Pattern pattern;
    int32_t earliest = INT32_MAX, latest = INT32_MIN;
};

// The direction through the stops most trips call at, and every trip of the route
// in that direction timed at its stations: where a trip leaves out a station it
// passes it, where it calls at a stop the direction does not have, that call is
// not played.
Built buildDirection(const gtfs::Feed& feed, const std::vector<uint32_t>& trips) {
    std::map<std::vector<uint32_t>, int> patterns;
    auto stopsOf = [&](const gtfs::Trip& t) {
        std::vector<uint32_t> stops;
        for (uint32_t i = 0; i < t.stopTimeCount; ++i) stops.push_back(feed.stopTimes[t.firstStopTime + i].stop);
        return stops;
    };
    for (uint32_t t : trips) ++patterns[stopsOf(feed.trips[t])];
    // Short runs are often the most frequent; the direction is the longest pattern
    // that runs often enough to be the line's own, so that they fit inside it.
    int most = 0;
    for (const auto& [stops, count] : patterns) most = std::max(most, count);
    auto chosen = patterns.end();
    for (auto it = patterns.begin(); it != patterns.end(); ++it) {
        if (it->second * kRegularShare < most) continue;
        if (chosen == patterns.end() || it->first.size() > chosen->first.size() ||
            (it->first.size() == chosen->first.size() && it->second > chosen->second))
            chosen = it;
    }
    const std::vector<uint32_t>& stops = chosen->first;

    Built built;
    Direction& d = built.direction;
    std::map<int32_t, int> shapes;
    for (uint32_t t : trips)
        if (feed.trips[t].shape >= 0 && stopsOf(feed.trips[t]) == stops) ++shapes[feed.trips[t].shape];
    for (uint32_t s : stops) d.stations.push_back({0, feed.stops[s].name, feed.stops[s].position});
    if (!shapes.empty()) {
        auto shape = std::max_element(shapes.begin(), shapes.end(),
                                      [](const auto& a, const auto& b) { return a.second < b.second; });
        d.track = feed.shapes[size_t(shape->first)].points;
    }
    if (d.track.size() < 2)
        for (const Station& s : d.stations) d.track.push_back(s.position);
    measure(d);
    placeStations(d);

    Timetable::Pattern& p = built.pattern;
    p.stations = stops.size();
    const size_t n = stops.size();
    struct Timed {
        Timetable::Trip trip;
        std::vector<int32_t> arrivals, departures;
        std::vector<uint8_t> stopsAt;
    };
    std::vector<Timed> timed;
    for (uint32_t t : trips) {
        const gtfs::Trip& trip = feed.trips[t];
        Timed row{{trip.service, -1, -1}, std::vector<int32_t>(n, kNoTime), std::vector<int32_t>(n, kNoTime),
                  std::vector<uint8_t>(n, 0)};
        size_t next = 0;
        for (uint32_t k = 0; k < trip.stopTimeCount && next < n; ++k) {
            const gtfs::StopTime& st = feed.stopTimes[trip.firstStopTime + k];
            auto at = std::find(stops.begin() + long(next), stops.end(), st.stop);
            if (at == stops.end()) continue;
            size_t j = size_t(at - stops.begin());
            row.arrivals[j] = st.arrival;
            row.departures[j] = st.departure;
            row.stopsAt[j] = uint8_t(Timetable::kStops | (st.noPickup ? 0 : Timetable::kBoards) |
                                     (st.noDropOff ? 0 : Timetable::kAlights));
            if (row.trip.first < 0) row.trip.first = int32_t(j);
            // Stations passed since the last call, timed by their place on the track.
            if (row.trip.last >= 0) {
                size_t a = size_t(row.trip.last);
                double span = d.stationOffsets[j] - d.stationOffsets[a];
                for (size_t x = a + 1; x < j; ++x) {
                    double f = span > 0 ? (d.stationOffsets[x] - d.stationOffsets[a]) / span : double(x - a) / double(j - a);
                    row.arrivals[x] = row.departures[x] =
                        int32_t(std::lround(row.departures[a] + f * (st.arrival - row.departures[a])));
                }
            }
            row.trip.last = int32_t(j);
            next = j + 1;
        }
        if (row.trip.first < 0 || row.trip.first == row.trip.last) continue;
        timed.push_back(std::move(row));
    }
    std::sort(timed.begin(), timed.end(), [](const Timed& a, const Timed& b) {
        int32_t da = a.departures[size_t(a.trip.first)], db = b.departures[size_t(b.trip.first)];
        return da != db ? da < db : a.trip.first < b.trip.first;
    });
    const Timed* full = nullptr;
    for (Timed& row : timed) {
        p.trips.push_back(row.trip);
        p.arrivals.insert(p.arrivals.end(), row.arrivals.begin(), row.arrivals.end());
        p.departures.insert(p.departures.end(), row.departures.begin(), row.departures.end());
        p.stops.insert(p.stops.end(), row.stopsAt.begin(), row.stopsAt.end());
        built.earliest = std::min(built.earliest, row.departures[size_t(row.trip.first)]);
        built.latest = std::max(built.latest, row.arrivals[size_t(row.trip.last)]);
        if (!full && row.trip.first == 0 && row.trip.last == int32_t(n - 1)) full = &row;
    }
    for (size_t i = 0; i < n; ++i)
        p.typical.push_back(full ? full->arrivals[i] - full->departures[0] : d.stationOffsets[i] / kFallbackSpeed);
    return built;
}

}  // namespace

City::City(uint64_t seed, const gtfs::Feed& feed, const std::string& name, const std::string& code) : seed_(seed) {
    generate();
    addTimetabledCity(feed, name, code);
}

void City::addTimetabledCity(const gtfs::Feed& feed, const std::string& name, const std::string& code) {
    int nextDirectionId = 1001, nextStationId = 100001;
    for (const auto* group : {&lines_, &railLines_})
        for (const Line& line : *group)
            for (const Direction& d : line.directions) {
                nextDirectionId = std::max(nextDirectionId, d.id + 1);
                for (const Station& s : d.stations) nextStationId = std::max(nextStationId, s.id + 1);
            }
    // Round numbers, so that the two kinds of city are told apart at a glance.
    nextDirectionId = (nextDirectionId / 10000 + 1) * 10000;
    nextStationId = (nextStationId / 100000 + 1) * 100000;

    // The feed's time zone, else its clock as UTC.
    TimeZone zone = TimeZone::fixed(0);
    if (auto named = TimeZone::named(feed.agencies.front().timezone)) zone = *named;
    auto timetable = std::make_shared<Timetable>(zone, feed.services);

    // Trips by route and direction, in the feed's order of routes.
    std::vector<std::array<std::vector<uint32_t>, 2>> byRoute(feed.routes.size());
    for (uint32_t t = 0; t < feed.trips.size(); ++t)
        if (feed.trips[t].stopTimeCount >= 2) byRoute[feed.trips[t].route][size_t(feed.trips[t].direction)].push_back(t);

    std::vector<Line> lines;
    for (size_t r = 0; r < feed.routes.size(); ++r) {
        const gtfs::Route& route = feed.routes[r];
        Line line;
        line.cityCode = code;
        line.name = route.shortName.empty() ? route.longName : route.shortName;
        line.rail = false;
        line.open = true;
        int32_t earliest = INT32_MAX, latest = INT32_MIN;
        double metres = 0, seconds = 0;
        for (int direction = 0; direction < 2; ++direction) {
            if (byRoute[r][size_t(direction)].empty()) continue;
            Built built = buildDirection(feed, byRoute[r][size_t(direction)]);
            if (built.pattern.trips.empty()) continue;
            Direction& d = built.direction;
            d.id = nextDirectionId++;
            d.direction = direction;
            for (Station& s : d.stations) s.id = nextStationId++;
            earliest = std::min(earliest, built.earliest);
            latest = std::max(latest, built.latest);
            metres += d.stationOffsets.back();
            seconds += built.pattern.typical.back();
            d.timetable = timetable.get();
            d.pattern = timetable->add(std::move(built.pattern));
            line.directions.push_back(std::move(d));
        }
        if (line.directions.empty()) continue;
        if (latest - earliest >= kGtfsDay - 60) {
            // Round the clock: the night's trips run on into the next morning's.
            earliest = 0;
            latest = kGtfsDay - 60;
        }
        line.serviceTime = clockText(earliest) + "-" + clockText(latest);
        line.windows = {{(earliest / 60 * 60) % kGtfsDay, (latest / 60 * 60) % kGtfsDay}};
        line.speed = seconds > 0 ? metres / seconds : kFallbackSpeed;
        line.headway = 600;  // only the generated lines keep a headway; timetabled ones keep their trips
        lines.push_back(std::move(line));
    }

    // Every stop called at, once, for the station search and the stops near a rider.
    std::vector<bool> called(feed.stops.size(), false);
    for (const auto& st : feed.stopTimes) called[st.stop] = true;
    double south = 90, north = -90, west = 180, east = -180;
    for (size_t s = 0; s < feed.stops.size(); ++s) {
        if (!called[s]) continue;
        const gtfs::Stop& stop = feed.stops[s];
        timetableStops_.push_back({nextStationId++, stop.name, stop.position});
        south = std::min(south, stop.position.lat);
        north = std::max(north, stop.position.lat);
        west = std::min(west, stop.position.lng);
        east = std::max(east, stop.position.lng);
    }
    CityInfo info{name, code, {(south + north) / 2, (west + east) / 2}, "", City::kGridRadius, true};
    cities_.push_back(std::move(info));
    for (Line& line : lines) lines_.push_back(std::move(line));
    timetable_ = std::move(timetable);
    timetableCode_ = code;
}

}  // namespace sim
