// Local notifications on the desktop, through a real session bus that the test starts
// (dbus-daemon on a private address) and a small notification service of its own on it
// (tests/support/DesktopServices.h).

#include "kit/frontend/DesktopNotifications.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/Application.h"
#include "support/DesktopServices.h"
#include "support/Environment.h"
#include "support/Patience.h"
#include "support/TestWorld.h"
#include "support/UiState.h"

using namespace kit;
using kit::render::DesktopNotifications;
using testing_support::SessionBus;

namespace {

// The desktop's notification service as far as the application uses it: it keeps what
// it was asked to show, and the test clicks or closes on its behalf.
class FakeNotificationService {
public:
    struct Shown {
        uint32_t id;
        std::string application, summary, body;
        std::vector<std::string> actions;
    };

    explicit FakeNotificationService(const std::string& address) : services_(address) {}
    bool ready() const { return services_.ready(); }

    std::vector<Shown> shown() const {
        std::vector<Shown> shown;
        for (const auto& fields : services_.said("shown")) {
            if (fields.size() < 4) continue;
            shown.push_back({uint32_t(std::stoul(fields[0])), fields[1], fields[2], fields[3],
                             std::vector<std::string>(fields.begin() + 4, fields.end())});
        }
        return shown;
    }
    std::vector<uint32_t> closedByTheApplication() const {
        std::vector<uint32_t> closed;
        for (const auto& fields : services_.said("closed")) closed.push_back(uint32_t(std::stoul(fields.at(0))));
        return closed;
    }
    // The user clicks the notification (ActionInvoked with the action's key); the
    // service then takes it away, as services do after an action, unless told not to.
    void click(uint32_t id, const std::string& action, bool closes = true) {
        services_.tell("click " + std::to_string(id) + " " + action + (closes ? " 1" : " 0"));
    }

private:
    testing_support::DesktopServices services_;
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
