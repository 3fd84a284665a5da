#pragma once
// The desktop's location service as the window asks it: GeoClue 2 (org.freedesktop.
// GeoClue2), through the library of the desktop's D-Bus services. The library is loaded
// at the first start, so that only a window that asks where the device is loads D-Bus;
// where it cannot be loaded, the service is unavailable for that reason.

#include <memory>
#include <string>

#include "kit/frontend/DesktopLibrary.h"
#include "kit/location/DesktopLocationService.h"

namespace kit {

// GeoClue on the D-Bus system bus at busAddress (a D-Bus address such as
// "unix:path=/run/dbus/system_bus_socket"; `systemBusAddress()` is the desktop's),
// asked for street-level accuracy on behalf of the application with that desktop id.
// `library` names the library beside the executable that holds the client.
std::shared_ptr<DesktopLocationService> makeGeoClueService(std::string busAddress, std::string desktopId,
                                                           std::string library = render::kDesktopBusLibrary);

}  // namespace kit
