#pragma once
// The fictional cities the simulator serves: their bus lines, each in one or two
// directions with stations, tracks, service hours and fares, all generated from a
// seed so that a seed always gives the same city. Immutable once built, so request
// threads read it without a lock.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sim {

class Timetable;
namespace gtfs {
struct Feed;
}

// A position in the map's coordinate system, in degrees.
struct GeoPoint {
    double lat = 0;
    double lng = 0;
};

// How far b lies from a, in metres northwards and eastwards (equirectangular; the
// city is small).
struct MetresApart {
    double north = 0;
    double east = 0;
};
MetresApart metresApart(GeoPoint a, GeoPoint b);
// Metres between two nearby points.
double distanceMetres(GeoPoint a, GeoPoint b);
// A rider's position as the application sends it, in the map platform's coordinates
// (BD-09), in the coordinates of the city's data. The generated cities are in China
// and keep the map platform's coordinates: it is the position as sent. Outside China
// the map platform's shift of BD-09 (the application applies it everywhere) is taken
// back off: a city from a published timetable keeps WGS-84 as published, and there
// GCJ-02 is WGS-84.
GeoPoint riderPosition(GeoPoint mapPlatform);

struct Station {
    int id = 0;
    std::string name;
    GeoPoint position;
};

struct Direction {
    int id = 0;
    int direction = 0;              // 0 outbound, 1 the way back
    std::vector<Station> stations;  // in the order buses call at them
    std::vector<GeoPoint> track;    // street polyline through every station
    std::vector<double> trackOffsets;    // metres along the track of each track point
    std::vector<double> stationOffsets;  // metres along the track of each station
    double length() const { return trackOffsets.empty() ? 0 : trackOffsets.back(); }
    GeoPoint pointAt(double offset) const;  // on the track, clamped to its ends
    int stationIndex(int stationId) const;  // -1 when the station is not on it
    // A direction of a city from a published timetable keeps its trips there, as
    // that pattern; the generated cities' directions run at their line's headway.
    const Timetable* timetable = nullptr;
    int pattern = -1;
};

// A service range in seconds after local midnight; an end before the begin runs
// past midnight.
struct ServiceWindow {
    int begin = 0;
    int end = 0;
};

struct Line {
    std::string cityCode;
    std::string name;
    std::string originalName;  // the name before a renaming, else empty
    std::string price;         // yuan, as text
    std::string serviceTime;   // "06:30-22:30", ranges joined by ","
    std::vector<ServiceWindow> windows;
    bool open = true;           // real-time service
    bool microDegrees = false;  // its stations are sent in micro-degrees
    double speed = 0;           // metres per second between stations
    int headway = 0;            // seconds between departures
    std::string platePrefix;    // of its buses' number plates
    bool rail = false;          // a metro line: only the map service's planner knows it
    std::vector<Direction> directions;  // one or two
    // The other direction of a two-way line, else nullptr.
    const Direction* opposite(const Direction& d) const;
};

struct CityInfo {
    std::string name;
    std::string code;
    GeoPoint center;
    std::string platePrefix;
    // Blocks of streets west of the centre (City::kGridRadius unless the city reaches
    // further), as City::kGridRadius reaches in every other direction.
    int westBlocks = 16;
    bool timetabled = false;  // played from a published timetable
};

class City {
public:
    static constexpr uint64_t kDefaultSeed = 20240501;
    // Lines run on a grid of city blocks about half a kilometre wide around each
    // city's centre; a station is a place on the grid.
    static constexpr double kBlockLat = 0.0045;
    static constexpr double kBlockLng = 0.0050;
    static constexpr int kGridRadius = 16;
    // The default city. Its streets reach 40 blocks west, over the western district
    // where the car service keeps its cars: the box the car service's search asks for
    // is fixed at 113.869202-113.926602 E, 22.459776-22.591483 N.
    static constexpr const char* kDefaultCityCode = "860515";
    static constexpr GeoPoint kDefaultCityCenter{22.5431, 114.0579};
    static constexpr int kDefaultCityWestBlocks = 40;

    explicit City(uint64_t seed = kDefaultSeed);
    // The generated cities and, after them, the city of a published timetable under
    // that name and code: a line per route that has trips, a direction per
    // direction_id through the stops most of its trips call at, along their shape.
    City(uint64_t seed, const gtfs::Feed& feed, const std::string& name, const std::string& code);

    uint64_t seed() const { return seed_; }
    const std::vector<CityInfo>& cities() const { return cities_; }
    const CityInfo* cityByCode(std::string_view code) const;
    const CityInfo& nearestCity(GeoPoint p) const;

    // The bus lines, which the operator's bus API serves.
    const std::vector<Line>& lines() const { return lines_; }
    std::vector<const Line*> linesOf(std::string_view cityCode) const;
    // The metro lines of a city, which only the map service plans with. They are
    // made after every bus line, so they leave the bus lines of a seed as they were.
    std::vector<const Line*> railLinesOf(std::string_view cityCode) const;
    const Line* line(std::string_view cityCode, std::string_view name) const;  // exact name
    // The line of that exact name when there is one, else every line of the city
    // whose name contains the text. A trailing "路" is not part of any name.
    std::vector<const Line*> search(std::string_view cityCode, std::string_view name) const;

    struct Found {
        const Line* line = nullptr;
        const Direction* direction = nullptr;
        explicit operator bool() const { return direction != nullptr; }
    };
    Found direction(int directionId) const;

    // Every stop the trips of a timetabled city call at, whether or not a direction
    // passes it; none for a generated city.
    const std::vector<Station>& stopsOf(std::string_view cityCode) const;
    // The trips of the timetabled city, when there is one.
    const Timetable* timetable() const { return timetable_.get(); }

private:
    void generate();
    void addTimetabledCity(const gtfs::Feed& feed, const std::string& name, const std::string& code);

    uint64_t seed_;
    std::vector<CityInfo> cities_;
    std::vector<Line> lines_;
    std::vector<Line> railLines_;
    std::shared_ptr<const Timetable> timetable_;
    std::string timetableCode_;
    std::vector<Station> timetableStops_;
};

}  // namespace sim
