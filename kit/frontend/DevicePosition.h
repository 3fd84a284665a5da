#pragma once
// Where the device is, as a front end sets it up: the position given on the command
// line (`--location LAT,LNG`), and, in the window, the desktop's location service
// (GeoClue 2) and the position of the setting "location.position" ("LAT,LNG") after it.
// The console's device is where its script puts it (`--location`, `location LAT LNG`),
// so that a scripted run does not depend on the machine. The window's position sheet
// moves the device to one of the named places of the setting "location.places"
// (a list of {"name", "position"}) or to typed coordinates.

#include <optional>
#include <string>
#include <vector>

#include "kit/location/Location.h"

namespace kit {

struct NamedPlace {
    std::string name;
    Coordinate2D position;
};

// The setting's named places, in order; entries without a name or a valid position are
// left out.
std::vector<NamedPlace> namedPlaces();

enum class PositionFrontEnd { Console, Window };
void setUpLocationSources(std::optional<Coordinate2D> given, PositionFrontEnd frontEnd);

// The sheet over the key window: a button a named place, a field for "LAT,LNG" with
// its own button, and 取消. Does nothing while one is up.
void showDevicePositionSheet();

}  // namespace kit
