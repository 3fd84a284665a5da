#pragma once
// The front end's libraries of the desktop (the window system; the desktop's services
// on D-Bus) live beside the executable and are loaded only when the window needs them,
// so that the console and the tests never load them.

#include <string>

namespace kit::render {

// The desktop's services on D-Bus, the notification service and the location service:
// one library for both, as both need libdbus and what it brings, loaded once.
inline constexpr const char* kDesktopBusLibrary = "libbus-dbus.so";

// The entry `symbol` of the library `name` beside the executable, loaded once and kept
// for the whole process; nullptr with the reason in error.
void* desktopLibraryEntry(const std::string& name, const char* symbol, std::string& error);

}  // namespace kit::render
