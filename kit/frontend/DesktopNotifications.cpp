/*
 * Presents the application's background local notifications through a DesktopNotifier loaded from
 * the desktop bus library, and turns a click on one back into the application. open finds the
 * session bus and loads the notifier. The constructor then hooks the notifier's connection on the
 * main run loop, which drives pump; the application's background presenter, which drives show; and
 * the application's return to the foreground, which drives withdrawAll. shown_ maps each number
 * the notifier gave to its notification until an event for that number arrives or everything is
 * withdrawn, and the destructor unhooks all three.
 */
#include "kit/frontend/DesktopNotifications.h"

#include <sys/stat.h>

#include <cstdlib>

#include "kit/foundation/Bundle.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/frontend/DesktopLibrary.h"
#include "kit/ui/Application.h"

namespace kit::render {

namespace {

std::string applicationName() {
    const Value* name = Bundle::main().objectForInfoDictionaryKey("CFBundleDisplayName");
    return name ? name->asString() : std::string();
}

}  // namespace

std::string DesktopNotifications::sessionBusAddress() {
    // An empty DBUS_SESSION_BUS_ADDRESS counts as unset, so the runtime directory is tried next.
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return address;
    // Where a systemd user session keeps the bus; libdbus would otherwise start a bus
    // of its own through X11, which no one would answer on.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        const std::string socket = std::string(runtime) + "/bus";
        struct stat info {};
        // Only a socket counts. For example, XDG_RUNTIME_DIR=/run/user/1000 gives
        // "unix:path=/run/user/1000/bus".
        if (::stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) return "unix:path=" + socket;
    }
    return "";
}

std::unique_ptr<DesktopNotifications> DesktopNotifications::open(BringBack bringBack, std::string& error) {
    const std::string address = sessionBusAddress();
    // The bus is checked first, so without one the library is never loaded.
    if (address.empty()) {
        error = "no session bus";
        return nullptr;
    }
    auto openNotifier = reinterpret_cast<OpenDesktopNotifier>(
        desktopLibraryEntry(kDesktopBusLibrary, kOpenDesktopNotifierSymbol, error));
    if (!openNotifier) return nullptr;
    std::unique_ptr<DesktopNotifier> notifier(openNotifier(address.c_str(), &error));
    if (!notifier) return nullptr;
    return std::make_unique<DesktopNotifications>(std::move(notifier), std::move(bringBack));
}

DesktopNotifications::DesktopNotifications(std::unique_ptr<DesktopNotifier> notifier, BringBack bringBack)
    : notifier_(std::move(notifier)), bringBack_(std::move(bringBack)), fd_(notifier_->connectionFd()) {
    // With a negative descriptor nothing is watched, and answers are read only when show or
    // withdrawAll pump.
    if (fd_ >= 0) RunLoop::main().watchFd(fd_, RunLoop::Read, [this](int, int) { pump(); });
    Application::shared().setBackgroundNotificationPresenter(
        [this](const std::shared_ptr<LocalNotification>& notification) { show(notification); });
    // The observation is keyed by observer_, and the destructor removes it by the same pointer.
    NotificationCenter::defaultCenter().addObserver(std::weak_ptr<const void>(observer_),
                                                    ApplicationNotification::DidBecomeActive,
                                                    [this](const Notification&) { withdrawAll(); });
}

DesktopNotifications::~DesktopNotifications() {
    // Each hook the constructor set is undone before the members go, so no callback reaches a
    // destroyed object.
    NotificationCenter::defaultCenter().removeObserver(observer_.get());
    Application::shared().setBackgroundNotificationPresenter(nullptr);
    if (fd_ >= 0) RunLoop::main().unwatchFd(fd_);
}

void DesktopNotifications::show(const std::shared_ptr<LocalNotification>& notification) {
    const std::string name = applicationName();
    // The phone's banner: the application's name over the alert's text.
    if (uint64_t number = notifier_->show(name, name, notification->alertBody())) shown_[number] = notification;
    // Sending may have read answers in that the connection will not signal again.
    pump();
}

void DesktopNotifications::pump() {
    DesktopNotifierEvent event;
    while (notifier_->poll(event)) {
        auto shown = shown_.find(event.notification);
        // Events for numbers no longer remembered are dropped, such as a close after a click or
        // anything already withdrawn.
        if (shown == shown_.end()) continue;
        std::shared_ptr<LocalNotification> notification = shown->second;
        // Either kind ends the entry, so a later event for the same number finds nothing.
        shown_.erase(shown);
        if (event.kind == DesktopNotifierEvent::Kind::Clicked && bringBack_) bringBack_(notification);
    }
}

void DesktopNotifications::withdrawAll() {
    // shown_ is emptied before withdrawing, so the close events pump reads for these numbers bring
    // nothing back.
    auto shown = std::move(shown_);
    shown_.clear();
    for (const auto& [number, notification] : shown) notifier_->withdraw(number);
    pump();
}

}  // namespace kit::render
