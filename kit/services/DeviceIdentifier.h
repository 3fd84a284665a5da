#pragma once
// A stable identifier of the device as this application sees it: a random text made
// on first use and kept in the settings store, so every later call, in this run and
// the next ones, gives the same text. It names no hardware and no other application
// can read it. Any thread.

#include <string>

namespace kit::services {

class DeviceIdentifier {
public:
    // The settings key it is kept under.
    static constexpr const char* kKey = "kitDeviceIdentifier";

    // 32 lower-case hexadecimal digits.
    static std::string identifier();
};

}  // namespace kit::services
