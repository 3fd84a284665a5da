#include "kit/ui/Device.h"

#include <cstdlib>

namespace kit {

double Device::systemVersionNumber() const {
    // "7.1.2" reads as 7.1: the parse stops at the second dot.
    return std::strtod(systemVersion.c_str(), nullptr);
}

Device& Device::current() {
    static Device device;
    return device;
}

void Device::reset() { current() = Device{}; }

}  // namespace kit
