#pragma once
// Why the device could not give a position, with the phone's error codes.

#include <string>

namespace kit {

struct LocationError {
    enum Code : int {
        LocationUnknown = 0,  // no position for now; the service keeps trying
        Denied = 1,           // location services are off or refused to the application
        Network = 2,
    };
    int code = LocationUnknown;
    std::string description;
};

}  // namespace kit
