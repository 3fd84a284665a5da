#include "sim/Geography.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace sim {

namespace {

// Cities by the sea: the coast runs east-west below the southern edge of the grid.
constexpr const char* kCoastalCity = "860515";

// The same few bits for a cell everywhere (splitmix64), without a random engine's state.
uint64_t cellHash(uint64_t seed, int i, int j) {
    uint64_t z = seed ^ (uint64_t(uint32_t(i)) << 32) ^ uint64_t(uint32_t(j));
    z += 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// A gentle wave across the whole city, lng in degrees.
double wave(double lng, double amplitude, double wavelength, double phase) {
    return amplitude * std::sin(2 * std::numbers::pi * lng / wavelength + phase);
}

CityGeography build(const City& city, const CityInfo& info) {
    CityGeography g;
    g.code = info.code;
    if (info.timetabled) {
        // A real city is drawn plainly: its buses' roads, both ways, as its shapes run.
        for (const Line* line : city.linesOf(info.code))
            for (const Direction& d : line->directions) g.majorStreets.push_back(d.track);
        return g;
    }
    const GeoPoint c = info.center;
    const int r = City::kGridRadius;
    const int w = info.westBlocks;
    const double west = c.lng - (w + 4) * City::kBlockLng;
    const double east = c.lng + (r + 4) * City::kBlockLng;
    const double phase = double(cellHash(city.seed(), 7, int(c.lat * 100)) % 628) / 100;

    if (info.code == kCoastalCity) {
        Area sea;
        const double shore = c.lat - (r + 1.5) * City::kBlockLat;
        for (double lng = west - 0.2; lng <= east + 0.2; lng += 0.002)
            sea.outline.push_back({shore + wave(lng, 0.004, 0.05, phase), lng});
        sea.outline.push_back({c.lat - 1.0, east + 0.2});
        sea.outline.push_back({c.lat - 1.0, west - 0.2});
        g.sea.push_back(std::move(sea));
    }

    std::vector<GeoPoint> river;
    const double riverLat = c.lat + 5.5 * City::kBlockLat;
    for (double lng = west - 0.2; lng <= east + 0.2; lng += 0.001)
        river.push_back({riverLat + wave(lng, 0.006, 0.08, phase), lng});
    g.rivers.push_back(std::move(river));
    g.riverWidthMetres = 90;

    // Parks fill the space between four block centres, about one cell in nine.
    for (int i = -r; i < r; ++i)
        for (int j = -w; j < r; ++j) {
            if (cellHash(city.seed(), i, j) % 9 != 0) continue;
            const double lat0 = c.lat + (i + 0.2) * City::kBlockLat, lat1 = c.lat + (i + 0.8) * City::kBlockLat;
            const double lng0 = c.lng + (j + 0.2) * City::kBlockLng, lng1 = c.lng + (j + 0.8) * City::kBlockLng;
            g.parks.push_back({{{lat0, lng0}, {lat0, lng1}, {lat1, lng1}, {lat1, lng0}}});
        }

    for (int i = -r; i <= r; ++i) {
        const double lat = c.lat + i * City::kBlockLat;
        g.minorStreets.push_back({{lat, c.lng - w * City::kBlockLng}, {lat, c.lng + r * City::kBlockLng}});
    }
    for (int j = -w; j <= r; ++j) {
        const double lng = c.lng + j * City::kBlockLng;
        g.minorStreets.push_back({{c.lat - r * City::kBlockLat, lng}, {c.lat + r * City::kBlockLat, lng}});
    }
    // Buses drive on the main roads: every line's way out is one.
    for (const Line* line : city.linesOf(info.code))
        if (!line->directions.empty()) g.majorStreets.push_back(line->directions.front().track);
    return g;
}

}  // namespace

Geography::Geography(const City& city) {
    for (const CityInfo& info : city.cities()) cities_.push_back(build(city, info));
}

}  // namespace sim
