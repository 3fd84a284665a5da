/*
 * Gathers every station name of a city's bus lines and then its rail lines, keeping the first
 * position seen for each name. Lookup prefers an exact name and otherwise returns every place
 * whose name contains the text.
 */
#include "sim/PlaceIndex.h"

#include <set>

namespace sim {

PlaceIndex::PlaceIndex(const City& city, std::string_view cityCode) {
    std::vector<const Line*> lines = city.linesOf(cityCode);
    for (const Line* rail : city.railLinesOf(cityCode)) lines.push_back(rail);
    // A transparent comparator, so lookups could take string views.
    std::set<std::string, std::less<>> seen;
    for (const Line* line : lines)
        for (const auto& direction : line->directions)
            for (const auto& station : direction.stations)
                if (seen.insert(station.name).second) places_.push_back({station.name, station.position});
}

std::vector<const Place*> PlaceIndex::find(std::string_view name) const {
    std::vector<const Place*> found;
    if (name.empty()) return found;
    for (const auto& place : places_)
        if (place.name == name) return {&place};
    for (const auto& place : places_)
        if (place.name.find(name) != std::string::npos) found.push_back(&place);
    return found;
}

}  // namespace sim
