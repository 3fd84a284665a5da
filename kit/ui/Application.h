#pragma once
// The running application as the phone's system sees it: launch and state changes
// told to the delegate, windows, the icon badge, local and remote notifications,
// opening URLs, sounds, the status bar, shakes. What the system would do outside the
// process (open a URL, vibrate) is recorded so tests can check it.

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kit/foundation/Clock.h"
#include "kit/foundation/Geometry.h"
#include "kit/foundation/Value.h"
#include "kit/ui/Responder.h"

namespace kit {

class Timer;
class View;
class ViewController;
class Window;

// A notification the system shows at a date (or now) on the application's behalf.
class LocalNotification : public Object {
    KIT_OBJECT;

protected:
    LocalNotification() = default;

public:
    // The sound name that asks for the system's own notification sound.
    static constexpr const char* defaultSoundName = "UILocalNotificationDefaultSoundName";

    // Seconds since 1970; 0: none (fires as soon as it is scheduled).
    TimeInterval fireDate() const { return fireDate_; }
    void setFireDate(TimeInterval d) { fireDate_ = d; }
    const std::string& timeZone() const { return timeZone_; }
    void setTimeZone(std::string tz) { timeZone_ = std::move(tz); }
    const std::string& alertBody() const { return alertBody_; }
    void setAlertBody(std::string s) { alertBody_ = std::move(s); }
    const std::string& alertAction() const { return alertAction_; }
    void setAlertAction(std::string s) { alertAction_ = std::move(s); }
    const std::string& soundName() const { return soundName_; }
    void setSoundName(std::string s) { soundName_ = std::move(s); }
    int applicationIconBadgeNumber() const { return applicationIconBadgeNumber_; }
    void setApplicationIconBadgeNumber(int n) { applicationIconBadgeNumber_ = n; }
    const Value& userInfo() const { return userInfo_; }
    void setUserInfo(Value v) { userInfo_ = std::move(v); }
    // A calendar unit (0: does not repeat); stored only.
    int repeatInterval() const { return repeatInterval_; }
    void setRepeatInterval(int unit) { repeatInterval_ = unit; }
    bool hasAction() const { return hasAction_; }
    void setHasAction(bool b) { hasAction_ = b; }

private:
    TimeInterval fireDate_ = 0;
    std::string timeZone_;
    std::string alertBody_, alertAction_, soundName_;
    int applicationIconBadgeNumber_ = 0;
    Value userInfo_;
    int repeatInterval_ = 0;
    bool hasAction_ = true;
};

enum class BackgroundFetchResult { NewData = 0, NoData = 1, Failed = 2 };

class ApplicationDelegate : public Responder {
    KIT_OBJECT;

protected:
    ApplicationDelegate() = default;

public:
    virtual bool didFinishLaunchingWithOptions(const Value& options) { return true; }
    virtual void willResignActive() {}
    virtual void didEnterBackground() {}
    virtual void willEnterForeground() {}
    virtual void didBecomeActive() {}
    virtual void willTerminate() {}
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(std::string token) {}
    virtual void didFailToRegisterForRemoteNotifications(std::string error) {}
    virtual void didReceiveRemoteNotification(const Value& userInfo) {}
    // The background-fetch form; by default hands on to the first form, then reports no data.
    virtual void didReceiveRemoteNotification(const Value& userInfo, std::function<void(int)> completion);
    virtual void didReceiveLocalNotification(std::shared_ptr<LocalNotification> notification) {}
    virtual bool handleOpenURL(const std::string& url) { return false; }
    // By default hands on to handleOpenURL.
    virtual bool openURL(const std::string& url, const std::string& sourceApplication, const Value& annotation);
};

enum class ApplicationState { Active, Inactive, Background };
enum class InterfaceOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeRight = 3, LandscapeLeft = 4 };
enum class StatusBarStyle { Default, LightContent };

// Remote notification types, a bit mask.
enum RemoteNotificationType : int {
    RemoteNotificationTypeNone = 0,
    RemoteNotificationTypeBadge = 1 << 0,
    RemoteNotificationTypeSound = 1 << 1,
    RemoteNotificationTypeAlert = 1 << 2,
    RemoteNotificationTypeNewsstandContentAvailability = 1 << 3,
};

// Names of the notifications posted on the default center at each state change.
namespace ApplicationNotification {
inline constexpr const char* DidFinishLaunching = "ApplicationDidFinishLaunchingNotification";
inline constexpr const char* WillResignActive = "ApplicationWillResignActiveNotification";
inline constexpr const char* DidEnterBackground = "ApplicationDidEnterBackgroundNotification";
inline constexpr const char* WillEnterForeground = "ApplicationWillEnterForegroundNotification";
inline constexpr const char* DidBecomeActive = "ApplicationDidBecomeActiveNotification";
inline constexpr const char* WillTerminate = "ApplicationWillTerminateNotification";
}  // namespace ApplicationNotification

class Application : public Responder {
    KIT_OBJECT;

protected:
    Application() = default;

public:
    // The id vibrate() records among the played sounds.
    static constexpr int vibrateSoundId = 4095;

    static Application& shared();

    // Held strongly, as the phone's system does.
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<ApplicationDelegate>& delegate() const { return delegate_; }

    // Life cycle, as the system drives it.
    ApplicationState applicationState() const { return state_; }
    // Inactive during didFinishLaunchingWithOptions, then Active with didBecomeActive.
    // launchNotification: the local notification whose tap started the application.
    void launch(std::shared_ptr<ApplicationDelegate> delegate, Value launchOptions = {},
                std::shared_ptr<LocalNotification> launchNotification = nullptr);
    const std::shared_ptr<LocalNotification>& launchLocalNotification() const { return launchNotification_; }
    // willResignActive, Background, didEnterBackground, then unsaved settings are saved.
    void enterBackground();
    // Inactive, willEnterForeground, (the notification the rider opened it from, if any,
    // delivered while inactive), Active, didBecomeActive.
    void enterForeground(std::shared_ptr<LocalNotification> openedFrom = nullptr);
    void terminate();  // willTerminate, then unsaved settings are saved
    // Incoming notifications and URLs, delivered to the delegate in the current state.
    void receiveRemoteNotification(const Value& userInfo);
    void receiveLocalNotification(std::shared_ptr<LocalNotification> notification);
    void receiveDeviceToken(const std::string& token);
    void failRemoteNotificationRegistration(const std::string& error);
    bool openURLFromOtherApp(const std::string& url, const std::string& sourceApplication);

    // Windows.
    std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }
    const std::vector<std::shared_ptr<Window>>& windows() const { return windows_; }

    // Icon badge; every value set is kept in order for tests.
    int applicationIconBadgeNumber() const { return badge_; }
    void setApplicationIconBadgeNumber(int n);
    const std::vector<int>& badgeHistory() const { return badgeHistory_; }

    // Local notifications. A scheduled one fires at its date on the Clock (a past
    // date: at the next run-loop turn), reaching the delegate in any state, and
    // leaves the scheduled list.
    void scheduleLocalNotification(std::shared_ptr<LocalNotification> notification);
    // Delivered at the next run-loop turn.
    void presentLocalNotificationNow(std::shared_ptr<LocalNotification> notification);
    // What the system shows of a local notification that fires while the application is
    // in the background, before the delegate hears of it (the phone's banner over other
    // applications): set by a front end that has such a place; none by default.
    using BackgroundNotificationPresenter = std::function<void(const std::shared_ptr<LocalNotification>&)>;
    void setBackgroundNotificationPresenter(BackgroundNotificationPresenter presenter) {
        backgroundPresenter_ = std::move(presenter);
    }
    void cancelLocalNotification(const std::shared_ptr<LocalNotification>& notification);
    void cancelAllLocalNotifications();
    std::vector<std::shared_ptr<LocalNotification>> scheduledLocalNotifications() const;
    const std::vector<std::shared_ptr<LocalNotification>>& cancelledLocalNotifications() const { return cancelled_; }

    // Opening other applications: http(s) and the schemes in the openable set (which
    // starts with the system's own: tel, sms, mailto, maps, itms, itms-apps).
    bool openURL(const std::string& url);
    bool canOpenURL(const std::string& url) const;
    void setOpenableSchemes(std::set<std::string> schemes) { openableSchemes_ = std::move(schemes); }
    void addOpenableScheme(const std::string& scheme) { openableSchemes_.insert(scheme); }
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }

    // Remote notification registration: the mask last asked for; -1 until asked.
    void registerForRemoteNotificationTypes(int mask);
    int registeredRemoteNotificationTypes() const { return registeredTypes_; }

    void playSystemSound(int id) { playedSounds_.push_back(id); }
    void vibrate() { playSystemSound(vibrateSoundId); }
    const std::vector<int>& playedSystemSounds() const { return playedSounds_; }

    // Status bar.
    InterfaceOrientation statusBarOrientation() const { return orientation_; }
    void setStatusBarOrientation(InterfaceOrientation o) { orientation_ = o; }
    Rect statusBarFrame() const;  // zero when hidden
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden, bool animated = false) { statusBarHidden_ = hidden; }
    StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyle(StatusBarStyle s, bool animated = false) { statusBarStyle_ = s; }
    bool isNetworkActivityIndicatorVisible() const { return networkActivityIndicatorVisible_; }
    void setNetworkActivityIndicatorVisible(bool b) { networkActivityIndicatorVisible_ = b; }

    // A motion (shake) goes to the first responder, else to the screen the rider sees in
    // the key window (the top of the selected tab's stack, or what is presented on
    // top); either hands it up the responder chain to the containers, the window, the
    // application and its delegate until one handles it.
    void sendMotion(MotionType motion);
    // The screen the rider sees in the key window: what is presented on top, else the
    // top of the selected tab's stack, as deep as they nest; nullptr without a window.
    std::shared_ptr<ViewController> visibleScreen() const;

    // Alerts and action sheets on screen; while any is, window touches are swallowed.
    const std::vector<std::shared_ptr<View>>& visibleAlerts() const { return visibleAlerts_; }
    void addVisibleAlert(std::shared_ptr<View> alert);
    void removeVisibleAlert(const View* alert);

    // On to the delegate.
    std::shared_ptr<Responder> nextResponder() const override { return delegate_; }

    // Back to a fresh, not yet launched application.
    void resetForTests();

private:
    friend class Window;
    void makeKeyWindow(const std::shared_ptr<Window>& window);
    // Calls the delegate's method, then posts the matching notification.
    void tell(void (ApplicationDelegate::*method)(), const char* notification);
    void deliverLocalNotification(const std::shared_ptr<LocalNotification>& notification);
    void unschedule(const std::shared_ptr<LocalNotification>& notification);

    struct Scheduled {
        std::shared_ptr<LocalNotification> notification;
        std::shared_ptr<Timer> timer;
    };

    std::shared_ptr<ApplicationDelegate> delegate_;
    ApplicationState state_ = ApplicationState::Inactive;
    std::shared_ptr<LocalNotification> launchNotification_;
    std::weak_ptr<Window> keyWindow_;
    std::vector<std::shared_ptr<Window>> windows_;
    int badge_ = 0;
    std::vector<int> badgeHistory_;
    std::vector<Scheduled> scheduled_;
    std::vector<std::shared_ptr<LocalNotification>> cancelled_;
    BackgroundNotificationPresenter backgroundPresenter_;
    std::set<std::string> openableSchemes_;
    std::vector<std::string> openedURLs_;
    int registeredTypes_ = -1;
    std::vector<int> playedSounds_;
    InterfaceOrientation orientation_ = InterfaceOrientation::Portrait;
    bool statusBarHidden_ = false;
    StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
    bool networkActivityIndicatorVisible_ = false;
    std::vector<std::shared_ptr<View>> visibleAlerts_;
};

}  // namespace kit
