#pragma once
// The desktop's own location service, as the device's location service asks it: once
// started, it answers on the main run loop with positions (WGS-84, as the service
// measured them) or once with the reason it cannot answer (no system bus, no service,
// access refused), until stopped. After stop() it calls nobody.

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

// GeoClue 2 (org.freedesktop.GeoClue2) on the D-Bus system bus at busAddress (a D-Bus
// address such as "unix:path=/run/dbus/system_bus_socket"), asked for street-level
// accuracy on behalf of the application with that desktop id.
std::shared_ptr<DesktopLocationService> makeGeoClueService(std::string busAddress, std::string desktopId);
// Where the system bus is: DBUS_SYSTEM_BUS_ADDRESS when set, else the standard socket.
std::string systemBusAddress();

}  // namespace kit
