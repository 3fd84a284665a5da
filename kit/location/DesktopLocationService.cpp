/*
 * Finds the system bus address, with the standard socket used when the variable is unset or empty.
 */
#include "kit/location/DesktopLocationService.h"

#include <cstdlib>

namespace kit {

std::string systemBusAddress() {
    const char* env = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    return env && *env ? env : "unix:path=/run/dbus/system_bus_socket";
}

}  // namespace kit
