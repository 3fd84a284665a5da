#pragma once
// A shape laid over the map's tiles, under its annotations (a polyline); the map asks
// its delegate for the overlay view that draws it.

#include <string>

#include "kit/foundation/Object.h"

namespace kit {

class Overlay : public Object {
    KIT_OBJECT;

protected:
    Overlay() = default;

public:
    virtual std::string title() const { return {}; }
    virtual std::string subtitle() const { return {}; }
    // One line for the console's map description ("polyline 120 points").
    virtual std::string describe() const = 0;
};

}  // namespace kit
