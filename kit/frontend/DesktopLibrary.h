#pragma once
// The front end's libraries of the desktop (the window system, the notification
// service) live beside the executable and are loaded only when a window opens, so that
// the console and the tests never load them.

#include <string>

namespace kit::render {

// The entry `symbol` of the library `name` beside the executable, loaded once and kept
// for the whole process; nullptr with the reason in error.
void* desktopLibraryEntry(const std::string& name, const char* symbol, std::string& error);

}  // namespace kit::render
