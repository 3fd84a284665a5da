#pragma once
// What the window front end needs of the desktop's notification service: show a
// notification over whatever the user is doing, take it away, and hear when the user
// clicked one. It is made by the library of the desktop's D-Bus services (libdbus behind
// it, the freedesktop notification service on the session bus), loaded only when a
// window opens, so that the console and the tests of other things never load D-Bus.
// Plain types only: the library links nothing of kit.

#include <cstdint>
#include <string>

namespace kit::render {

struct DesktopNotifierEvent {
    // Clicked: the user clicked the notification itself (its default action).
    // Closed: it went from the desktop (expired, dismissed, or taken away).
    enum class Kind { Clicked, Closed };
    Kind kind = Kind::Closed;
    uint64_t notification = 0;  // as show() numbered it
};

class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;
    // The connection to wait on for the service's answers.
    virtual int connectionFd() const = 0;
    // Asks the desktop to show a notification that a click opens; returns the number
    // later events name it by (0: the request could not be sent).
    virtual uint64_t show(const std::string& application, const std::string& summary, const std::string& body) = 0;
    // Takes it from the desktop, if it is still there.
    virtual void withdraw(uint64_t notification) = 0;
    // Reads what the service has said; the next event, if any.
    virtual bool poll(DesktopNotifierEvent& event) = 0;
};

// The library's one entry, by this name: the notifier on the session bus at that
// address, or nullptr with the reason in error (no bus listens there).
using OpenDesktopNotifier = DesktopNotifier* (*)(const char* busAddress, std::string* error);
inline constexpr const char* kOpenDesktopNotifierSymbol = "busOpenDesktopNotifier";

}  // namespace kit::render
