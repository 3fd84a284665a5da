#pragma once
// The places of a city that the map service finds by name: every station name of its
// bus and metro lines, at the position of the first stop that has it. Several
// places share a part of their name ("华强北", "华强南"), which is what makes a
// typed name ambiguous.

#include <string>
#include <string_view>
#include <vector>

#include "sim/City.h"

namespace sim {

struct Place {
    std::string name;
    GeoPoint position;
};

class PlaceIndex {
public:
    PlaceIndex(const City& city, std::string_view cityCode);

    // In the order the lines first reach them.
    const std::vector<Place>& places() const { return places_; }
    // The place of exactly that name alone; else every place whose name contains
    // the text; none for an empty text.
    std::vector<const Place*> find(std::string_view name) const;

private:
    std::vector<Place> places_;
};

}  // namespace sim
