#pragma once
// kit/location's share of a TestWorld: location services on, no fix yet, no tracker.

#include "kit/location/LocationSource.h"

namespace testing_support {

struct LocationState {
    static void reset() { kit::LocationSource::resetForTests(); }
};

}  // namespace testing_support
