#pragma once
// What the place candidates and the point picker tell the screen that opened them: the
// endpoint the rider settled there. They know nothing more of the transfer form.

#include "kit/location/Location.h"

namespace kit {
class PlaceCandidate;
}

class EndpointPickerDelegate {
public:
    virtual ~EndpointPickerDelegate() = default;
    // A place offered for an ambiguous name was picked for the start (start) or the end.
    virtual void didPickCandidate(bool start, const kit::PlaceCandidate& candidate) = 0;
    // The point under the picker's cross-hair was confirmed for the start or the end.
    virtual void didPickPoint(bool start, kit::Coordinate2D position) = 0;
};
