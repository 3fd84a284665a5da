#pragma once
// What the map tiles show besides the bus lines: for each city a coast with the sea
// beyond it (where the city has one), a river, parks and the street grid. Derived
// from the city's own grid and seed, so a city always looks the same; immutable once
// built, so tile threads read it without a lock.

#include <vector>

#include "sim/City.h"

namespace sim {

struct Area {
    std::vector<GeoPoint> outline;  // closed polygon
};

struct CityGeography {
    std::string code;
    std::vector<Area> sea;
    std::vector<std::vector<GeoPoint>> rivers;  // centre lines
    double riverWidthMetres = 0;
    std::vector<Area> parks;
    std::vector<std::vector<GeoPoint>> minorStreets;
    std::vector<std::vector<GeoPoint>> majorStreets;  // where bus lines run
};

class Geography {
public:
    explicit Geography(const City& city);

    const std::vector<CityGeography>& cities() const { return cities_; }

private:
    std::vector<CityGeography> cities_;
};

}  // namespace sim
