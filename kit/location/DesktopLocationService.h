#pragma once
// The desktop's own location service, as the device's location service asks it: once
// started, it answers on the main run loop with positions (WGS-84, as the service
// measured them) or once with the reason it cannot answer (no system bus, no service,
// access refused), until stopped. After stop() it calls nobody. The front end makes
// it: GeoClue 2, through the library of the desktop's D-Bus services that only the
// window loads.

#include <functional>
#include <memory>
#include <string>

#include "kit/location/Location.h"

namespace kit {

class DesktopLocationService {
public:
    using FixHandler = std::function<void(const Location& fix)>;
    using UnavailableHandler = std::function<void(const std::string& why)>;

    virtual ~DesktopLocationService() = default;
    virtual void start(FixHandler onFix, UnavailableHandler onUnavailable) = 0;
    virtual void stop() = 0;
};

// Where the desktop's system bus is: DBUS_SYSTEM_BUS_ADDRESS when set, else the standard socket.
std::string systemBusAddress();

}  // namespace kit
