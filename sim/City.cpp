/*
 * Builds a simulated transit map that is the same for the same seed. For each city spec, bus lines
 * are random walks over a block grid. A per-city place register turns each block into a named,
 * jittered station. Each route is then laid as track with cumulative metre offsets. Metro lines
 * run straight through the centre and reuse the same registers, so lines crossing a block share
 * its station name. The constructor runs generate once to fill the city, line and rail lists, and
 * the lookups then search those lists by code, name or direction id.
 */
#include "sim/City.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <random>

#include "kit/location/CoordinateConversion.h"

namespace sim {

namespace {

// Degree-to-metre factors used by metresApart; the longitude factor is scaled by the cosine of the
// mean latitude there.
constexpr double kMetresPerDegreeLat = 110574.0;
constexpr double kMetresPerDegreeLngAtEquator = 111320.0;

// A station is a place on the grid, so lines that cross a block share its station name.
constexpr double kBlockLat = City::kBlockLat;
constexpr double kBlockLng = City::kBlockLng;
constexpr int kGridRadius = City::kGridRadius;
// The way back stops across the street.
constexpr GeoPoint kOppositeSide{0.00012, 0.00010};

// twoWay adds a return direction in addDirections; the other fields are copied onto the Line as
// they are.
struct LineSpec {
    const char* name;
    const char* originalName;
    const char* serviceTime;
    const char* price;
    bool open;
    bool twoWay;
    bool microDegrees;
};

struct CitySpec {
    const char* name;
    const char* code;
    GeoPoint center;
    const char* platePrefix;
    std::vector<LineSpec> lines;
};

// Built once on first use. Cities and lines are generated in this order, each taking draws from
// one shared Random, so reordering or inserting an entry changes every line generated after it for
// a given seed.
const std::vector<CitySpec>& citySpecs() {
    static const std::vector<CitySpec> specs = {
        {"深圳", City::kDefaultCityCode, City::kDefaultCityCenter, "粤B",
         {
             {"1", "", "06:30-22:30", "2", true, true, false},
             {"2", "", "06:30-22:30", "2", true, true, false},
             {"3", "", "06:00-23:00", "2", true, true, true},
             {"5", "", "06:30-21:30", "2", false, true, false},
             {"10", "", "06:30-22:30", "2", true, true, false},
             {"12", "", "06:30-22:00", "2", true, true, false},
             {"15", "", "07:00-21:00", "1", true, false, false},
             {"21", "", "06:30-22:30", "2", false, true, false},
             {"26", "", "06:00-23:00", "2", true, true, true},
             {"38", "", "06:30-22:30", "2.5", true, true, false},
             {"62", "", "06:30-22:30", "2", true, true, false},
             {"101", "", "06:00-23:30", "2", true, true, false},
             {"113", "", "06:30-21:30", "2", false, true, false},
             {"202", "M202", "06:30-22:30", "2", true, true, false},
             {"233", "", "06:30-22:30", "2.5", true, true, false},
             {"M10", "", "06:30-22:30", "2", true, true, false},
             {"M101", "", "06:30-22:30", "2", true, true, false},
             {"M102", "", "06:30-22:00", "2", true, true, true},
             {"M133", "", "07:00-21:00", "2", false, true, false},
             {"M201", "", "06:30-22:30", "2", true, true, false},
             {"M372", "372", "06:30-22:30", "2", true, true, false},
             {"B601", "", "07:00-20:00", "1", true, false, false},
             {"B888", "", "06:30-22:30", "1", true, true, false},
             {"E11", "", "07:00-21:00", "5", true, true, false},
             {"E26", "", "07:00-21:00", "5", true, true, false},
             {"高峰专线3", "", "07:00-09:30", "3", true, false, false},
             {"高峰专线12", "", "07:00-09:00,17:30-19:30", "3", true, true, false},
             {"高峰专线36", "", "07:00-09:00", "3", false, false, false},
             {"N6", "", "22:30-05:30", "2", true, true, false},
             {"机场7线", "", "06:00-23:00", "10", true, false, true},
         }},
        {"广州", "862307", {23.1291, 113.2644}, "粤A",
         {
             {"1", "", "06:00-22:30", "2", true, true, false},
             {"2", "", "06:00-22:30", "2", true, true, false},
             {"B1", "", "06:30-22:00", "2", true, true, false},
         }},
        {"北京", "860201", {39.9042, 116.4074}, "京A",
         {
             {"1", "", "05:00-23:00", "1", true, true, false},
             {"52", "", "05:30-23:00", "1", true, true, false},
             {"特2", "", "06:00-22:00", "1", false, true, false},
         }},
    };
    return specs;
}

// Metro lines run straight across town with a station every second block; those of
// a city cross at its centre, where riders change between them. Blocks are
// (north, east) steps from the centre.
struct RailSpec {
    // first is the block of the first station and step is the block offset to the next one.
    const char* cityCode;
    const char* name;
    std::pair<int, int> first;
    std::pair<int, int> step;
    int stations;
};

// Both lines run from block -14 to 14 in steps of 2, so station 8 of each sits at block (0, 0),
// the centre. The city code must match one in citySpecs, or placesByCity.at throws during
// generate.
const std::vector<RailSpec>& railSpecs() {
    static const std::vector<RailSpec> specs = {
        {"860515", "地铁1号线", {0, -14}, {0, 2}, 15},  // west to east
        {"860515", "地铁2号线", {-14, 0}, {2, 0}, 15},  // south to north
    };
    return specs;
}

constexpr const char* kRailServiceTime = "06:00-23:30";
constexpr double kRailSpeed = 14;  // metres per second between stations
// Same unit as the bus headways in generate, which are whole minutes times 60.
constexpr int kRailHeadway = 300;

const std::array<const char*, 50> kPlaceNames = {
    "华强", "科技", "深大", "福田", "罗湖", "南山", "宝安", "龙华", "西丽", "蛇口",
    "车公", "莲花", "香蜜", "竹子", "梅林", "景田", "侨城", "白石", "上沙", "下沙",
    "岗厦", "园岭", "八卦", "笋岗", "布吉", "翠竹", "东门", "大剧院", "赤尾", "皇岗",
    "新洲", "石厦", "益田", "沙尾", "红荔", "红树", "海月", "后海", "登良", "桃园",
    "大新", "鲤鱼门", "前海", "留仙", "塘朗", "大学城", "松坪", "高新", "桂庙", "南头"};
const std::array<const char*, 28> kPlaceKinds = {
    "北", "南", "东", "西", "路口", "村", "中心", "公园", "地铁站", "医院",
    "小学", "花园", "北门", "大厦", "总站", "市场", "广场", "站", "立交", "天桥",
    "工业区", "新村", "口岸", "码头", "街道办", "中学", "商场", "社区"};

// mt19937_64 is specified bit for bit; the standard distributions are not, so
// the few draws needed are made here to keep a seed's city the same everywhere.
class Random {
public:
    // unit keeps the top 53 bits of a draw, giving a double in [0, 1).
    explicit Random(uint64_t seed) : engine_(seed) {}
    double unit() { return double(engine_() >> 11) * 0x1.0p-53; }
    // Inclusive of both ends: between(6, 15) takes a draw modulo 10 and adds 6. Requires hi >= lo.
    int between(int lo, int hi) { return lo + int(engine_() % uint64_t(hi - lo + 1)); }
    bool chance(double p) { return unit() < p; }
    template <class T>
    void shuffle(std::vector<T>& v) {
        // Fisher-Yates from the back, with one draw per position above the first.
        for (size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[size_t(engine_() % i)]);
    }

private:
    std::mt19937_64 engine_;
};

// Each range must be exactly "HH:MM-HH:MM", with ranges separated by commas; other text makes
// std::stoi throw. Results are seconds after midnight: "07:00-09:00,17:30-19:30" gives {25200,
// 32400} and {63000, 70200}. "22:30-05:30" gives {81000, 19800}, with the end before the start.
// Empty text gives no windows.
std::vector<ServiceWindow> parseServiceTime(std::string_view text) {
    auto minutes = [](std::string_view hhmm) {
        return std::stoi(std::string(hhmm.substr(0, 2))) * 60 + std::stoi(std::string(hhmm.substr(3, 2)));
    };
    std::vector<ServiceWindow> windows;
    while (!text.empty()) {
        size_t comma = text.find(',');
        std::string_view range = text.substr(0, comma);
        windows.push_back({minutes(range.substr(0, 5)) * 60, minutes(range.substr(6, 5)) * 60});
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    return windows;
}

using Block = std::pair<int, int>;

// Places are named as lines first reach them, from a shuffled list, so each city
// gets its own map of names.
class PlaceRegister {
public:
    // The 50 × 28 = 1400 combined names are shuffled once per city. This takes draws from the
    // shared Random, so building a register shifts every later line.
    PlaceRegister(const CitySpec& city, Random& random) : city_(city), random_(random) {
        for (const char* place : kPlaceNames)
            for (const char* kind : kPlaceKinds) names_.push_back(std::string(place) + kind);
        random_.shuffle(names_);
    }

    // A station at the place with that block, without an id: each direction numbers
    // its own stops.
    const Station& at(Block block) {
        // std::map nodes do not move, so the returned reference stays valid after later blocks are
        // added. A block seen before keeps its first name and position.
        auto [it, inserted] = places_.try_emplace(block);
        if (inserted) {
            // Names follow the order in which blocks are first reached and wrap after 1400 places.
            it->second.name = names_[(places_.size() - 1) % names_.size()];
            // The jitter is (unit − 0.5) × 0.4 of a block, so a station lies within ±20% of a
            // block from its grid point.
            it->second.position = {
                city_.center.lat + block.first * kBlockLat + (random_.unit() - 0.5) * kBlockLat * 0.4,
                city_.center.lng + block.second * kBlockLng + (random_.unit() - 0.5) * kBlockLng * 0.4};
        }
        return it->second;
    }

private:
    const CitySpec& city_;
    Random& random_;
    std::vector<std::string> names_;
    std::map<Block, Station> places_;
};

// A walk over the grid that never revisits a block and mostly keeps its heading,
// like a bus route across town.
std::vector<Block> walkRoute(Random& random, int stationCount) {
    static constexpr std::array<Block, 8> kHeadings = {
        Block{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    static constexpr std::array<int, 5> kTurns = {0, 1, -1, 2, -2};
    for (;;) {
        std::vector<Block> route{{random.between(-10, 10), random.between(-10, 10)}};
        int heading = random.between(0, 7);
        while (int(route.size()) < stationCount) {
            // A 20% chance to drift one heading step; adding 7 modulo 8 is the same as turning one
            // step the other way.
            if (random.chance(0.2)) heading = (heading + (random.chance(0.5) ? 1 : 7)) % 8;
            bool moved = false;
            // Tries straight on first, then one step to either side, then two. Blocks beyond
            // kGridRadius or already on the route are skipped.
            for (int turn : kTurns) {
                int h = (heading + turn + 8) % 8;
                Block next{route.back().first + kHeadings[size_t(h)].first,
                           route.back().second + kHeadings[size_t(h)].second};
                if (std::abs(next.first) > kGridRadius || std::abs(next.second) > kGridRadius ||
                    std::find(route.begin(), route.end(), next) != route.end())
                    continue;
                route.push_back(next);
                heading = h;
                moved = true;
                break;
            }
            if (!moved) break;
        }
        if (int(route.size()) == stationCount) return route;
    }
}

GeoPoint shifted(GeoPoint p, GeoPoint by) { return {p.lat + by.lat, p.lng + by.lng}; }

// Streets run north-south and east-west: between two stations the track turns once.
void layTrack(Direction& d) {
    d.track.clear();
    std::vector<size_t> stationPoints;
    for (size_t i = 0; i < d.stations.size(); ++i) {
        GeoPoint p = d.stations[i].position;
        if (i > 0) {
            GeoPoint prev = d.stations[i - 1].position;
            d.track.push_back(i % 2 ? GeoPoint{prev.lat, p.lng} : GeoPoint{p.lat, prev.lng});
        }
        stationPoints.push_back(d.track.size());
        d.track.push_back(p);
    }
    // trackOffsets[i] is the metre distance along the track from its first point; pointAt depends
    // on it rising with i.
    d.trackOffsets.assign(d.track.size(), 0);
    for (size_t i = 1; i < d.track.size(); ++i)
        d.trackOffsets[i] = d.trackOffsets[i - 1] + distanceMetres(d.track[i - 1], d.track[i]);
    d.stationOffsets.clear();
    for (size_t index : stationPoints) d.stationOffsets.push_back(d.trackOffsets[index]);
}

// The outbound direction through the route's places and, for a two-way line, the
// way back across the street; each direction numbers its own stops.
void addDirections(Line& line, const std::vector<Block>& route, PlaceRegister& places, bool twoWay,
                   int& nextDirectionId, int& nextStationId) {
    Direction out;
    out.id = nextDirectionId++;
    for (Block block : route) {
        Station s = places.at(block);
        s.id = nextStationId++;
        out.stations.push_back(s);
    }
    layTrack(out);
    line.directions.push_back(out);
    if (!twoWay) return;
    Direction back;
    back.id = nextDirectionId++;
    back.direction = 1;
    for (auto it = out.stations.rbegin(); it != out.stations.rend(); ++it) {
        Station s = *it;
        s.id = nextStationId++;
        s.position = shifted(s.position, kOppositeSide);
        back.stations.push_back(s);
    }
    // Re-laid from the shifted, reversed stations. The corner parity starts again at the first
    // stop, so the way back can turn at different corners than the way out.
    layTrack(back);
    line.directions.push_back(back);
}

}  // namespace

// Flat-earth approximation, good over city distances: 0.001° of latitude is about 110.6 m north.
MetresApart metresApart(GeoPoint a, GeoPoint b) {
    return {(b.lat - a.lat) * kMetresPerDegreeLat,
            (b.lng - a.lng) * kMetresPerDegreeLngAtEquator * std::cos((a.lat + b.lat) / 2 * std::numbers::pi / 180)};
}

double distanceMetres(GeoPoint a, GeoPoint b) {
    const MetresApart apart = metresApart(a, b);
    return std::hypot(apart.north, apart.east);
}

// A point the library reports inside China is returned as it is; any other point goes through the
// library's BD-09 to GCJ-02 conversion.
GeoPoint riderPosition(GeoPoint p) {
    if (kit::insideChina({p.lat, p.lng})) return p;
    const kit::Coordinate2D shifted = kit::bd09ToGcj02({p.lat, p.lng});
    return {shifted.latitude, shifted.longitude};
}

// Offsets up to 0 give the first point and offsets past the end give the last. Otherwise
// upper_bound finds the first point beyond the offset and the result is interpolated linearly in
// degrees. Since trackOffsets[0] is 0, the index is at least 1, and a zero-length segment gives
// its start point.
GeoPoint Direction::pointAt(double offset) const {
    if (track.empty()) return {};
    if (offset <= 0) return track.front();
    auto it = std::upper_bound(trackOffsets.begin(), trackOffsets.end(), offset);
    if (it == trackOffsets.end()) return track.back();
    size_t i = size_t(it - trackOffsets.begin());
    double span = trackOffsets[i] - trackOffsets[i - 1];
    double f = span > 0 ? (offset - trackOffsets[i - 1]) / span : 0;
    return {track[i - 1].lat + (track[i].lat - track[i - 1].lat) * f,
            track[i - 1].lng + (track[i].lng - track[i - 1].lng) * f};
}

// Linear search; -1 when the id is not a stop of this direction.
int Direction::stationIndex(int stationId) const {
    for (size_t i = 0; i < stations.size(); ++i)
        if (stations[i].id == stationId) return int(i);
    return -1;
}

// The first other direction; nullptr for a one-way line.
const Direction* Line::opposite(const Direction& d) const {
    for (const auto& other : directions)
        if (other.id != d.id) return &other;
    return nullptr;
}

City::City(uint64_t seed) : seed_(seed) { generate(); }

// Bus lines of every city come before the metro lines. Metro stations at blocks a bus already
// reached therefore take that place's existing name and position. Speeds are 5.5–8.5 and headways
// 360–900 seconds, drawn before the route length of 15–40 stations.
void City::generate() {
    Random random(seed_);
    int nextDirectionId = 1001;
    int nextStationId = 100001;
    std::map<std::string, std::unique_ptr<PlaceRegister>> placesByCity;
    for (const auto& spec : citySpecs()) {
        cities_.push_back({spec.name, spec.code, spec.center, spec.platePrefix,
                           spec.code == std::string_view(kDefaultCityCode) ? kDefaultCityWestBlocks : kGridRadius});
        auto& places = *(placesByCity[spec.code] = std::make_unique<PlaceRegister>(spec, random));
        for (const auto& ls : spec.lines) {
            Line line;
            line.cityCode = spec.code;
            line.name = ls.name;
            line.originalName = ls.originalName;
            line.price = ls.price;
            line.serviceTime = ls.serviceTime;
            line.windows = parseServiceTime(line.serviceTime);
            line.open = ls.open;
            line.microDegrees = ls.microDegrees;
            line.speed = random.between(55, 85) / 10.0;
            line.headway = random.between(6, 15) * 60;
            line.platePrefix = spec.platePrefix;
            std::vector<Block> route = walkRoute(random, random.between(15, 40));
            addDirections(line, route, places, ls.twoWay, nextDirectionId, nextStationId);
            lines_.push_back(std::move(line));
        }
    }
    for (const auto& spec : railSpecs()) {
        Line line;
        line.cityCode = spec.cityCode;
        line.name = spec.name;
        line.price = "2";
        line.serviceTime = kRailServiceTime;
        line.windows = parseServiceTime(line.serviceTime);
        line.speed = kRailSpeed;
        line.headway = kRailHeadway;
        line.rail = true;
        std::vector<Block> route;
        for (int i = 0; i < spec.stations; ++i)
            route.push_back({spec.first.first + i * spec.step.first, spec.first.second + i * spec.step.second});
        addDirections(line, route, *placesByCity.at(spec.cityCode), true, nextDirectionId, nextStationId);
        railLines_.push_back(std::move(line));
    }
}

// Returns a reference to a static empty list when the code does not match, or when no timetable
// code is set, so callers may hold the result.
const std::vector<Station>& City::stopsOf(std::string_view cityCode) const {
    static const std::vector<Station> none;
    return cityCode == timetableCode_ && !timetableCode_.empty() ? timetableStops_ : none;
}

const CityInfo* City::cityByCode(std::string_view code) const {
    for (const auto& c : cities_)
        if (c.code == code) return &c;
    return nullptr;
}

// Dereferences the minimum, so cities_ must not be empty; generate always adds one entry per city
// spec. On a tie the earlier city wins.
const CityInfo& City::nearestCity(GeoPoint p) const {
    return *std::min_element(cities_.begin(), cities_.end(), [&](const CityInfo& a, const CityInfo& b) {
        return distanceMetres(p, a.center) < distanceMetres(p, b.center);
    });
}

// The pointers stay valid only while lines_ is not changed after generate.
std::vector<const Line*> City::linesOf(std::string_view cityCode) const {
    std::vector<const Line*> found;
    for (const auto& l : lines_)
        if (l.cityCode == cityCode) found.push_back(&l);
    return found;
}

std::vector<const Line*> City::railLinesOf(std::string_view cityCode) const {
    std::vector<const Line*> found;
    for (const auto& l : railLines_)
        if (l.cityCode == cityCode) found.push_back(&l);
    return found;
}

const Line* City::line(std::string_view cityCode, std::string_view name) const {
    for (const auto& l : lines_)
        if (l.cityCode == cityCode && l.name == name) return &l;
    return nullptr;
}

// The suffix is removed only when something is left after it. An exact name comes back as a single
// result. Otherwise every bus line of the city whose name contains the text is returned in
// generation order, so "M1" matches M10, M101, M102 and M133. Metro lines are never searched.
std::vector<const Line*> City::search(std::string_view cityCode, std::string_view name) const {
    // Riders say and type "1路" for the operator's line "1".
    constexpr std::string_view kLineSuffix = "路";
    if (name.size() > kLineSuffix.size() && name.ends_with(kLineSuffix)) name.remove_suffix(kLineSuffix.size());
    if (const Line* exact = line(cityCode, name)) return {exact};
    std::vector<const Line*> found;
    if (name.empty()) return found;
    for (const Line* l : linesOf(cityCode))
        if (l->name.find(name) != std::string::npos) found.push_back(l);
    return found;
}

// Searches bus lines only, not metro lines; an empty Found means the id is unknown.
City::Found City::direction(int directionId) const {
    for (const auto& l : lines_)
        for (const auto& d : l.directions)
            if (d.id == directionId) return {&l, &d};
    return {};
}

}  // namespace sim
