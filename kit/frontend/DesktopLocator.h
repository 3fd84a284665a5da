#pragma once
// What the window needs of the desktop's location service: GeoClue 2 on the system bus,
// asked for street-level positions on behalf of the application. It is made by the
// library of the desktop's D-Bus services (libdbus behind it), loaded only when the
// window first asks where the device is, so that the console and the tests of other
// things never load D-Bus. Plain types only: the library links nothing of kit.

#include <functional>
#include <optional>
#include <string>

namespace kit::render {

// A position as the service measured it, WGS-84; what it does not know is left empty.
struct DesktopFix {
    double latitude = 0;
    double longitude = 0;
    double accuracy = 0;  // horizontal, in metres
    std::optional<double> altitude;
    std::optional<double> heading;  // degrees from north
    std::optional<double> speed;    // metres a second
};

// Both are called on the client's own thread, one at a time, and never once the
// locator that was given them has been destroyed.
struct DesktopLocatorHandlers {
    std::function<void(const DesktopFix& fix)> fix;
    // Once, with the reason it cannot answer (no bus, no service, access refused).
    std::function<void(const std::string& why)> unavailable;
};

// A client talking to the service from a thread of its own. Destroying it ends the
// client without waiting for the bus: it calls nothing afterwards.
class DesktopLocator {
public:
    virtual ~DesktopLocator() = default;
};

// The library's entry, by this name: a client of the service on the bus at that address
// (a D-Bus address such as "unix:path=/run/dbus/system_bus_socket") for the application
// with that desktop id. It never fails at once: what goes wrong reaches `unavailable`.
using StartDesktopLocator = DesktopLocator* (*)(const char* busAddress, const char* desktopId,
                                                DesktopLocatorHandlers handlers);
inline constexpr const char* kStartDesktopLocatorSymbol = "busStartDesktopLocator";

}  // namespace kit::render
