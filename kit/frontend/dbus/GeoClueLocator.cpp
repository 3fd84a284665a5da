// The desktop's location service through GeoClue 2 on the system bus, in the library of
// the desktop's D-Bus services. libdbus's calls block, so one worker thread a client
// talks to the bus, with a bound on every call, and hands what it learns to the
// handlers. The worker is never joined: the client's end only tells it to end, so that
// no call waiting on a slow bus holds up the interface or the end of the process; after
// that it calls nothing. The library stays loaded while the worker ends.

#include <dbus/dbus.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "kit/frontend/DesktopLocator.h"

namespace {

using kit::render::DesktopFix;
using kit::render::DesktopLocatorHandlers;

constexpr const char* kService = "org.freedesktop.GeoClue2";
constexpr const char* kManagerPath = "/org/freedesktop/GeoClue2/Manager";
constexpr const char* kManagerInterface = "org.freedesktop.GeoClue2.Manager";
constexpr const char* kClientInterface = "org.freedesktop.GeoClue2.Client";
constexpr const char* kLocationInterface = "org.freedesktop.GeoClue2.Location";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
// GeoClue's accuracy levels: 4 city, 5 neighbourhood, 6 street, 8 exact.
constexpr dbus_uint32_t kStreetLevel = 6;
constexpr int kCallTimeoutMs = 5000;
// How often the worker looks whether it was stopped while no message comes.
constexpr int kPollMs = 200;

struct Error {
    DBusError e;
    Error() { dbus_error_init(&e); }
    ~Error() { dbus_error_free(&e); }
    Error(const Error&) = delete;
    Error& operator=(const Error&) = delete;
    std::string text() const { return dbus_error_is_set(&e) ? std::string(e.name) + ": " + e.message : "no answer"; }
};

struct MessageRef {
    DBusMessage* m = nullptr;
    explicit MessageRef(DBusMessage* message) : m(message) {}
    ~MessageRef() {
        if (m) dbus_message_unref(m);
    }
    MessageRef(const MessageRef&) = delete;
    MessageRef& operator=(const MessageRef&) = delete;
    explicit operator bool() const { return m; }
};

// What the client's owner and the worker share. `stopped` is set by the owner and read
// by both; the handlers are called by the worker alone.
struct Shared {
    std::mutex mutex;
    bool stopped = false;
    DesktopLocatorHandlers handlers;

    bool isStopped() {
        std::lock_guard lock(mutex);
        return stopped;
    }
    void stop() {
        std::lock_guard lock(mutex);
        stopped = true;
    }
    // Under the lock, so that nothing is called once the owner has stopped the client.
    void tell(const DesktopFix& fix) {
        std::lock_guard lock(mutex);
        if (!stopped && handlers.fix) handlers.fix(fix);
    }
    void tellUnavailable(const std::string& why) {
        std::lock_guard lock(mutex);
        if (!stopped && handlers.unavailable) handlers.unavailable(why);
    }
};

class Worker {
public:
    Worker(std::shared_ptr<Shared> shared, std::string address, std::string desktopId)
        : shared_(std::move(shared)), address_(std::move(address)), desktopId_(std::move(desktopId)) {}

    void run() {
        if (auto why = connect()) return unavailable(*why);
        if (auto why = startClient()) {
            close();
            return unavailable(*why);
        }
        listen();
        if (connection_) {
            // Tells the service it may stop looking; the answer does not matter.
            MessageRef stop(dbus_message_new_method_call(kService, client_.c_str(), kClientInterface, "Stop"));
            Error error;
            MessageRef reply(dbus_connection_send_with_reply_and_block(connection_, stop.m, 1000, &error.e));
        }
        close();
    }

private:
    std::optional<std::string> connect() {
        Error error;
        connection_ = dbus_connection_open_private(address_.c_str(), &error.e);
        if (!connection_) return "no system bus at " + address_ + " (" + error.text() + ")";
        dbus_connection_set_exit_on_disconnect(connection_, FALSE);
        if (!dbus_bus_register(connection_, &error.e)) {
            close();
            return "the system bus refused the connection (" + error.text() + ")";
        }
        return std::nullopt;
    }

    std::optional<std::string> startClient() {
        MessageRef get(dbus_message_new_method_call(kService, kManagerPath, kManagerInterface, "GetClient"));
        Error error;
        MessageRef reply(call(get.m, error));
        const char* path = nullptr;
        if (!reply || !dbus_message_get_args(reply.m, &error.e, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_INVALID))
            return "GeoClue 2 does not answer (" + error.text() + ")";
        client_ = path;
        // A string goes to libdbus as the address of its pointer, as every value does.
        const char* desktopId = desktopId_.c_str();
        if (!setProperty("DesktopId", DBUS_TYPE_STRING, &desktopId) ||
            !setProperty("RequestedAccuracyLevel", DBUS_TYPE_UINT32, &kStreetLevel))
            return "GeoClue 2 refused the client's settings";
        const std::string rule = std::string("type='signal',interface='") + kClientInterface +
                                 "',member='LocationUpdated',path='" + client_ + "'";
        dbus_bus_add_match(connection_, rule.c_str(), &error.e);
        if (dbus_error_is_set(&error.e)) return "the system bus refused the signal (" + error.text() + ")";
        MessageRef start(dbus_message_new_method_call(kService, client_.c_str(), kClientInterface, "Start"));
        MessageRef started(call(start.m, error));
        if (!started) return "GeoClue 2 did not start (" + error.text() + ")";
        return std::nullopt;
    }

    void listen() {
        while (!shared_->isStopped()) {
            if (!dbus_connection_read_write(connection_, kPollMs)) return unavailable("the system bus went away");
            while (DBusMessage* raw = dbus_connection_pop_message(connection_)) {
                MessageRef message(raw);
                if (!dbus_message_is_signal(message.m, kClientInterface, "LocationUpdated")) continue;
                const char* from = nullptr;
                const char* to = nullptr;
                Error error;
                if (!dbus_message_get_args(message.m, &error.e, DBUS_TYPE_OBJECT_PATH, &from, DBUS_TYPE_OBJECT_PATH,
                                           &to, DBUS_TYPE_INVALID))
                    continue;
                if (auto fix = readLocation(to)) shared_->tell(*fix);
            }
        }
    }

    std::optional<DesktopFix> readLocation(const std::string& path) {
        MessageRef get(dbus_message_new_method_call(kService, path.c_str(), kProperties, "GetAll"));
        const char* interface = kLocationInterface;
        dbus_message_append_args(get.m, DBUS_TYPE_STRING, &interface, DBUS_TYPE_INVALID);
        Error error;
        MessageRef reply(call(get.m, error));
        if (!reply) return std::nullopt;
        std::map<std::string, double> numbers;
        DBusMessageIter all, entry, variant;
        if (!dbus_message_iter_init(reply.m, &all) || dbus_message_iter_get_arg_type(&all) != DBUS_TYPE_ARRAY)
            return std::nullopt;
        for (dbus_message_iter_recurse(&all, &entry); dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_DICT_ENTRY;
             dbus_message_iter_next(&entry)) {
            DBusMessageIter pair;
            dbus_message_iter_recurse(&entry, &pair);
            const char* key = nullptr;
            if (dbus_message_iter_get_arg_type(&pair) != DBUS_TYPE_STRING) continue;
            dbus_message_iter_get_basic(&pair, &key);
            dbus_message_iter_next(&pair);
            dbus_message_iter_recurse(&pair, &variant);
            if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_DOUBLE) continue;
            double value = 0;
            dbus_message_iter_get_basic(&variant, &value);
            numbers[key] = value;
        }
        if (!numbers.count("Latitude") || !numbers.count("Longitude")) return std::nullopt;
        auto number = [&](const char* key, double def) {
            auto it = numbers.find(key);
            return it == numbers.end() ? def : it->second;
        };
        // GeoClue marks what it does not know with values of its own: a negative speed
        // or heading, the lowest double for the altitude.
        auto known = [&](const char* key, bool (*unknown)(double)) -> std::optional<double> {
            auto it = numbers.find(key);
            if (it == numbers.end() || unknown(it->second)) return std::nullopt;
            return it->second;
        };
        DesktopFix fix;
        fix.latitude = numbers["Latitude"];
        fix.longitude = numbers["Longitude"];
        fix.accuracy = number("Accuracy", 0);
        fix.altitude = known("Altitude", [](double v) { return v < -1e300; });
        fix.heading = known("Heading", [](double v) { return v < 0; });
        fix.speed = known("Speed", [](double v) { return v < 0; });
        return fix;
    }

    template <class T>
    bool setProperty(const char* name, int type, const T* value) {
        MessageRef set(dbus_message_new_method_call(kService, client_.c_str(), kProperties, "Set"));
        const char* interface = kClientInterface;
        DBusMessageIter args, variant;
        dbus_message_iter_init_append(set.m, &args);
        const char signature[2] = {char(type), 0};
        if (!dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &interface) ||
            !dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &name) ||
            !dbus_message_iter_open_container(&args, DBUS_TYPE_VARIANT, signature, &variant))
            return false;
        if (!dbus_message_iter_append_basic(&variant, type, value) ||
            !dbus_message_iter_close_container(&args, &variant))
            return false;
        Error error;
        MessageRef reply(call(set.m, error));
        return bool(reply);
    }

    DBusMessage* call(DBusMessage* message, Error& error) {
        if (!message) return nullptr;
        return dbus_connection_send_with_reply_and_block(connection_, message, kCallTimeoutMs, &error.e);
    }

    void unavailable(const std::string& why) { shared_->tellUnavailable(why); }

    void close() {
        if (!connection_) return;
        dbus_connection_close(connection_);
        dbus_connection_unref(connection_);
        connection_ = nullptr;
    }

    std::shared_ptr<Shared> shared_;
    std::string address_;
    std::string desktopId_;
    DBusConnection* connection_ = nullptr;
    std::string client_;
};

class GeoClueLocator final : public kit::render::DesktopLocator {
public:
    GeoClueLocator(std::string address, std::string desktopId, DesktopLocatorHandlers handlers)
        : shared_(std::make_shared<Shared>()) {
        shared_->handlers = std::move(handlers);
        std::thread([worker = Worker(shared_, std::move(address), std::move(desktopId))]() mutable {
            worker.run();
        }).detach();
    }
    ~GeoClueLocator() override { shared_->stop(); }

private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) kit::render::DesktopLocator* busStartDesktopLocator(
    const char* busAddress, const char* desktopId, DesktopLocatorHandlers handlers) {
    // The notification service may use libdbus on the main thread meanwhile.
    dbus_threads_init_default();
    return new GeoClueLocator(busAddress, desktopId, std::move(handlers));
}
