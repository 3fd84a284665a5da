// The desktop's notification service through libdbus: the freedesktop notification
// interface (org.freedesktop.Notifications) on the session bus. The only code that
// includes libdbus, built as a library of its own that the window front end loads when
// it opens a window. Nothing here blocks on the service: requests are sent, and its
// answers and signals are read when the connection has something to read.

#include <dbus/dbus.h>

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>

#include "kit/frontend/DesktopNotifier.h"

namespace {

using kit::render::DesktopNotifierEvent;

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
// The action a click on the notification's body invokes.
constexpr const char* kDefaultAction = "default";

class DbusDesktopNotifier final : public kit::render::DesktopNotifier {
public:
    ~DbusDesktopNotifier() override {
        if (!connection_) return;
        dbus_connection_close(connection_);
        dbus_connection_unref(connection_);
    }

    bool open(const char* address, std::string& error) {
        DBusError failure;
        dbus_error_init(&failure);
        // A private connection to exactly this address: the shared one would start a
        // bus of its own where none runs.
        connection_ = dbus_connection_open_private(address, &failure);
        if (connection_) {
            dbus_connection_set_exit_on_disconnect(connection_, FALSE);
            if (dbus_bus_register(connection_, &failure))
                dbus_bus_add_match(connection_,
                                   "type='signal',interface='org.freedesktop.Notifications',"
                                   "path='/org/freedesktop/Notifications'",
                                   &failure);
        }
        if (dbus_error_is_set(&failure)) {
            error = failure.message ? failure.message : "no session bus";
            dbus_error_free(&failure);
            return false;
        }
        return connection_ != nullptr;
    }

    int connectionFd() const override {
        int fd = -1;
        return dbus_connection_get_unix_fd(connection_, &fd) ? fd : -1;
    }

    uint64_t show(const std::string& application, const std::string& summary, const std::string& body) override {
        DBusMessage* message = dbus_message_new_method_call(kService, kPath, kInterface, "Notify");
        if (!message) return 0;
        const char* name = application.c_str();
        const char* icon = "";
        const char* title = summary.c_str();
        const char* text = body.c_str();
        dbus_uint32_t replaces = 0;
        dbus_int32_t expires = -1;  // as the service likes
        DBusMessageIter args, actions, hints;
        dbus_message_iter_init_append(message, &args);
        bool built = dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &name) &&
                     dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &replaces) &&
                     dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &icon) &&
                     dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &title) &&
                     dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &text);
        if (built && dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &actions)) {
            // Pairs of key and label; the default action's label is seldom shown.
            const char* pair[] = {kDefaultAction, "打开"};
            for (const char* item : pair) built = built && dbus_message_iter_append_basic(&actions, DBUS_TYPE_STRING, &item);
            built = dbus_message_iter_close_container(&args, &actions) && built;
        } else {
            built = false;
        }
        if (built && dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &hints))
            built = dbus_message_iter_close_container(&args, &hints) &&
                    dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &expires);
        else
            built = false;
        dbus_uint32_t serial = 0;
        if (built) built = send(message, serial);
        dbus_message_unref(message);
        if (!built) return 0;
        const uint64_t notification = next_++;
        pending_[serial] = notification;
        return notification;
    }

    void withdraw(uint64_t notification) override {
        auto shown = serverId_.find(notification);
        if (shown == serverId_.end()) {
            // Its number has not come yet: taken away as soon as it does.
            for (const auto& [serial, waiting] : pending_)
                if (waiting == notification) withdrawn_.insert(notification);
            return;
        }
        close(shown->second);
    }

    bool poll(DesktopNotifierEvent& event) override {
        read();
        if (events_.empty()) return false;
        event = events_.front();
        events_.pop_front();
        return true;
    }

private:
    bool send(DBusMessage* message, dbus_uint32_t& serial) {
        if (!dbus_connection_send(connection_, message, &serial)) return false;
        // Over a local socket; flushing may also read answers in, which poll() takes.
        dbus_connection_flush(connection_);
        return true;
    }

    void close(dbus_uint32_t id) {
        DBusMessage* message = dbus_message_new_method_call(kService, kPath, kInterface, "CloseNotification");
        if (!message) return;
        dbus_uint32_t serial = 0;
        if (dbus_message_append_args(message, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID)) send(message, serial);
        dbus_message_unref(message);
    }

    // Everything the connection has: what is on the socket now, and what flushing
    // read in before.
    void read() {
        if (!dbus_connection_read_write(connection_, 0)) return;  // the bus went away
        while (DBusMessage* message = dbus_connection_pop_message(connection_)) {
            take(message);
            dbus_message_unref(message);
        }
    }

    void take(DBusMessage* message) {
        const int type = dbus_message_get_type(message);
        if (type == DBUS_MESSAGE_TYPE_METHOD_RETURN || type == DBUS_MESSAGE_TYPE_ERROR) {
            auto waiting = pending_.find(dbus_message_get_reply_serial(message));
            if (waiting == pending_.end()) return;
            const uint64_t notification = waiting->second;
            pending_.erase(waiting);
            dbus_uint32_t id = 0;
            // An error (no service) leaves the notification unshown: nothing to hear of.
            if (type == DBUS_MESSAGE_TYPE_ERROR ||
                !dbus_message_get_args(message, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID)) {
                withdrawn_.erase(notification);
                return;
            }
            serverId_[notification] = id;
            byServerId_[id] = notification;
            if (withdrawn_.erase(notification)) close(id);
            return;
        }
        if (type != DBUS_MESSAGE_TYPE_SIGNAL) return;
        dbus_uint32_t id = 0;
        if (dbus_message_is_signal(message, kInterface, "ActionInvoked")) {
            const char* action = nullptr;
            if (!dbus_message_get_args(message, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_STRING, &action,
                                       DBUS_TYPE_INVALID))
                return;
            auto ours = byServerId_.find(id);
            if (ours != byServerId_.end() && std::string(action) == kDefaultAction)
                events_.push_back({DesktopNotifierEvent::Kind::Clicked, ours->second});
        } else if (dbus_message_is_signal(message, kInterface, "NotificationClosed")) {
            dbus_uint32_t reason = 0;
            if (!dbus_message_get_args(message, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_UINT32, &reason,
                                       DBUS_TYPE_INVALID))
                return;
            auto ours = byServerId_.find(id);
            if (ours == byServerId_.end()) return;
            events_.push_back({DesktopNotifierEvent::Kind::Closed, ours->second});
            serverId_.erase(ours->second);
            byServerId_.erase(ours);
        }
    }

    DBusConnection* connection_ = nullptr;
    uint64_t next_ = 1;
    std::map<dbus_uint32_t, uint64_t> pending_;     // Notify's serial -> our number
    std::map<uint64_t, dbus_uint32_t> serverId_;    // our number -> the service's id
    std::map<dbus_uint32_t, uint64_t> byServerId_;  // and back
    std::set<uint64_t> withdrawn_;                  // taken away before the id came
    std::deque<DesktopNotifierEvent> events_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) kit::render::DesktopNotifier* busOpenDesktopNotifier(
    const char* busAddress, std::string* error) {
    auto* notifier = new DbusDesktopNotifier;
    if (!notifier->open(busAddress, *error)) {
        delete notifier;
        return nullptr;
    }
    return notifier;
}
