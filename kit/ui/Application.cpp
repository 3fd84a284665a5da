/*
 * Runs the application's lifecycle on a single shared object. It moves the state between inactive,
 * active and background, telling the delegate and then the notification center at each step. It
 * also keeps local notifications on timers, tracks the key window, the visible alerts, the badge
 * history and the URLs opened, and finds the screen the rider sees for motion events. Launch must
 * come before the delegate hears anything. resetForTests puts every field back to its starting
 * value.
 */
#include "kit/ui/Application.h"

#include <algorithm>
#include <cctype>

#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Device.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/View.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

namespace kit {

namespace {

// Schemes the phone itself always handles.
std::set<std::string> systemSchemes() { return {"tel", "sms", "mailto", "maps", "itms", "itms-apps"}; }

// The screen the rider sees under a root controller: what is presented on top, else
// the selected tab's, else the top of a navigation stack, as deep as they nest.
std::shared_ptr<ViewController> screenShownUnder(std::shared_ptr<ViewController> vc) {
    // The loop walks down the tree. A presented controller wins over a tab's selected controller,
    // and that wins over the top of a navigation stack. A null root gives nullptr.
    while (vc) {
        std::shared_ptr<ViewController> shown = vc->presentedViewController();
        if (!shown)
            if (auto tabs = std::dynamic_pointer_cast<TabBarController>(vc)) shown = tabs->selectedViewController();
        if (!shown)
            if (auto stack = std::dynamic_pointer_cast<NavigationController>(vc)) shown = stack->topViewController();
        if (!shown) return vc;
        vc = std::move(shown);
    }
    return nullptr;
}

}  // namespace

void ApplicationDelegate::didReceiveRemoteNotification(const Value& userInfo, std::function<void(int)> completion) {
    // The default forwards to the form without a completion, then reports NoData to the
    // completion, if there is one.
    didReceiveRemoteNotification(userInfo);
    if (completion) completion(int(BackgroundFetchResult::NoData));
}

bool ApplicationDelegate::openURL(const std::string& url, const std::string&, const Value&) {
    // Both the source application and the annotation are dropped.
    return handleOpenURL(url);
}

Application& Application::shared() {
    // The application is built once, on first use, and already knows the system schemes.
    static const std::shared_ptr<Application> application = [] {
        auto app = make<Application>();
        app->openableSchemes_ = systemSchemes();
        return app;
    }();
    return *application;
}

void Application::tell(void (ApplicationDelegate::*method)(), const char* notification) {
    // The delegate always hears of a change before the observers of the notification do.
    if (delegate_) ((*delegate_).*method)();
    NotificationCenter::defaultCenter().post(notification);
}

void Application::launch(std::shared_ptr<ApplicationDelegate> delegate, Value launchOptions,
                         std::shared_ptr<LocalNotification> launchNotification) {
    delegate_ = std::move(delegate);
    launchNotification_ = std::move(launchNotification);
    // The delegate finishes launching, and the launch notification is posted, while the state is
    // still Inactive; the application becomes Active only after both.
    state_ = ApplicationState::Inactive;
    if (delegate_) delegate_->didFinishLaunchingWithOptions(launchOptions);
    NotificationCenter::defaultCenter().post(ApplicationNotification::DidFinishLaunching, {}, launchOptions);
    state_ = ApplicationState::Active;
    tell(&ApplicationDelegate::didBecomeActive, ApplicationNotification::DidBecomeActive);
}

void Application::enterBackground() {
    // A second call while already in the background does nothing, so nobody is told twice.
    if (state_ == ApplicationState::Background) return;
    // willResignActive is sent while the state is still what it was before the call.
    tell(&ApplicationDelegate::willResignActive, ApplicationNotification::WillResignActive);
    state_ = ApplicationState::Background;
    tell(&ApplicationDelegate::didEnterBackground, ApplicationNotification::DidEnterBackground);
    // A phone may end a background application without a word: settings are saved now,
    // after the delegate and the observers have stored theirs.
    UserDefaults::standard().saveChanges();
}

void Application::enterForeground(std::shared_ptr<LocalNotification> openedFrom) {
    // This only runs from the background, so calling it while active does nothing.
    if (state_ != ApplicationState::Background) return;
    state_ = ApplicationState::Inactive;
    tell(&ApplicationDelegate::willEnterForeground, ApplicationNotification::WillEnterForeground);
    // The rider tapped a notification: the application hears of it while still inactive.
    if (openedFrom) receiveLocalNotification(std::move(openedFrom));
    state_ = ApplicationState::Active;
    tell(&ApplicationDelegate::didBecomeActive, ApplicationNotification::DidBecomeActive);
}

void Application::terminate() {
    tell(&ApplicationDelegate::willTerminate, ApplicationNotification::WillTerminate);
    UserDefaults::standard().saveChanges();
}

void Application::receiveRemoteNotification(const Value& userInfo) {
    // With no completion passed, the default handler reports no fetch result.
    if (delegate_) delegate_->didReceiveRemoteNotification(userInfo, nullptr);
}

void Application::receiveLocalNotification(std::shared_ptr<LocalNotification> notification) {
    // A null notification, or a missing delegate, is ignored.
    if (delegate_ && notification) delegate_->didReceiveLocalNotification(std::move(notification));
}

void Application::receiveDeviceToken(const std::string& token) {
    if (delegate_) delegate_->didRegisterForRemoteNotificationsWithDeviceToken(token);
}

void Application::failRemoteNotificationRegistration(const std::string& error) {
    if (delegate_) delegate_->didFailToRegisterForRemoteNotifications(error);
}

bool Application::openURLFromOtherApp(const std::string& url, const std::string& sourceApplication) {
    // Without a delegate the URL is refused. The annotation passed on is an empty Value.
    return delegate_ && delegate_->openURL(url, sourceApplication, Value());
}

void Application::makeKeyWindow(const std::shared_ptr<Window>& window) {
    keyWindow_ = window;
    // A window becomes key every time this is called, but it joins the window list only once.
    if (std::find(windows_.begin(), windows_.end(), window) == windows_.end()) windows_.push_back(window);
}

void Application::setApplicationIconBadgeNumber(int n) {
    badge_ = n;
    // Every value is recorded in the history, repeats included.
    badgeHistory_.push_back(n);
}

void Application::scheduleLocalNotification(std::shared_ptr<LocalNotification> notification) {
    if (!notification) return;
    // Scheduling the same notification again removes its earlier timer first, so it fires only
    // once, at the new date.
    unschedule(notification);
    // A fire date in the past gives a delay of 0, so the notification fires on the next timer
    // pass.
    TimeInterval delay = std::max(0.0, notification->fireDate() - Clock::currentTime());
    std::weak_ptr<LocalNotification> weak = notification;
    // The timer holds only a weak reference; the owning reference lives in scheduled_ next to it.
    auto timer = Timer::scheduledTimer(delay, [this, weak](Timer&) {
        if (auto fired = weak.lock()) deliverLocalNotification(fired);
    });
    scheduled_.push_back({std::move(notification), std::move(timer)});
}

void Application::presentLocalNotificationNow(std::shared_ptr<LocalNotification> notification) {
    if (!notification) return;
    // Delivery is posted to the main run loop, so it happens after this call returns. The
    // notification never joins the scheduled list.
    RunLoop::main().post([this, notification] { deliverLocalNotification(notification); });
}

void Application::deliverLocalNotification(const std::shared_ptr<LocalNotification>& notification) {
    unschedule(notification);
    // In the background, the presenter is called first, if one is set. The delegate hears of the
    // notification in every state.
    if (state_ == ApplicationState::Background && backgroundPresenter_) backgroundPresenter_(notification);
    receiveLocalNotification(notification);
}

void Application::unschedule(const std::shared_ptr<LocalNotification>& notification) {
    std::erase_if(scheduled_, [&](const Scheduled& s) {
        // Entries match on pointer identity, not on the notification's content.
        if (s.notification != notification) return false;
        s.timer->invalidate();
        return true;
    });
}

void Application::cancelLocalNotification(const std::shared_ptr<LocalNotification>& notification) {
    unschedule(notification);
    // The notification is recorded as cancelled even if it was not scheduled.
    cancelled_.push_back(notification);
}

void Application::cancelAllLocalNotifications() {
    for (auto& s : scheduled_) {
        s.timer->invalidate();
        // Every pending notification is recorded as cancelled in schedule order, and its timer is
        // stopped before the list is cleared.
        cancelled_.push_back(s.notification);
    }
    scheduled_.clear();
}

std::vector<std::shared_ptr<LocalNotification>> Application::scheduledLocalNotifications() const {
    std::vector<std::shared_ptr<LocalNotification>> list;
    // The list comes back in the order the notifications were scheduled.
    for (auto& s : scheduled_) list.push_back(s.notification);
    return list;
}

bool Application::canOpenURL(const std::string& url) const {
    auto colon = url.find(':');
    // A URL with no colon, or with nothing before it, has no scheme and is refused.
    if (colon == std::string::npos || colon == 0) return false;
    std::string scheme = url.substr(0, colon);
    // The scheme is compared in lower case. Example: "TEL:123" gives "tel", which is a system
    // scheme, so the URL can be opened.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme == "http" || scheme == "https" || openableSchemes_.contains(scheme);
}

bool Application::openURL(const std::string& url) {
    if (!canOpenURL(url)) return false;
    // Opening only records the URL, in the order opened.
    openedURLs_.push_back(url);
    return true;
}

void Application::registerForRemoteNotificationTypes(int mask) { registeredTypes_ = mask; }

Rect Application::statusBarFrame() const {
    // While the status bar is hidden, its frame is an empty rect.
    if (statusBarHidden_) return {};
    auto& device = Device::current();
    return {0, 0, device.screenSize.width, device.statusBarHeight};
}

std::shared_ptr<ViewController> Application::visibleScreen() const {
    auto window = keyWindow();
    // Without a key window there is no visible screen.
    return window ? screenShownUnder(window->rootViewController()) : nullptr;
}

void Application::sendMotion(MotionType motion) {
    std::shared_ptr<Responder> target = Responder::currentFirstResponder();
    // The visible screen is the fallback when nothing holds first responder. With neither, the
    // motion is dropped.
    if (!target) target = visibleScreen();
    if (!target) return;
    target->motionBegan(motion);
    // Began and ended arrive back to back, so the motion has no duration.
    target->motionEnded(motion);
}

void Application::addVisibleAlert(std::shared_ptr<View> alert) {
    // Null alerts and alerts already in the list are skipped, so the list keeps the order of first
    // showing.
    if (alert && std::find(visibleAlerts_.begin(), visibleAlerts_.end(), alert) == visibleAlerts_.end())
        visibleAlerts_.push_back(std::move(alert));
}

void Application::removeVisibleAlert(const View* alert) {
    // Alerts are matched by address, so a caller with only a raw pointer can still remove one.
    std::erase_if(visibleAlerts_, [alert](const std::shared_ptr<View>& v) { return v.get() == alert; });
}

void Application::resetForTests() {
    // The timers are stopped before their entries are cleared, so none fires after the reset.
    for (auto& s : scheduled_) s.timer->invalidate();
    delegate_.reset();
    state_ = ApplicationState::Inactive;
    launchNotification_.reset();
    keyWindow_.reset();
    windows_.clear();
    badge_ = 0;
    badgeHistory_.clear();
    scheduled_.clear();
    cancelled_.clear();
    backgroundPresenter_ = nullptr;
    openableSchemes_ = systemSchemes();
    openedURLs_.clear();
    // -1 is the starting value of the registered remote notification types.
    registeredTypes_ = -1;
    playedSounds_.clear();
    orientation_ = InterfaceOrientation::Portrait;
    statusBarHidden_ = false;
    statusBarStyle_ = StatusBarStyle::Default;
    networkActivityIndicatorVisible_ = false;
    visibleAlerts_.clear();
}

}  // namespace kit
