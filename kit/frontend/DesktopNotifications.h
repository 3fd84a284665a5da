#pragma once
// Local notifications on the desktop: one that fires while the application is in the
// background is shown by the desktop's notification service, as the phone's system
// shows it over other applications, and a click on it brings the application back with
// that notification, as the rider's tap on the phone's banner does. Notifications still
// on the desktop when the application comes back are taken away: a click could no
// longer open it from them. Without a session bus nothing is shown, silently.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "kit/frontend/DesktopNotifier.h"

namespace kit {

class LocalNotification;

namespace render {

class DesktopNotifications {
public:
    // Brings the application back to the foreground, opened from the notification.
    using BringBack = std::function<void(std::shared_ptr<LocalNotification>)>;

    // On the session bus (see sessionBusAddress), or nullptr with the reason in error
    // when there is none or the notifier's library cannot be loaded.
    static std::unique_ptr<DesktopNotifications> open(BringBack bringBack, std::string& error);
    // The session bus's address: DBUS_SESSION_BUS_ADDRESS, else the user's bus socket
    // in XDG_RUNTIME_DIR when there is one; "" when there is none. A bus is never started.
    static std::string sessionBusAddress();

    DesktopNotifications(std::unique_ptr<DesktopNotifier> notifier, BringBack bringBack);
    ~DesktopNotifications();
    DesktopNotifications(const DesktopNotifications&) = delete;
    DesktopNotifications& operator=(const DesktopNotifications&) = delete;

private:
    void show(const std::shared_ptr<LocalNotification>& notification);
    // Acts on what the service said: a click brings the application back.
    void pump();
    void withdrawAll();

    std::unique_ptr<DesktopNotifier> notifier_;
    BringBack bringBack_;
    int fd_ = -1;
    std::map<uint64_t, std::shared_ptr<LocalNotification>> shown_;
    // Owns the observation of the application's return.
    std::shared_ptr<int> observer_ = std::make_shared<int>(0);
};

}  // namespace render
}  // namespace kit
