#pragma once
// The dictionary form of a location, in which the get-off reminder keeps the last fix
// in user defaults.

#include "kit/foundation/Value.h"
#include "kit/location/Location.h"

// Eight doubles: "latitude", "longitude", "altitude", "horizontalAccuracy",
// "verticalAccuracy", "course", "speed" and "timestamp" (seconds since 1970).
kit::Value dictionaryValue(const kit::Location& location);
// The inverse; an absent or null key reads as 0.
kit::Location locationFromDictionary(const kit::Value& dict);
