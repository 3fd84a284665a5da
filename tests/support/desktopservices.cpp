// The desktop's services on D-Bus as tests play them, in a process of their own so that
// no test binary loads libdbus: the notification service (org.freedesktop.Notifications)
// and the location service (org.freedesktop.GeoClue2), as far as the application uses
// them, on the bus whose address is the one argument.
//
// It says on standard output, a line each, fields apart by tabs:
//   ready                                   both names are its own
//   shown ID APPLICATION SUMMARY BODY ACTION...   a notification to show, numbered ID
//   closed ID                               the application took notification ID away
//   geoclue set NAME VALUE                  a client property the application set
//   geoclue start | geoclue stop            the application started or stopped its client
// and takes on standard input, a line each:
//   click ID ACTION CLOSES                  the user invokes ACTION of notification ID;
//                                           CLOSES 1: the service then takes it away
//   position LAT LNG ACCURACY ALTITUDE SPEED HEADING
//                                           where GeoClue says the device is, in GeoClue's
//                                           own terms (the lowest double: no altitude;
//                                           negative: no speed, no heading); told to
//                                           every started client, and to those that start
// It ends when its standard input does.

#include <dbus/dbus.h>
#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The bus name is used only when requesting ownership; method calls are matched on the manager,
// client, properties and notifications interfaces, never on the GeoClue name.
constexpr const char* kNotifications = "org.freedesktop.Notifications";
constexpr const char* kNotificationsPath = "/org/freedesktop/Notifications";
constexpr const char* kGeoClue = "org.freedesktop.GeoClue2";
constexpr const char* kManager = "org.freedesktop.GeoClue2.Manager";
constexpr const char* kClient = "org.freedesktop.GeoClue2.Client";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";

// Joins the fields with tabs and flushes at once, so a test reading the pipe sees each line as it
// is said rather than when the buffer fills.
void say(const std::vector<std::string>& fields) {
    std::string line;
    for (const auto& field : fields) line += (line.empty() ? "" : "\t") + field;
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The six numbers of one position command, in the order the command gives them; the last one is
// kept for GetAll and for clients that start later.
struct Position {
    double latitude, longitude, accuracy, altitude, speed, heading;
};

// Answers the application's calls and turns the test's stdin lines into signals. answer runs for
// bus messages and command for stdin lines, both on main's single loop, so they share the
// counters, the started clients and the last position without locking.
class Services {
public:
    explicit Services(DBusConnection* bus) : bus_(bus) {}

    void answer(DBusMessage* message) {
        // Only method calls are handled; signals and replies from the bus itself, such as
        // NameAcquired, get no answer.
        if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL) return;
        if (dbus_message_is_method_call(message, kNotifications, "Notify")) return notify(message);
        if (dbus_message_is_method_call(message, kNotifications, "CloseNotification")) return close(message);
        if (dbus_message_is_method_call(message, kManager, "GetClient")) return getClient(message);
        if (dbus_message_is_method_call(message, kProperties, "Set")) return set(message);
        if (dbus_message_is_method_call(message, kProperties, "GetAll")) return getAll(message);
        if (dbus_message_is_method_call(message, kClient, "Start")) {
            // Start and Stop are keyed by the object path the call went to, so each client from
            // GetClient is tracked apart; a second Start counts once, and a Stop of an unknown
            // client changes nothing.
            started_.insert(dbus_message_get_path(message));
            say({"geoclue", "start"});
            // The reply goes out before the first LocationUpdated, so the application sees Start
            // return before it hears of a position.
            reply(message);
            if (position_) locationUpdated(dbus_message_get_path(message));
            return;
        }
        if (dbus_message_is_method_call(message, kClient, "Stop")) {
            started_.erase(dbus_message_get_path(message));
            say({"geoclue", "stop"});
            return reply(message);
        }
        // Any other call gets an UnknownMethod error rather than no reply, so the caller fails at
        // once instead of waiting out its timeout.
        DBusMessage* error = dbus_message_new_error(message, DBUS_ERROR_UNKNOWN_METHOD, "not played here");
        dbus_connection_send(bus_, error, nullptr);
        dbus_message_unref(error);
    }

    // Parses one line by its first word and ignores unknown verbs. Fields missing from a line read
    // as zero or empty, so "click 41" invokes an empty action on notification 41 and does not
    // close it.
    void command(const std::string& line) {
        std::istringstream in(line);
        std::string verb;
        in >> verb;
        if (verb == "click") {
            uint32_t id = 0;
            std::string action;
            int closes = 0;
            in >> id >> action >> closes;
            notificationSignal("ActionInvoked", id, action.c_str());
            // Reason 2 in the notification specification means dismissed by the user.
            if (closes) notificationSignal("NotificationClosed", id, nullptr, 2);
        } else if (verb == "position") {
            Position p{};
            in >> p.latitude >> p.longitude >> p.accuracy >> p.altitude >> p.speed >> p.heading;
            position_ = p;
            // Only clients that have started and not stopped hear of the new position, each with
            // its own LocationUpdated.
            for (const auto& client : started_) locationUpdated(client);
        }
    }

private:
    void reply(DBusMessage* message) {
        DBusMessage* answer = dbus_message_new_method_return(message);
        dbus_connection_send(bus_, answer, nullptr);
        dbus_message_unref(answer);
    }

    // Reads the first six Notify arguments by position: the strings at 0, 3 and 4 (application,
    // summary, body) and every string in the actions array at 5. The replaces id at 1 is not a
    // string, and the icon at 2 is skipped by its index.
    void notify(DBusMessage* message) {
        std::vector<std::string> fields{"shown", std::to_string(nextNotification_)};
        DBusMessageIter args, actions;
        dbus_message_iter_init(message, &args);
        for (int i = 0; i < 6; ++i, dbus_message_iter_next(&args)) {
            // application, replaces id, icon, summary, body, actions
            const int type = dbus_message_iter_get_arg_type(&args);
            if (type == DBUS_TYPE_STRING && i != 2) {
                const char* text = nullptr;
                dbus_message_iter_get_basic(&args, &text);
                fields.push_back(text);
            } else if (type == DBUS_TYPE_ARRAY) {
                for (dbus_message_iter_recurse(&args, &actions);
                     dbus_message_iter_get_arg_type(&actions) == DBUS_TYPE_STRING; dbus_message_iter_next(&actions)) {
                    const char* text = nullptr;
                    dbus_message_iter_get_basic(&actions, &text);
                    fields.push_back(text);
                }
            }
        }
        // Ids count up from 41 on every Notify: the first notification is 41 and the next 42. The
        // same id goes in the shown line and in the reply.
        const uint32_t id = nextNotification_++;
        say(fields);
        DBusMessage* answer = dbus_message_new_method_return(message);
        dbus_message_append_args(answer, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
        dbus_connection_send(bus_, answer, nullptr);
        dbus_message_unref(answer);
    }

    void close(DBusMessage* message) {
        uint32_t id = 0;
        dbus_message_get_args(message, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
        say({"closed", std::to_string(id)});
        reply(message);
        // Reason 3 in the notification specification means closed by a CloseNotification call; the
        // signal follows the reply.
        notificationSignal("NotificationClosed", id, nullptr, 3);
    }

    // With an action, the signal carries the id and the action key, as ActionInvoked does; without
    // one, it carries the id and a numeric reason, as NotificationClosed does.
    void notificationSignal(const char* name, uint32_t id, const char* action, uint32_t reason = 0) {
        DBusMessage* message = dbus_message_new_signal(kNotificationsPath, kNotifications, name);
        if (action)
            dbus_message_append_args(message, DBUS_TYPE_UINT32, &id, DBUS_TYPE_STRING, &action, DBUS_TYPE_INVALID);
        else
            dbus_message_append_args(message, DBUS_TYPE_UINT32, &id, DBUS_TYPE_UINT32, &reason, DBUS_TYPE_INVALID);
        dbus_connection_send(bus_, message, nullptr);
        dbus_message_unref(message);
    }

    void getClient(DBusMessage* message) {
        // Each call hands out a new path numbered from 1: the first GetClient answers Client/1,
        // the next Client/2.
        const std::string path = "/org/freedesktop/GeoClue2/Client/" + std::to_string(++clients_);
        const char* text = path.c_str();
        DBusMessage* answer = dbus_message_new_method_return(message);
        dbus_message_append_args(answer, DBUS_TYPE_OBJECT_PATH, &text, DBUS_TYPE_INVALID);
        dbus_connection_send(bus_, answer, nullptr);
        dbus_message_unref(answer);
    }

    // A client's DesktopId (a string) or RequestedAccuracyLevel (a number).
    void set(DBusMessage* message) {
        // Set's arguments are the interface, the property name and a variant. The value is
        // reported as text for a string or an unsigned 32-bit number, and as "?" for anything
        // else.
        DBusMessageIter args, value;
        const char* interface = nullptr;
        const char* name = nullptr;
        dbus_message_iter_init(message, &args);
        dbus_message_iter_get_basic(&args, &interface);
        dbus_message_iter_next(&args);
        dbus_message_iter_get_basic(&args, &name);
        dbus_message_iter_next(&args);
        dbus_message_iter_recurse(&args, &value);
        std::string text = "?";
        if (dbus_message_iter_get_arg_type(&value) == DBUS_TYPE_STRING) {
            const char* s = nullptr;
            dbus_message_iter_get_basic(&value, &s);
            text = s;
        } else if (dbus_message_iter_get_arg_type(&value) == DBUS_TYPE_UINT32) {
            dbus_uint32_t n = 0;
            dbus_message_iter_get_basic(&value, &n);
            text = std::to_string(n);
        }
        say({"geoclue", "set", name, text});
        reply(message);
    }

    void locationUpdated(const std::string& client) {
        // Location paths count across all clients: the first signal goes from "/" to Location/1,
        // and the next from Location/1 to Location/2, even if it goes to another client. Only
        // paths are sent; the numbers come through GetAll.
        const std::string previous = locations_ ? "/org/freedesktop/GeoClue2/Location/" + std::to_string(locations_) : "/";
        const std::string next = "/org/freedesktop/GeoClue2/Location/" + std::to_string(++locations_);
        const char* from = previous.c_str();
        const char* to = next.c_str();
        DBusMessage* signal = dbus_message_new_signal(client.c_str(), kClient, "LocationUpdated");
        dbus_message_append_args(signal, DBUS_TYPE_OBJECT_PATH, &from, DBUS_TYPE_OBJECT_PATH, &to, DBUS_TYPE_INVALID);
        dbus_connection_send(bus_, signal, nullptr);
        dbus_message_unref(signal);
    }

    // The location's properties as GeoClue gives them, a text among the numbers.
    void getAll(DBusMessage* message) {
        // Answers every GetAll, whatever object or interface it names; before any position command
        // the dictionary is empty.
        DBusMessage* answer = dbus_message_new_method_return(message);
        DBusMessageIter args, all;
        dbus_message_iter_init_append(answer, &args);
        dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &all);
        // Each pair's containers are closed in the reverse order of opening, as libdbus requires
        // before sending.
        auto entry = [&](const char* key, int type, const char* signature, const void* value) {
            DBusMessageIter pair, variant;
            dbus_message_iter_open_container(&all, DBUS_TYPE_DICT_ENTRY, nullptr, &pair);
            dbus_message_iter_append_basic(&pair, DBUS_TYPE_STRING, &key);
            dbus_message_iter_open_container(&pair, DBUS_TYPE_VARIANT, signature, &variant);
            dbus_message_iter_append_basic(&variant, type, value);
            dbus_message_iter_close_container(&pair, &variant);
            dbus_message_iter_close_container(&all, &pair);
        };
        if (position_) {
            const char* description = "played by a test";
            entry("Description", DBUS_TYPE_STRING, "s", &description);
            entry("Latitude", DBUS_TYPE_DOUBLE, "d", &position_->latitude);
            entry("Longitude", DBUS_TYPE_DOUBLE, "d", &position_->longitude);
            entry("Accuracy", DBUS_TYPE_DOUBLE, "d", &position_->accuracy);
            entry("Altitude", DBUS_TYPE_DOUBLE, "d", &position_->altitude);
            entry("Speed", DBUS_TYPE_DOUBLE, "d", &position_->speed);
            entry("Heading", DBUS_TYPE_DOUBLE, "d", &position_->heading);
        }
        dbus_message_iter_close_container(&args, &all);
        dbus_connection_send(bus_, answer, nullptr);
        dbus_message_unref(answer);
    }

    DBusConnection* bus_;
    uint32_t nextNotification_ = 41;
    int clients_ = 0;
    int locations_ = 0;
    std::set<std::string> started_;
    std::optional<Position> position_;
};

}  // namespace

int main(int argc, char** argv) {
    // Exits with 2 for a wrong argument count, 1 for an error while opening, registering or
    // requesting a name, and 0 when stdin ends.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s BUS_ADDRESS\n", argv[0]);
        return 2;
    }
    DBusError error;
    dbus_error_init(&error);
    // A private connection, because libdbus allows dbus_connection_close only on private
    // connections.
    DBusConnection* bus = dbus_connection_open_private(argv[1], &error);
    if (bus && dbus_bus_register(bus, &error)) {
        for (const char* name : {kNotifications, kGeoClue})
            if (!dbus_error_is_set(&error)) dbus_bus_request_name(bus, name, DBUS_NAME_FLAG_DO_NOT_QUEUE, &error);
    }
    if (!bus || dbus_error_is_set(&error)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], dbus_error_is_set(&error) ? error.message : "no bus");
        return 1;
    }
    int busFd = -1;
    dbus_connection_get_unix_fd(bus, &busFd);
    say({"ready"});

    Services services(bus);
    std::string typed;
    for (;;) {
        // The bus's messages first, then the test's commands, each in the order they came.
        pollfd fds[] = {{0, POLLIN, 0}, {busFd, POLLIN, 0}};
        ::poll(fds, 2, 20);
        // A zero timeout moves whatever bytes are ready without blocking; it returns false once
        // the bus disconnects. The 20 ms poll keeps the loop turning even when neither descriptor
        // wakes.
        if (!dbus_connection_read_write(bus, 0)) break;
        while (DBusMessage* message = dbus_connection_pop_message(bus)) {
            services.answer(message);
            dbus_message_unref(message);
        }
        // Only whole lines run: from the chunk "click 41 default 1\nposi", the click runs and
        // "posi" waits in typed for the rest of its line. A read of zero or less ends the service.
        if (fds[0].revents) {
            char chunk[4096];
            const ssize_t n = ::read(0, chunk, sizeof chunk);
            if (n <= 0) break;
            typed.append(chunk, size_t(n));
            for (size_t end; (end = typed.find('\n')) != std::string::npos; typed.erase(0, end + 1))
                services.command(typed.substr(0, end));
        }
        // Sends whatever this turn's calls and commands queued before polling again.
        dbus_connection_flush(bus);
    }
    // Flushes before closing, so signals from the last commands still go out.
    dbus_connection_flush(bus);
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    return 0;
}
