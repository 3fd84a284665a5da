// The application delegate driven like a rider: launch, notifications in each
// application state, alerts, callback URLs, foreground and background.

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "app/ASTableViewController.h"
#include "bus/EleStationViewController.h"
#include "core/LocationManager.h"
#include "core/PublicCity.h"
#include "core/PublicMessages.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Settings.h"
#include "kit/services/CallLog.h"
#include "kit/services/MapPlatform.h"
#include "kit/services/PushClient.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"
#include "support/AppTesting.h"
#include "support/FileAccess.h"

using kit::Value;
using testing_support::AppTest;

namespace {

// Keeps the text before the first '(' of each log entry, so order checks ignore arguments; an
// entry without '(' stays whole, because find gives npos and substr then takes all of it.
std::vector<std::string> callNames() {
    std::vector<std::string> names;
    for (const auto& entry : kit::services::CallLog::entries()) names.push_back(entry.substr(0, entry.find('(')));
    return names;
}

// Reads a string from the shared settings, with an empty string when the key is missing.
std::string setting(const char* key) { return kit::Settings::shared().string(key, ""); }

// Builds a reminder payload. In these tests, msgtype 9999 brings the delayed arrival alert and
// advances the board, and 9998 brings the get-off alert at once.
Value reminder(int msgtype, const char* msg) {
    return Value::dictionary({{"msgtype", msgtype}, {"msg", msg}});
}

}  // namespace

class AppDelegateTest : public AppTest {
protected:
    kit::Application& app() { return kit::Application::shared(); }

    // Pushes a board onto the navigation stack of a tab.
    std::shared_ptr<EleStationViewController> pushBoard(size_t tab) {
        auto board = kit::make<EleStationViewController>();
        // at() throws for a tab index past the last tab. The board is pushed with animation off.
        auto nav = std::dynamic_pointer_cast<kit::NavigationController>(
            delegate()->tabBarController()->viewControllers().at(tab));
        nav->pushViewController(board, false);
        return board;
    }
};

TEST_F(AppDelegateTest, LaunchStartsTheOutsideClientsInOrderAndShowsTheShell) {
    launch();
    // Waits for work queued off the main thread, so that calls made there are in the log before it
    // is read.
    kit::dispatch::waitForBackgroundWork();

    auto calls = callNames();
    // Gives the index of the first entry with that name, or calls.size() when it is missing, which
    // the ASSERT_LT below reports as not called.
    auto at = [&](const std::string& name) {
        return std::find(calls.begin(), calls.end(), name) - calls.begin();
    };
    std::vector<std::string> order = {"Statistics.startWithAppKey", "Statistics.updateOnlineConfig",
                                      "WeiboClient.registerApp", "WeChatClient.registerApp",
                                      "PushClient.registerForRemoteNotificationTypes", "PushClient.setupWithOption"};
    // Each client must appear, and each after the one listed before it; only first occurrences are
    // compared.
    for (size_t i = 0; i < order.size(); ++i) {
        ASSERT_LT(at(order[i]), long(calls.size())) << order[i] << " was not called";
        if (i) {
            EXPECT_LT(at(order[i - 1]), at(order[i])) << order[i - 1] << " before " << order[i];
        }
    }
    // The very first call is the statistics start, with the key from settings as its argument.
    EXPECT_EQ(kit::services::CallLog::entries().front(), "Statistics.startWithAppKey(" + setting("statistics.appKey") + ")");
    EXPECT_EQ(kit::services::PushClient::registeredTypes(), 7);

    // The map platform starts off the main thread and the launch does not wait for it.
    EXPECT_TRUE(kit::services::MapPlatform::isStarted());
    EXPECT_TRUE(delegate()->baiduMap());

    auto window = delegate()->window();
    ASSERT_TRUE(window);
    EXPECT_EQ(app().keyWindow(), window);
    EXPECT_EQ(window->rootViewController(), delegate()->tabBarController());
    // Launch creates both of these folders under documents.
    EXPECT_TRUE(kit::paths::isDirectory(kit::paths::documents() + "/photos"));
    EXPECT_TRUE(kit::paths::isDirectory(kit::paths::documents() + "/860515"));

    // Each tab title must appear quoted in the screen dump; the whole dump is printed when one is
    // missing.
    std::string screen = driver->screenText();
    for (const char* title : {"\"线路\"", "\"站点\"", "\"换乘\"", "\"更多\""})
        EXPECT_NE(screen.find(title), std::string::npos) << title << " missing from\n" << screen;
}

TEST_F(AppDelegateTest, StartedByALocalNotificationCancelsItSilently) {
    auto tapped = kit::make<kit::LocalNotification>();
    tapped->setUserInfo(reminder(9999, "1路即将到站,请做好准备"));
    // Launched directly, with the tapped notification as the launch notification instead of going
    // through launch(); the second of run-loop time gives delayed work a chance to run.
    app().launch(kit::make<AppDelegate>(), Value::dictionary(), tapped);
    kit::RunLoop::main().runFor(1);

    // It is cancelled exactly once, with no alert and no sound.
    ASSERT_EQ(app().cancelledLocalNotifications().size(), 1u);
    EXPECT_EQ(app().cancelledLocalNotifications()[0], tapped);
    EXPECT_EQ(alertCount(), 0u);
    EXPECT_TRUE(app().playedSystemSounds().empty());
    EXPECT_TRUE(delegate()->window());
}

TEST_F(AppDelegateTest, LocalNotificationInEachApplicationState) {
    struct Case {
        const char* name;
        kit::ApplicationState state;
        bool sound, alert, cancelled;
    } cases[] = {
        {"active", kit::ApplicationState::Active, true, true, true},
        {"inactive", kit::ApplicationState::Inactive, false, false, true},
        {"background", kit::ApplicationState::Background, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetProcessState();
        launch();
        // Both the inactive and the background case start from the background; only the inactive
        // one comes forward through the notification.
        if (c.state != kit::ApplicationState::Active) driver->background();
        size_t cancelledBefore = app().cancelledLocalNotifications().size();
        auto n = kit::make<kit::LocalNotification>();
        n->setUserInfo(reminder(9999, "1路离本站还有2站,约3分"));
        if (c.state == kit::ApplicationState::Inactive) {
            // The rider opens the application from the notification.
            app().enterForeground(n);
        } else {
            app().receiveLocalNotification(n);
        }
        // Running 0.4 s and then 0.2 s more brackets the half-second delay before the sound and
        // the alert.
        kit::RunLoop::main().runFor(0.4);
        EXPECT_EQ(alertCount(), 0u) << "no alert before half a second";
        kit::RunLoop::main().runFor(0.2);

        // Only the active case plays a sound; the background case also gets no alert and no
        // cancel.
        ASSERT_EQ(!app().playedSystemSounds().empty(), c.sound);
        if (c.sound) {
            EXPECT_EQ(app().playedSystemSounds().back(), 1307);
        }
        ASSERT_EQ(alertCount() == 1, c.alert);
        if (c.alert) {
            EXPECT_EQ(topAlert()->title(), "到站提醒");
            EXPECT_EQ(topAlert()->message(), "1路离本站还有2站,约3分");
            EXPECT_EQ(topAlert()->buttonTitleAtIndex(0), "知道了");
        }
        auto& cancelled = app().cancelledLocalNotifications();
        // Only cancels recorded after the count taken before this notification are searched, so
        // earlier cancels do not count.
        bool wasCancelled = std::find(cancelled.begin() + long(cancelledBefore), cancelled.end(), n) != cancelled.end();
        EXPECT_EQ(wasCancelled, c.cancelled);
    }
}

TEST_F(AppDelegateTest, ArrivalAlertDismissesItselfAfterFiveSeconds) {
    launch();
    // The alert shows at 0.5 s and closes itself 5 s later: at 5.4 s it is still up, and at 5.6 s
    // it is gone.
    driver->notifyLocal(reminder(9999, "a"));
    driver->wait(0.5);
    ASSERT_EQ(alertCount(), 1u);
    driver->wait(4.9);
    EXPECT_EQ(alertCount(), 1u);
    driver->wait(0.2);
    EXPECT_EQ(alertCount(), 0u);
}

TEST_F(AppDelegateTest, TwoArrivalAlertsWithinFiveSecondsTheFirstTimerTakesTheSecond) {
    launch();
    driver->notifyLocal(reminder(9999, "first"));
    driver->wait(0.5);  // first alert shown at t = 0.5, its timer due at 5.5
    driver->wait(1.0);
    driver->notifyLocal(reminder(9999, "second"));
    driver->wait(0.5);  // second shown at 2.0, its timer due at 7.0
    ASSERT_EQ(alertCount(), 2u);
    EXPECT_EQ(topAlert()->message(), "second");

    driver->wait(3.6);  // t = 5.6: the first timer dismisses the current (second) alert
    ASSERT_EQ(alertCount(), 1u);
    EXPECT_EQ(topAlert()->message(), "first");
    driver->wait(2.0);  // the second timer finds the second alert already gone
    ASSERT_EQ(alertCount(), 1u);
    EXPECT_EQ(topAlert()->message(), "first");
    // The first alert, the only one left, closes through its button.
    EXPECT_TRUE(driver->alert("知道了"));
    EXPECT_EQ(alertCount(), 0u);
}

TEST_F(AppDelegateTest, GetOffReminderWhileActive) {
    launch();
    auto& defaults = kit::UserDefaults::standard();
    auto locator = LocationManager::sharedManager();
    for (const char* button : {"确定", "不再提醒"}) {
        SCOPED_TRACE(button);
        // Each pass stores a last location and restarts updates, so both buttons start from the
        // same state.
        defaults.setObject(Value::dictionary({{"latitude", 22.5}}), "lastLocation");
        defaults.synchronize();
        // The get-off reminder keeps the locator running past its first fix.
        locator->setStopUpdatingWhenSuccess(false);
        locator->startUpdatingLocation();
        ASSERT_TRUE(locator->locationManager()->isUpdating());
        driver->notifyLocal(reminder(9998, "下一站是终点站"));
        ASSERT_EQ(alertCount(), 1u) << "the get-off alert shows at once";
        EXPECT_EQ(topAlert()->title(), "下车提醒");
        EXPECT_EQ(topAlert()->message(), "下一站是终点站");
        EXPECT_EQ(topAlert()->tag(), kAlertTagStopOffRemind);
        EXPECT_TRUE(driver->alert(button));
        // Only the stop button ends updating, turns stop-on-first-fix back on and removes the
        // stored last location.
        bool stopped = std::string(button) == "不再提醒";
        EXPECT_EQ(locator->locationManager()->isUpdating(), !stopped);
        EXPECT_EQ(locator->stopUpdatingWhenSuccess(), stopped);
        EXPECT_EQ(!defaults.objectForKey("lastLocation"), stopped);
        // Reloading rereads the file, so the next check sees what was written to disk and not only
        // what is in memory.
        kit::UserDefaults::standard().reload();
        EXPECT_EQ(!defaults.objectForKey("lastLocation"), stopped) << "the removal is synchronized";
    }
}

TEST_F(AppDelegateTest, WaitingRemindersAdvanceTheBoardOnTopOfTheFirstTab) {
    launch();
    auto board = pushBoard(0);
    auto elsewhere = pushBoard(1);
    // Whichever tab is selected, and in any application state.
    driver->tap("站点");
    driver->background();
    driver->notifyLocal(reminder(9999, "x"));
    // The first reminder sets isFirst, the second sets isSecond, and both stay set after a third.
    // The board under the other tab is untouched.
    EXPECT_TRUE(board->isFirst());
    EXPECT_FALSE(board->isSecond());
    driver->notifyLocal(reminder(9999, "x"));
    EXPECT_TRUE(board->isSecond());
    driver->notifyLocal(reminder(9999, "x"));
    EXPECT_TRUE(board->isFirst());
    EXPECT_TRUE(board->isSecond());
    EXPECT_FALSE(elsewhere->isFirst());

    // Other kinds of reminder leave the flags alone.
    auto fresh = pushBoard(0);
    driver->notifyLocal(reminder(9998, "x"));
    // A payload with no msgtype also leaves the board's flags alone.
    driver->notifyLocal(Value::dictionary({{"msg", "x"}}));
    EXPECT_FALSE(fresh->isFirst());
}

TEST_F(AppDelegateTest, BackgroundAndForegroundClearTheBadgeAndScheduledNotifications) {
    launch();
    // The same checks run once after going to the background and once after coming forward,
    // through a pointer to a Driver member function.
    for (auto step : {&kit::Driver::background, &kit::Driver::foreground}) {
        app().setApplicationIconBadgeNumber(5);
        auto later = kit::make<kit::LocalNotification>();
        // A notification an hour ahead, which the step must clear.
        later->setFireDate(kit::Clock::currentTime() + 3600);
        app().scheduleLocalNotification(later);

        (driver.get()->*step)();

        EXPECT_EQ(app().applicationIconBadgeNumber(), 0);
        auto& history = app().badgeHistory();
        ASSERT_GE(history.size(), 2u);
        EXPECT_EQ(history[history.size() - 2], 1) << "set to 1, then 0, so the icon's badge goes";
        EXPECT_TRUE(app().scheduledLocalNotifications().empty());
    }
}

TEST_F(AppDelegateTest, ActivationRefreshesOnlyABoardOnTopOfTheFirstTab) {
    launch();
    int refreshes = 0;
    auto counter = std::make_shared<int>();
    // Counts refreshData notifications; counter serves as the observer object given to
    // addObserver.
    kit::NotificationCenter::defaultCenter().addObserver(
        counter, "refreshData", [&](const kit::Notification&) { ++refreshes; });

    pushBoard(1);
    pushBoard(3);
    driver->background();
    driver->foreground();
    EXPECT_EQ(refreshes, 0) << "a board under another tab is not refreshed";

    pushBoard(0);
    // With a board on top of the first tab, activation refreshes it even while another tab is
    // selected.
    driver->tap("更多");
    driver->background();
    driver->foreground();
    EXPECT_EQ(refreshes, 1);
}

TEST_F(AppDelegateTest, RemoteNotificationShowsItsAlertTextAndClearsTheBadge) {
    launch();
    // The map platform starts from a background queue; its call must not land after the push's.
    kit::dispatch::waitForBackgroundWork();
    app().setApplicationIconBadgeNumber(3);
    // The aps alert text becomes the message of an untitled alert with one button. The badge drops
    // to 0, and the push client's handler is the last call logged.
    driver->notifyRemote(Value::dictionary({{"aps", Value::dictionary({{"alert", "新线路开通"}, {"badge", 3}})}}));
    ASSERT_EQ(alertCount(), 1u);
    EXPECT_EQ(topAlert()->title(), "");
    EXPECT_EQ(topAlert()->message(), "新线路开通");
    EXPECT_EQ(topAlert()->buttonTitleAtIndex(0), "确定");
    EXPECT_EQ(app().applicationIconBadgeNumber(), 0);
    EXPECT_EQ(callNames().back(), "PushClient.handleRemoteNotification");

    // The background-fetch form reports that no new data came.
    int result = -1;
    // Called directly on the delegate with a completion, which receives NoData.
    app().delegate()->didReceiveRemoteNotification(
        Value::dictionary({{"aps", Value::dictionary({{"alert", "b"}})}}), [&](int r) { result = r; });
    EXPECT_EQ(result, int(kit::BackgroundFetchResult::NoData));
}

TEST_F(AppDelegateTest, CallbackURLsGoToTheShareClientWhoseIdTheyContain) {
    launch();
    // The callback prefixes are built from the configured ids: one scheme is "wb" followed by the
    // key, the other is the app id itself, and each ends with a result code.
    std::string weibo = "wb" + setting("weibo.appKey") + "://response?type=send&statusCode=";
    std::string wechat = setting("wechat.appId") + "://response?type=send&errCode=";
    struct Case {
        std::string url;
        const char* title;
        const char* message;
    } cases[] = {
        {weibo + "0", "微博分享", "新浪微博分享成功!"},
        {weibo + "-1", "微博分享", "您已取消分享至新浪微博!"},
        {weibo + "-99", "微博分享", "您当前的微博版本过低,无法分享,请升级版本。"},
        {weibo + "-2", nullptr, nullptr},
        {wechat + "0", "微信分享", "微信朋友圈分享成功!"},
        {wechat + "-2", "微信分享", "微信朋友圈分享失败!"},
        // Only the results of a share are reported, not those of other requests.
        {"wb" + setting("weibo.appKey") + "://response?type=auth&statusCode=0", nullptr, nullptr},
        {setting("wechat.appId") + "://response?type=auth&errCode=0", nullptr, nullptr},
    };
    // A case with a null title must show no alert. The others show exactly one, closed through its
    // first button so that the next case starts with none.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_TRUE(driver->openURL(c.url));
        if (!c.title) {
            EXPECT_EQ(alertCount(), 0u);
            continue;
        }
        ASSERT_EQ(alertCount(), 1u);
        EXPECT_EQ(topAlert()->title(), c.title);
        EXPECT_EQ(topAlert()->message(), c.message);
        std::string close = topAlert()->buttonTitleAtIndex(0);
        EXPECT_TRUE(driver->alert(close));
    }

    // -99 offers the newer Weibo; its second button opens the installation page.
    driver->openURL(weibo + "-99");
    ASSERT_EQ(alertCount(), 1u);
    EXPECT_EQ(topAlert()->tag(), kAlertTagInstallWeibo);
    EXPECT_TRUE(driver->alert("升级微博"));
    ASSERT_FALSE(app().openedURLs().empty());
    // The installation page is the URL kept in settings.
    EXPECT_EQ(app().openedURLs().back(), setting("weibo.installURL"));

    // A URL of neither service is accepted and ignored.
    EXPECT_TRUE(driver->openURL("busrider://somewhere"));
    EXPECT_EQ(alertCount(), 0u);
}

TEST_F(AppDelegateTest, UpdateAlertOpensTheStorePage) {
    launch();
    // The version URL is set before the alert is shown. The app delegate is the alert's delegate,
    // and the tag selects the update handling.
    delegate()->setVersionUrl("itms-apps://store.example.com/app/id900000001");
    auto alert = kit::make<kit::AlertView>("提示", "发现新版本,是否更新?", delegate(), "取消",
                                           std::vector<std::string>{"更新"});
    alert->setTag(kAlertTagUpdate);
    alert->show();
    EXPECT_TRUE(driver->alert("取消"));
    // Cancel opens nothing; only the update button opens the stored URL, and it opens it once.
    EXPECT_TRUE(app().openedURLs().empty());
    alert->show();
    EXPECT_TRUE(driver->alert("更新"));
    ASSERT_EQ(app().openedURLs().size(), 1u);
    EXPECT_EQ(app().openedURLs()[0], "itms-apps://store.example.com/app/id900000001");
}

TEST_F(AppDelegateTest, SettingsSurviveARestartAndACorruptFileIsSetAside) {
    launch();
    // The city chosen here must survive a relaunch, and so must its folder.
    Public::setCityName("北京", "860201");
    relaunch();
    EXPECT_EQ(Public::cityName(), "北京");
    EXPECT_EQ(Public::cityNumber(), "860201");
    EXPECT_TRUE(kit::paths::isDirectory(kit::paths::documents() + "/860201"));

    // A file cut short by a crash elsewhere: the application still starts, empty.
    ASSERT_TRUE(kit::paths::writeFileAtomically(kit::UserDefaults::filePath(), "{\"cityName\": \"北"));
    relaunch();
    // The unreadable file gives the default city, and the shell still comes up.
    EXPECT_EQ(Public::cityName(), "深圳");
    EXPECT_TRUE(delegate()->window());
    Public::setCityName("广州", "862307");
    relaunch();
    EXPECT_EQ(Public::cityName(), "广州") << "the write after the corrupt file is kept";
}

// A launch that changes nothing and its quit leave the settings file alone: every write
// is an fsync and a rename on the phone's flash. The folder's writes are counted by the
// kernel, however the store arranges its saves.
TEST_F(AppDelegateTest, AWarmLaunchAndQuitWriteNoSettingsFile) {
    // First run: launch, wait for its requests, let work settle and the save delay pass, then
    // quit, so that anything a launch needs to write is on disk before watching starts.
    launch();
    ASSERT_TRUE(awaitRequests(4));
    settle();
    kit::RunLoop::main().runFor(kit::UserDefaults::saveDelay);
    driver->quit();
    resetProcessState();
    kit::UserDefaults::standard().reload();
    // The folder, up to the last '/', is watched rather than the file, so a new file renamed into
    // place is seen too.
    const std::string folder = kit::UserDefaults::filePath().substr(0, kit::UserDefaults::filePath().rfind('/'));
    // Non-blocking, so the reads below stop once no events are queued instead of waiting.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Close-after-write, rename-into and create events together catch both direct writes and
    // write-then-rename saves.
    ASSERT_GE(inotify_add_watch(watch, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE), 0);

    // Second run: the same launch, now also through the background and back, under the watch.
    simulator.clearRequests();
    launch();
    ASSERT_TRUE(awaitRequests(4));
    settle();
    kit::RunLoop::main().runFor(kit::UserDefaults::saveDelay);
    app().enterBackground();
    app().enterForeground();
    driver->quit();

    std::vector<std::string> written;
    // Aligned for inotify_event, so the buffer can be read through the reinterpret_cast below.
    alignas(inotify_event) char buffer[4096];
    // One read may hold several events of varying length. Each step moves by the fixed header plus
    // the name length, and an event with no name is recorded as the folder itself.
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + n;) {
            auto* event = reinterpret_cast<inotify_event*>(at);
            written.push_back(event->len ? event->name : folder);
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    // The message, which reads front(), is built only when the expectation fails, that is, only
    // when the list is not empty.
    EXPECT_TRUE(written.empty()) << written.size() << " writes, the first to " << written.front();
}

// The rider's settings file is there but cannot be read: the application runs on empty
// settings through its launch checks, the background and its end, says so once, and
// never writes over the file.
TEST_F(AppDelegateTest, AnUnreadableSettingsFileIsNeverWrittenOver) {
    launch();
    Public::setCityName("北京", "860201");
    const std::string path = kit::UserDefaults::filePath();
    // Keeps the file's current contents, to compare once the run is over.
    const std::string riders = kit::paths::readFile(path).value();
    // Mode 0 removes every permission, so an ordinary user's read of the file fails.
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);

    resetProcessState();
    ::testing::internal::CaptureStderr();
    {
        // While access is in scope the store reloads from the unreadable file. If works() is
        // false, stderr capture ends and the mode is restored before the skip.
        testing_support::OrdinaryFileAccess access(path);
        if (!access.works()) {
            ::testing::internal::GetCapturedStderr();
            ::chmod(path.c_str(), 0644);
            GTEST_SKIP() << "cannot take an ordinary user's file access here";
        }
        kit::UserDefaults::standard().reload();
    }
    simulator.clearRequests();
    launch();
    ASSERT_TRUE(awaitRequests(4));
    settle();
    EXPECT_EQ(Public::cityName(), "深圳");
    EXPECT_TRUE(delegate()->window());
    Public::setCityName("广州", "862307");
    kit::RunLoop::main().runFor(kit::UserDefaults::saveDelay);
    app().enterBackground();
    app().terminate();
    const std::string said = ::testing::internal::GetCapturedStderr();

    // Counts each occurrence of the marker, resuming one character past the previous match;
    // exactly one report is expected.
    size_t reports = 0;
    for (size_t at = said.find("UserDefaults:"); at != std::string::npos; at = said.find("UserDefaults:", at + 1))
        ++reports;
    EXPECT_EQ(reports, 1u) << said;
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    // The file reads back byte for byte as it was before the run.
    EXPECT_EQ(kit::paths::readFile(path), riders);
    kit::UserDefaults::standard().reload();
    EXPECT_EQ(Public::cityName(), "北京");
}

// An older version kept tracks beside the city folders, where one could take the
// current city's name; a killed write leaves its temporary file behind.
TEST_F(AppDelegateTest, LaunchClearsWhatEarlierRunsLeftBehind) {
    // The current city's number is also the name its folder takes under documents.
    Public::setCityName("广州", "862307");
    const std::string documents = kit::paths::documents();
    // The old track sits at the city folder's path; anything already there is removed first.
    const std::string oldTrack = kit::paths::join(documents, "862307");
    kit::paths::removeItem(oldTrack);
    const std::vector<std::string> leftovers = {kit::paths::join(documents, "OpenCities.tmp-a1b2c3"),
                                                kit::UserDefaults::filePath() + ".tmp-Z9y8X7"};
    // Each leftover is a temporary file cut short.
    for (const auto& file : leftovers) ASSERT_TRUE(kit::paths::writeFileAtomically(file, "{\"tm\":1"));
    // A plain file now sits where the city's folder belongs.
    ASSERT_TRUE(kit::paths::writeFileAtomically(oldTrack, "{\"tm\":1,\"data\":[]}"));
    relaunch();
    for (const auto& file : leftovers) EXPECT_FALSE(kit::paths::fileExists(file)) << file;
    EXPECT_TRUE(kit::paths::isDirectory(oldTrack)) << "the city has its folder";
    EXPECT_EQ(Public::cityNumber(), "862307");
}

TEST_F(AppDelegateTest, AToastStaysOnScreenUntilItsFadeEnds) {
    launch();
    // The toast's text must show in the screen dump, quoted, as soon as it is posted.
    Public::alertOK("", "无此线路");
    auto onScreen = [&] { return driver->screenText().find("\"无此线路\"") != std::string::npos; };
    EXPECT_TRUE(onScreen());
    driver->wait(2.0);  // fading: 1.5 s shown, then 1 s to transparent
    EXPECT_TRUE(onScreen());
    // At 2.6 s, past 1.5 + 1 = 2.5, the toast is gone.
    driver->wait(0.6);
    EXPECT_FALSE(onScreen());
}
