#pragma once
// Which city the rider is in, asked of the bus API from a position on a first run
// (none stored yet): the answer's name and code become the current city. No message
// is shown whatever goes wrong; the next launch asks again, as no city is stored.
// Main thread only.

#include <functional>

#include "core/TarvexEngine.h"
#include "kit/location/Location.h"

class CityLookup {
public:
    // Gets whether the city's number changed; runs once for every outcome, failures
    // included (then false).
    using Completion = std::function<void(bool changed)>;

    // position: in the map platform's coordinates. delegate: the requesting object.
    static void lookUp(kit::Coordinate2D position, const kit::Object* delegate, Completion completion);
    // Stores the city of a lookup's outcome; whether its code differs from the current
    // number. A code or name that is empty stores nothing, but a differing code still
    // counts as a change, so the screens refresh for the city they keep.
    static bool apply(const ApiResult& result);
};
