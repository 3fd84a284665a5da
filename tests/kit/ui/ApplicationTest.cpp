/*
 * Drives the shared Application through its lifecycle, launch options, incoming remote and local
 * notifications, URL opening, badge, recorded system services and shake delivery, and checks what
 * reaches a delegate and NotificationCenter observers. RecordingDelegate tags every callback with
 * the state read from Application::shared() at that moment, so one list checks both order and
 * state. Local notifications fire only as RunLoop::main().runFor advances the clock.
 * WindowTouchTest places two TouchRecorder views side by side under a shown root screen and checks
 * how the Window routes touch down, move and up, including while an alert is registered on the
 * Application.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ControllerTesting.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Control.h"

using namespace kit;
using namespace kit::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Gives the lower-case word used in every recorded entry; "?" is reached only for a value outside
// the three enumerators, as the switch has no default.
const char* stateName(ApplicationState s) {
    switch (s) {
        case ApplicationState::Active: return "active";
        case ApplicationState::Inactive: return "inactive";
        case ApplicationState::Background: return "background";
    }
    return "?";
}

// Writes each call with the state the application is in during it.
class RecordingDelegate : public ApplicationDelegate {
public:
    // Returns note's true, so the launch reports success; the options themselves are not recorded.
    bool didFinishLaunchingWithOptions(const Value& options) override { return note("launch"); }
    void willResignActive() override { note("willResignActive"); }
    void didEnterBackground() override { note("didEnterBackground"); }
    void willEnterForeground() override { note("willEnterForeground"); }
    void didBecomeActive() override { note("didBecomeActive"); }
    void willTerminate() override { note("willTerminate"); }
    // The entry carries the payload's "id" field, which is how tests tell two remote notifications
    // apart, e.g. "remote 42 (background)".
    void didReceiveRemoteNotification(const Value& userInfo) override {
        note("remote " + userInfo["id"].asString());
    }
    // Records only the alert body, so each test gives its notifications distinct bodies.
    void didReceiveLocalNotification(std::shared_ptr<LocalNotification> n) override { note("local " + n->alertBody()); }
    // Returning true makes openURLFromOtherApp report the URL as handled.
    bool handleOpenURL(const std::string& url) override { return note("open " + url); }
    // Every motion type is logged as "shake".
    void motionEnded(MotionType) override { note("shake"); }

    // Entries read "what (state)"; tests clear it after launch when only later callbacks matter.
    std::vector<std::string> calls;

private:
    // The state comes from the shared Application, not from the delegate, so it shows what the
    // application reports during the callback: launch runs while still inactive, giving "launch
    // (inactive)".
    bool note(const std::string& what) {
        calls.push_back(what + " (" + stateName(Application::shared().applicationState()) + ")");
        return true;
    }
};

// app refers to the process-wide singleton, so every test in this file works on the same
// Application object.
class ApplicationTest : public ControllerTest {
protected:
    Application& app = Application::shared();
    std::shared_ptr<RecordingDelegate> delegate = make<RecordingDelegate>();

    // The fire date is relative to Clock::currentTime(); a negative interval such as -60 makes a
    // notification that is already due.
    std::shared_ptr<LocalNotification> notification(const std::string& body, TimeInterval inSeconds) {
        auto n = make<LocalNotification>();
        n->setAlertBody(body);
        n->setFireDate(Clock::currentTime() + inSeconds);
        return n;
    }
};

TEST_F(ApplicationTest, StateChangesReachTheDelegateInOrder) {
    // The options dictionary goes to didFinishLaunchingWithOptions, which RecordingDelegate
    // ignores.
    app.launch(delegate, Value::dictionary({{"source", "test"}}));
    EXPECT_EQ(app.applicationState(), ApplicationState::Active);
    app.enterBackground();
    app.enterBackground();  // already there
    EXPECT_EQ(app.applicationState(), ApplicationState::Background);
    app.enterForeground();
    app.enterForeground();  // already active
    app.terminate();
    // The repeated enterBackground and enterForeground calls add no entries, willEnterForeground
    // arrives while inactive, and terminate from the active state sends only willTerminate,
    // without resigning or entering the background first.
    EXPECT_THAT(delegate->calls,
                ElementsAre("launch (inactive)", "didBecomeActive (active)", "willResignActive (active)",
                            "didEnterBackground (background)", "willEnterForeground (inactive)",
                            "didBecomeActive (active)", "willTerminate (active)"));
}

TEST_F(ApplicationTest, LaunchFromANotificationKeepsItForTheDelegate) {
    auto tapped = notification("tapped", -5);
    std::shared_ptr<LocalNotification> seenAtLaunch;
    // Reads the launch notification from inside didFinishLaunchingWithOptions, showing it is
    // already set when the delegate's launch callback runs.
    class Reader : public ApplicationDelegate {
    public:
        explicit Reader(std::shared_ptr<LocalNotification>& seen) : seen_(seen) {}
        bool didFinishLaunchingWithOptions(const Value&) override {
            seen_ = Application::shared().launchLocalNotification();
            return true;
        }

    private:
        // A reference to the test's local pointer, which outlives the launch call that writes
        // through it.
        std::shared_ptr<LocalNotification>& seen_;
    };
    // The third argument is the notification the launch came from; the options are left empty.
    app.launch(make<Reader>(seenAtLaunch), {}, tapped);
    EXPECT_EQ(seenAtLaunch, tapped);
    // resetForTests drops the launch notification, so it does not carry over to the next test.
    app.resetForTests();
    EXPECT_EQ(app.launchLocalNotification(), nullptr);
}

TEST_F(ApplicationTest, StateChangesArePostedForObservers) {
    std::vector<std::string> seen;
    // The int serves only as an observer identity; removeObserver with its address drops all three
    // registrations at once.
    auto owner = std::make_shared<int>();
    // WillResignActive is not observed, so the backgrounding step shows up only as
    // DidEnterBackground.
    for (auto name : {ApplicationNotification::DidEnterBackground, ApplicationNotification::WillEnterForeground,
                      ApplicationNotification::DidBecomeActive})
        NotificationCenter::defaultCenter().addObserver(owner, name,
                                                        [&](const Notification& n) { seen.push_back(n.name); });
    app.launch(delegate);
    app.enterBackground();
    app.enterForeground();
    // Removed before the test ends because the lambda writes to the local vector by reference
    // while the default center lives on.
    NotificationCenter::defaultCenter().removeObserver(owner.get());
    // The first DidBecomeActive is posted by launch itself.
    EXPECT_THAT(seen, ElementsAre(ApplicationNotification::DidBecomeActive, ApplicationNotification::DidEnterBackground,
                                  ApplicationNotification::WillEnterForeground,
                                  ApplicationNotification::DidBecomeActive));
}

// A phone ends a background application without warning: what the delegate and the
// observers stored on the way out is on disk at once, without waiting for the store's
// own save.
TEST_F(ApplicationTest, GoingToTheBackgroundOrEndingSavesTheSettings) {
    // Writes the "last" key from inside each callback, so the test checks that values stored
    // during the transition are saved too.
    class Storing : public ApplicationDelegate {
        void didEnterBackground() override { UserDefaults::standard().setObject("background", "last"); }
        void willTerminate() override { UserDefaults::standard().setObject("terminate", "last"); }
    };
    // A pointer to member lets one loop body run the same steps through enterBackground and
    // through terminate.
    struct Case {
        const char* name;
        void (Application::*change)();
    } cases[] = {{"background", &Application::enterBackground}, {"terminate", &Application::terminate}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserDefaults& defaults = UserDefaults::standard();
        defaults.resetForTests();
        app.launch(make<Storing>());
        // Set after launch with no explicit save; the test expects the transition itself to put it
        // on disk.
        defaults.setObject("深圳", "cityName");
        (app.*c.change)();
        defaults.reload();  // the next launch
        EXPECT_EQ(defaults.stringForKey("cityName"), "深圳");
        // Storing writes "background" or "terminate", matching each case's name.
        EXPECT_EQ(defaults.stringForKey("last"), c.name);
        // These resets let the second case launch again from a reset application and main run
        // loop.
        app.resetForTests();
        RunLoop::main().reset();
    }
}

TEST_F(ApplicationTest, IncomingNotificationsAndURLsReachTheDelegate) {
    app.launch(delegate);
    app.enterBackground();
    delegate->calls.clear();
    // Delivered while in the background; the state in the entry shows the delegate is called
    // without bringing the application forward.
    app.receiveRemoteNotification(Value::dictionary({{"id", "42"}}));
    EXPECT_TRUE(app.openURLFromOtherApp("busapp://line/1", "com.other"));
    EXPECT_THAT(delegate->calls, ElementsAre("remote 42 (background)", "open busapp://line/1 (background)"));

    // The background-fetch form hands on to the plain one.
    int fetchResult = -1;
    // RecordingDelegate's override of the one-argument form hides the two-argument overload by
    // name, so the call goes through a base-class reference.
    ApplicationDelegate& base = *delegate;
    base.didReceiveRemoteNotification(Value::dictionary({{"id", "7"}}), [&](int r) { fetchResult = r; });
    // The completion receives NoData as an int.
    EXPECT_EQ(fetchResult, int(BackgroundFetchResult::NoData));
    EXPECT_EQ(delegate->calls.back(), "remote 7 (background)");
    // A default ApplicationDelegate declines the URL, so openURL returns false.
    EXPECT_FALSE(make<ApplicationDelegate>()->openURL("x://y", "", Value()));
}

TEST_F(ApplicationTest, LocalNotificationsFireOnTheClockInAnyState) {
    app.launch(delegate);
    app.enterBackground();
    delegate->calls.clear();
    auto soon = notification("soon", 10);
    auto later = notification("later", 60);
    auto past = notification("past", -60);
    // The scheduled list keeps the order of scheduling, not of fire dates.
    for (auto& n : {soon, later, past}) app.scheduleLocalNotification(n);
    EXPECT_THAT(app.scheduledLocalNotifications(), ElementsAre(soon, later, past));

    // runFor(0) delivers only the already-due notification.
    RunLoop::main().runFor(0);
    EXPECT_THAT(delegate->calls, ElementsAre("local past (background)"));
    // Nine seconds on, the clock is still one second short of "soon" at +10.
    RunLoop::main().runFor(9);
    EXPECT_EQ(delegate->calls.size(), 1u);
    // At +11 "soon" fires; fired notifications leave the scheduled list, while "later" at +60
    // stays.
    RunLoop::main().runFor(2);
    EXPECT_THAT(delegate->calls, ElementsAre("local past (background)", "local soon (background)"));
    EXPECT_THAT(app.scheduledLocalNotifications(), ElementsAre(later));
}

TEST_F(ApplicationTest, CancelledNotificationsNeverFire) {
    app.launch(delegate);
    delegate->calls.clear();
    auto first = notification("first", 10);
    auto second = notification("second", 20);
    auto third = notification("third", 30);
    for (auto& n : {first, second, third}) app.scheduleLocalNotification(n);

    // Cancelling one keeps the others in their scheduled order.
    app.cancelLocalNotification(second);
    EXPECT_THAT(app.scheduledLocalNotifications(), ElementsAre(first, third));
    app.cancelAllLocalNotifications();
    EXPECT_THAT(app.scheduledLocalNotifications(), IsEmpty());
    // Cancellations are logged in the order they happened: second alone, then first and third in
    // scheduled order.
    EXPECT_THAT(app.cancelledLocalNotifications(), ElementsAre(second, first, third));
    // Sixty seconds pass every fire date, yet nothing is delivered.
    RunLoop::main().runFor(60);
    EXPECT_THAT(delegate->calls, IsEmpty());
}

TEST_F(ApplicationTest, ReschedulingMovesTheFireDate) {
    app.launch(delegate);
    delegate->calls.clear();
    auto n = notification("moved", 10);
    app.scheduleLocalNotification(n);
    n->setFireDate(Clock::currentTime() + 30);
    // Scheduling the same object again replaces its entry with the new date at +30, rather than
    // adding a second one or counting as a cancellation.
    app.scheduleLocalNotification(n);
    EXPECT_EQ(app.scheduledLocalNotifications().size(), 1u);
    EXPECT_THAT(app.cancelledLocalNotifications(), IsEmpty());
    // At +20 the old date of +10 has passed but nothing fires; at +40 the new date has, and it
    // fires once.
    RunLoop::main().runFor(20);
    EXPECT_THAT(delegate->calls, IsEmpty());
    RunLoop::main().runFor(20);
    EXPECT_EQ(delegate->calls.size(), 1u);
}

TEST_F(ApplicationTest, PresentedNowArrivesAtTheNextTurn) {
    app.launch(delegate);
    delegate->calls.clear();
    // The fire date, 1000 seconds ahead, is ignored; delivery waits for the next run loop turn
    // instead of happening inside the call.
    app.presentLocalNotificationNow(notification("now", 1000));
    EXPECT_THAT(delegate->calls, IsEmpty());
    RunLoop::main().runFor(0);
    EXPECT_THAT(delegate->calls, ElementsAre("local now (active)"));
}

TEST_F(ApplicationTest, BadgeKeepsItsHistoryAndResetClearsIt) {
    // Every value set is kept in the history, zero included.
    for (int n : {3, 0, 5}) app.setApplicationIconBadgeNumber(n);
    EXPECT_EQ(app.applicationIconBadgeNumber(), 5);
    EXPECT_THAT(app.badgeHistory(), ElementsAre(3, 0, 5));
    // Resets both the number and its history.
    app.resetForTests();
    EXPECT_EQ(app.applicationIconBadgeNumber(), 0);
    EXPECT_THAT(app.badgeHistory(), IsEmpty());
}

TEST_F(ApplicationTest, OpensWebAndKnownSchemesOnly) {
    // Adds a scheme to those the application opens on its own, which the cases show include http,
    // https, tel and itms-apps.
    app.addOpenableScheme("weixin");
    const std::pair<const char*, bool> cases[] = {
        {"http://example.com", true}, {"HTTPS://example.com/a", true}, {"tel:10086", true},
        {"itms-apps://itunes.example/app/1", true}, {"weixin://app", true}, {"unknown://x", false},
        {"no scheme", false}, {":empty", false},
    };
    // Scheme matching ignores case, as "HTTPS" opens; a string with no colon, or an empty scheme
    // before it, does not open.
    for (auto [url, opens] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(app.canOpenURL(url), opens);
        EXPECT_EQ(app.openURL(url), opens);
    }
    // Only URLs that opened are recorded, in the order opened.
    EXPECT_THAT(app.openedURLs(), ElementsAre("http://example.com", "HTTPS://example.com/a", "tel:10086",
                                              "itms-apps://itunes.example/app/1", "weixin://app"));
}

TEST_F(ApplicationTest, SystemServicesAreRecorded) {
    app.playSystemSound(1007);
    app.vibrate();
    // vibrate is recorded as a system sound with Application::vibrateSoundId.
    EXPECT_THAT(app.playedSystemSounds(), ElementsAre(1007, Application::vibrateSoundId));
    // Reads -1 until the application registers for any type.
    EXPECT_EQ(app.registeredRemoteNotificationTypes(), -1);
    app.registerForRemoteNotificationTypes(RemoteNotificationTypeAlert | RemoteNotificationTypeBadge);
    EXPECT_EQ(app.registeredRemoteNotificationTypes(), RemoteNotificationTypeAlert | RemoteNotificationTypeBadge);
    // A visible status bar is 320 by 20 at the top; hiding it makes its frame zero.
    EXPECT_EQ(app.statusBarFrame(), Rect(0, 0, 320, 20));
    app.setStatusBarHidden(true);
    EXPECT_TRUE(app.statusBarFrame().isZero());
    app.setStatusBarOrientation(InterfaceOrientation::LandscapeLeft);
    // Pins the integer value of the orientation enumerator.
    EXPECT_EQ(int(app.statusBarOrientation()), 4);
}

TEST_F(ApplicationTest, ShakeGoesUpFromTheRootControllerWithoutAFirstResponder) {
    app.launch(delegate);
    auto root = screen("root");
    show(root);
    delegate->calls.clear();
    // Only a root controller is shown, and the test expects the motion to reach the delegate,
    // recorded while active.
    app.sendMotion(MotionType::Shake);
    EXPECT_THAT(delegate->calls, ElementsAre("shake (active)"));
}

// Window touch routing.

class TouchRecorder : public View {
public:
    using View::View;
    void touchesBegan(const std::vector<Touch>& t) override { note("began", t); }
    void touchesMoved(const std::vector<Touch>& t) override { note("moved", t); }
    void touchesEnded(const std::vector<Touch>& t) override { note("ended", t); }
    void touchesCancelled(const std::vector<Touch>& t) override { note("cancelled", t); }
    std::vector<std::string> calls;

private:
    // Records only the first touch, in this view's own coordinates truncated to whole points; t.at
    // throws if the list is empty.
    void note(const std::string& what, const std::vector<Touch>& t) {
        Point p = t.at(0).locationIn(this);
        calls.push_back(what + " " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
    }
};

class WindowTouchTest : public ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        auto root = screen("root");
        root->view()->addSubview(left);
        root->view()->addSubview(right);
        window = show(root);
    }
    // Frames are in the root view's coordinates, which the expectations show match the window's:
    // left covers x 0 to 160, right 160 to 320, both y 100 to 200.
    std::shared_ptr<TouchRecorder> left = make<TouchRecorder>(Rect(0, 100, 160, 100));
    std::shared_ptr<TouchRecorder> right = make<TouchRecorder>(Rect(160, 100, 160, 100));
    std::shared_ptr<Window> window;
};

TEST_F(WindowTouchTest, TouchStaysWithTheViewHitAtTouchDown) {
    // Window point (10, 110) hits left, which records (10, 10) after subtracting its origin (0,
    // 100).
    EXPECT_TRUE(window->touchDown({10, 110}));
    // The move lands over right, yet left receives it, at (200, 50) in its own coordinates.
    EXPECT_TRUE(window->touchMove({200, 150}));
    EXPECT_TRUE(window->touchUp({210, 160}));
    EXPECT_THAT(left->calls, ElementsAre("began 10,10", "moved 200,50", "ended 210,60"));
    EXPECT_THAT(right->calls, IsEmpty());
    EXPECT_FALSE(window->touchUp({210, 160}));  // no touch is down any more
}

TEST_F(WindowTouchTest, TapReachesAControlsAction) {
    // The control spans x 20 to 120 and y 300 to 344, so (50, 320) is inside and the lift sends
    // TouchUpInside.
    auto control = make<Control>(Rect(20, 300, 100, 44));
    window->rootViewController()->view()->addSubview(control);
    int taps = 0;
    control->addAction(ControlEventTouchUpInside, [&](Control&) { ++taps; });
    EXPECT_TRUE(window->tap({50, 320}));
    EXPECT_EQ(taps, 1);
}

TEST_F(WindowTouchTest, AlertsSwallowTouches) {
    auto alert = make<View>(Rect(20, 200, 280, 150));
    Application::shared().addVisibleAlert(alert);
    // The point (200, 150) lies above the alert's frame, which spans y 200 to 350, yet the tap is
    // still refused: a visible alert blocks window touches anywhere.
    EXPECT_FALSE(window->tap({200, 150}));
    EXPECT_THAT(right->calls, IsEmpty());

    Application::shared().removeVisibleAlert(alert.get());
    EXPECT_TRUE(window->tap({200, 150}));
    // 200 - 160 = 40 and 150 - 100 = 50; began and ended match because the tap lifts where it
    // pressed.
    EXPECT_THAT(right->calls, ElementsAre("began 40,50", "ended 40,50"));
}

TEST_F(WindowTouchTest, AnAlertComingUpMidTouchCancelsIt) {
    window->touchDown({10, 110});
    // An alert with no frame is enough to cancel the touch already down.
    Application::shared().addVisibleAlert(make<View>());
    // The touch is cancelled rather than ended, and touchUp reports it as not handled.
    EXPECT_FALSE(window->touchUp({10, 110}));
    EXPECT_THAT(left->calls, ElementsAre("began 10,10", "cancelled 10,10"));
}

TEST_F(WindowTouchTest, WindowIsKeyAndRegistered) {
    // show makes the window key and visible and registers it with the Application.
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_FALSE(window->isHidden());
    EXPECT_EQ(Application::shared().keyWindow(), window);
    EXPECT_THAT(Application::shared().windows(), ElementsAre(window));
    // A window that was never shown is not key.
    EXPECT_FALSE(make<Window>()->isKeyWindow());
}

}  // namespace
