// Local notifications on the desktop, through a real session bus that the test starts
// (dbus-daemon on a private address) and a small notification service of its own on it.

#include "kit/frontend/DesktopNotifications.h"

#include <dbus/dbus.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/Application.h"
#include "support/Patience.h"
#include "support/Environment.h"
#include "support/TestWorld.h"
#include "support/UiState.h"

using namespace kit;
using kit::render::DesktopNotifications;

namespace {

// A session bus of the test's own: dbus-daemon, which says its address once it listens.
class SessionBus {
public:
    explicit SessionBus(const std::string& folder) {
        int pipe[2];
        if (::pipe(pipe) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            ::dup2(pipe[1], 3);
            const std::string listen = "--address=unix:path=" + folder + "/bus";
            execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=3",
                   listen.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(pipe[1]);
        // The first line, once it listens; nothing when it could not start.
        char c;
        while (::read(pipe[0], &c, 1) == 1 && c != '\n') address_ += c;
        ::close(pipe[0]);
    }
    ~SessionBus() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    const std::string& address() const { return address_; }

private:
    pid_t pid_ = -1;
    std::string address_;
};

// The desktop's notification service as far as the application uses it: it keeps what
// it was asked to show, and the test clicks or closes on its behalf.
class FakeNotificationService {
public:
    struct Shown {
        uint32_t id;
        std::string application, summary, body;
        std::vector<std::string> actions;
    };

    explicit FakeNotificationService(const std::string& address) {
        DBusError error;
        dbus_error_init(&error);
        connection_ = dbus_connection_open_private(address.c_str(), &error);
        if (connection_ && dbus_bus_register(connection_, &error))
            dbus_bus_request_name(connection_, "org.freedesktop.Notifications", DBUS_NAME_FLAG_DO_NOT_QUEUE, &error);
        ready_ = connection_ && !dbus_error_is_set(&error);
        dbus_error_free(&error);
        if (ready_) thread_ = std::thread([this] { serve(); });
    }
    ~FakeNotificationService() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (connection_) {
            dbus_connection_close(connection_);
            dbus_connection_unref(connection_);
        }
    }
    bool ready() const { return ready_; }

    std::vector<Shown> shown() const {
        std::lock_guard lock(mutex_);
        return shown_;
    }
    std::vector<uint32_t> closedByTheApplication() const {
        std::lock_guard lock(mutex_);
        return closed_;
    }
    // The user clicks the notification (ActionInvoked with the action's key); the
    // service then takes it away, as services do after an action, unless told not to.
    void click(uint32_t id, const std::string& action, bool closes = true) {
        std::lock_guard lock(mutex_);
        clicks_.push_back({id, action, closes});
    }

private:
    void serve() {
        while (!stop_) {
            // Short turns only so that the destructor is heard.
            dbus_connection_read_write(connection_, 20);
            while (DBusMessage* message = dbus_connection_pop_message(connection_)) {
                answer(message);
                dbus_message_unref(message);
            }
            std::deque<Click> clicks;
            {
                std::lock_guard lock(mutex_);
                clicks.swap(clicks_);
            }
            for (const auto& click : clicks) {
                signal("ActionInvoked", click.id, click.action.c_str());
                if (click.closes) signal("NotificationClosed", click.id, nullptr, 2);
            }
            dbus_connection_flush(connection_);
        }
    }

    void signal(const char* name, uint32_t id, const char* action, uint32_t reason = 0) {
        DBusMessage* message =
            dbus_message_new_signal("/org/freedesktop/Notifications", "org.freedesktop.Notifications", name);
        if (action)
            dbus_message_append_args(message, DBUS_TYPE_UINT32, &id, DBUS_TYPE_STRING, &action, DBUS_TYPE_INVALID);
        else
            dbus_message_append_args(message, DBUS_TYPE_UINT32, &id, DBUS_TYPE_UINT32, &reason, DBUS_TYPE_INVALID);
        dbus_connection_send(connection_, message, nullptr);
        dbus_message_unref(message);
    }

    void answer(DBusMessage* message) {
        if (dbus_message_is_method_call(message, "org.freedesktop.Notifications", "Notify")) {
            Shown shown{};
            DBusMessageIter args, actions;
            dbus_message_iter_init(message, &args);
            const char* text = nullptr;
            dbus_message_iter_get_basic(&args, &text);
            shown.application = text;
            dbus_message_iter_next(&args);  // replaces_id
            dbus_message_iter_next(&args);
            dbus_message_iter_next(&args);  // icon
            dbus_message_iter_get_basic(&args, &text);
            shown.summary = text;
            dbus_message_iter_next(&args);
            dbus_message_iter_get_basic(&args, &text);
            shown.body = text;
            dbus_message_iter_next(&args);
            for (dbus_message_iter_recurse(&args, &actions); dbus_message_iter_get_arg_type(&actions) == DBUS_TYPE_STRING;
                 dbus_message_iter_next(&actions)) {
                dbus_message_iter_get_basic(&actions, &text);
                shown.actions.push_back(text);
            }
            {
                std::lock_guard lock(mutex_);
                shown.id = nextId_++;
                shown_.push_back(shown);
            }
            DBusMessage* reply = dbus_message_new_method_return(message);
            dbus_message_append_args(reply, DBUS_TYPE_UINT32, &shown.id, DBUS_TYPE_INVALID);
            dbus_connection_send(connection_, reply, nullptr);
            dbus_message_unref(reply);
        } else if (dbus_message_is_method_call(message, "org.freedesktop.Notifications", "CloseNotification")) {
            uint32_t id = 0;
            dbus_message_get_args(message, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
            {
                std::lock_guard lock(mutex_);
                closed_.push_back(id);
            }
            DBusMessage* reply = dbus_message_new_method_return(message);
            dbus_connection_send(connection_, reply, nullptr);
            dbus_message_unref(reply);
            signal("NotificationClosed", id, nullptr, 3);
        }
    }

    DBusConnection* connection_ = nullptr;
    bool ready_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<Shown> shown_;
    std::vector<uint32_t> closed_;
    struct Click {
        uint32_t id;
        std::string action;
        bool closes;
    };
    std::deque<Click> clicks_;
    uint32_t nextId_ = 41;
};

class Hearing : public ApplicationDelegate {
public:
    // What the application heard, and in which state.
    std::vector<std::pair<std::string, ApplicationState>> heard;
    void didReceiveLocalNotification(std::shared_ptr<LocalNotification> n) override {
        heard.emplace_back(n->alertBody(), Application::shared().applicationState());
    }
};

using testing_support::Environment;

class DesktopNotificationsTest : public testing_support::WorldTest<testing_support::UiState> {
protected:
    void SetUp() override {
        ASSERT_FALSE(bus->address().empty()) << "dbus-daemon did not start (scripts/setup installs it)";
        environment.set("DBUS_SESSION_BUS_ADDRESS", bus->address());
        ASSERT_TRUE(service->ready());
        Application::shared().launch(delegate);
        std::string error;
        notifications = DesktopNotifications::open(
            [](std::shared_ptr<LocalNotification> openedFrom) {
                Application::shared().enterForeground(std::move(openedFrom));
            },
            error);
        ASSERT_NE(notifications, nullptr) << error;
    }

    void fire(const std::string& body) {
        auto notification = make<LocalNotification>();
        notification->setAlertBody(body);
        notification->setFireDate(Clock::currentTime());
        Application::shared().scheduleLocalNotification(notification);
        RunLoop::main().runFor(0);
    }

    bool waitFor(const std::function<bool()>& event) {
        return RunLoop::main().runUntil(event, testing_support::kPatience);
    }

    const std::string folder = [] {
        std::string path = paths::join(paths::temporary(), "bus");
        paths::createDirectories(path);
        return path;
    }();
    std::unique_ptr<SessionBus> bus = std::make_unique<SessionBus>(folder);
    Environment environment;
    std::unique_ptr<FakeNotificationService> service = std::make_unique<FakeNotificationService>(bus->address());
    std::shared_ptr<Hearing> delegate = make<Hearing>();
    std::unique_ptr<DesktopNotifications> notifications;
};

}  // namespace

TEST_F(DesktopNotificationsTest, InTheBackgroundTheDesktopShowsItAndAClickBringsTheApplicationBackWithIt) {
    // In the foreground the application shows its notifications itself; those fired in
    // the background afterwards are the first the desktop sees.
    fire("在前台");
    Application::shared().enterBackground();
    fire("1路即将到站,请做好准备");
    fire("2路即将到站,请做好准备");
    ASSERT_TRUE(waitFor([&] { return service->shown().size() == 2; }));
    const auto shown = service->shown();
    EXPECT_EQ(shown[0].body, "1路即将到站,请做好准备");
    EXPECT_EQ(shown[1].body, "2路即将到站,请做好准备");
    EXPECT_FALSE(shown[0].application.empty());
    EXPECT_EQ(shown[0].summary, shown[0].application);
    EXPECT_NE(std::find(shown[0].actions.begin(), shown[0].actions.end(), "default"), shown[0].actions.end());
    // The application heard them as well, as the phone's does in the background.
    using State = ApplicationState;
    using Heard = std::vector<std::pair<std::string, State>>;
    EXPECT_EQ(delegate->heard, (Heard{{"在前台", State::Active},
                                      {"1路即将到站,请做好准备", State::Background},
                                      {"2路即将到站,请做好准备", State::Background}}));

    // Another action than the click on the notification itself opens nothing: the
    // application comes back with the second, clicked after it.
    service->click(shown[0].id, "dismiss", false);
    service->click(shown[1].id, "default");
    ASSERT_TRUE(waitFor([] { return Application::shared().applicationState() == State::Active; }));
    // Opened from it, the application hears it again while it comes back, as on the phone.
    ASSERT_EQ(delegate->heard.size(), 4u);
    EXPECT_EQ(delegate->heard[3], std::make_pair(std::string("2路即将到站,请做好准备"), State::Inactive));
    // The first is still on the desktop and goes now; the clicked one is gone already.
    ASSERT_TRUE(waitFor([&] { return !service->closedByTheApplication().empty(); }));
    EXPECT_EQ(service->closedByTheApplication(), std::vector<uint32_t>{shown[0].id});
}

TEST_F(DesktopNotificationsTest, ThoseLeftOnTheDesktopGoWhenTheApplicationComesBackAnotherWay) {
    Application::shared().enterBackground();
    fire("第一条");
    fire("第二条");
    ASSERT_TRUE(waitFor([&] { return service->shown().size() == 2; }));
    Application::shared().enterForeground();
    ASSERT_TRUE(waitFor([&] { return service->closedByTheApplication().size() == 2; }));
    const auto shown = service->shown();
    EXPECT_EQ(service->closedByTheApplication(), (std::vector<uint32_t>{shown[0].id, shown[1].id}));

    // A late click on one of them (had the service kept it) opens nothing: the next
    // time the application is in the background, a click brings it back with the
    // notification clicked then. The service's messages come in order.
    const size_t heard = delegate->heard.size();
    service->click(shown[0].id, "default", false);
    Application::shared().enterBackground();
    fire("第三条");
    ASSERT_TRUE(waitFor([&] { return service->shown().size() == 3; }));
    service->click(service->shown()[2].id, "default");
    ASSERT_TRUE(waitFor([] { return Application::shared().applicationState() == ApplicationState::Active; }));
    using State = ApplicationState;
    EXPECT_EQ(std::vector(delegate->heard.begin() + long(heard), delegate->heard.end()),
              (std::vector<std::pair<std::string, State>>{{"第三条", State::Background}, {"第三条", State::Inactive}}));
}

TEST(DesktopNotificationsBus, WithoutASessionBusNothingIsShownAndNoBusIsStarted) {
    testing_support::TestWorld<testing_support::UiState> world;
    const std::string runtime = paths::join(paths::temporary(), "runtime");
    paths::createDirectories(runtime);
    struct Case {
        const char* name;
        std::optional<std::string> address;
        bool socket;  // whether the runtime folder holds the user's bus socket
        std::string expected;
    };
    const Case cases[] = {
        {"the session's address", "unix:path=/run/user/1000/bus", true, "unix:path=/run/user/1000/bus"},
        {"the runtime folder's socket", std::nullopt, true, "unix:path=" + runtime + "/bus"},
        {"nothing", std::nullopt, false, ""},
        {"an empty address", "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Environment environment;
        environment.set("DBUS_SESSION_BUS_ADDRESS", c.address);
        environment.set("XDG_RUNTIME_DIR", runtime);
        paths::removeItem(runtime + "/bus");
        if (c.socket) {
            int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un where{};
            where.sun_family = AF_UNIX;
            const std::string path = runtime + "/bus";
            path.copy(where.sun_path, sizeof where.sun_path - 1);
            ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where), 0);
            ::close(fd);
        }
        EXPECT_EQ(DesktopNotifications::sessionBusAddress(), c.expected);
        if (c.expected.empty()) {
            std::string error;
            EXPECT_EQ(DesktopNotifications::open(nullptr, error), nullptr);
            EXPECT_EQ(error, "no session bus");
        }
    }
    // An address where no bus listens fails at once.
    Environment environment;
    environment.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + runtime + "/nobody-listens");
    std::string error;
    EXPECT_EQ(DesktopNotifications::open(nullptr, error), nullptr);
    EXPECT_FALSE(error.empty());
}
