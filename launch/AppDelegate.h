#pragma once
// The application delegate: starts the outside clients and the shared services in a
// fixed order, builds the window with the four-tab shell, and afterwards receives
// every application-level event (push and local notifications, callback URLs, share
// results, its own alerts, foreground and background).

#include <atomic>
#include <memory>
#include <string>

#include "bus/EleStationViewController.h"
#include "kit/foundation/Value.h"
#include "kit/services/MapGeneralDelegate.h"
#include "kit/services/WeChatDelegate.h"
#include "kit/services/WeiboDelegate.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "more/NoticeViewController.h"

namespace kit {
class Timer;
class Window;
struct Notification;
}  // namespace kit
class ASTableViewController;
class ApiResult;

// Tags of the delegate's own alerts.
inline constexpr int kAlertTagUpdate = 9191;
inline constexpr int kAlertTagInstallWeibo = 9292;
inline constexpr int kAlertTagStopOffRemind = 9393;
// The reminders' "msgtype" values are the board's, which raises them
// (bus/EleStationViewController.h).

class AppDelegate : public kit::ApplicationDelegate,
                    public kit::AlertViewDelegate,
                    public kit::services::WeiboDelegate,
                    public kit::services::WeChatDelegate,
                    public kit::services::MapGeneralDelegate {
    KIT_OBJECT;

protected:
    AppDelegate() = default;

public:
    const std::shared_ptr<kit::Window>& window() const { return window_; }
    const std::shared_ptr<ASTableViewController>& tabBarController() const { return tabBarController_; }
    const std::string& versionUrl() const { return versionUrl_; }
    void setVersionUrl(std::string url) { versionUrl_ = std::move(url); }
    const std::shared_ptr<kit::AlertView>& alert() const { return alert_; }
    bool baiduMap() const { return baiduMap_.load(); }

    // Application events.
    bool didFinishLaunchingWithOptions(const kit::Value& options) override;
    void didEnterBackground() override;
    void willEnterForeground() override;
    void didBecomeActive() override;
    void didRegisterForRemoteNotificationsWithDeviceToken(std::string token) override;
    void didReceiveRemoteNotification(const kit::Value& userInfo) override;
    void didReceiveRemoteNotification(const kit::Value& userInfo, std::function<void(int)> completion) override;
    void didReceiveLocalNotification(std::shared_ptr<kit::LocalNotification> notification) override;
    bool handleOpenURL(const std::string& url) override;
    bool openURL(const std::string& url, const std::string& sourceApplication, const kit::Value& annotation) override;

    // Own operations. The launch checks start their requests and return; the answers
    // arrive later on the main thread in any order, each re-evaluating the more tab's marker.
    void check();
    void checkiOS();
    void checkCity();
    void checkVersion();
    void checkNotice();
    void checkFeedback();
    void checkOffline() {}
    // The version check's answer: the store's whole reply, or why there is none.
    void versionCheckFinished(const ApiResult& result);
    void feedbackCheckFinished(const kit::Notification& notification);
    void makePhotoPath();
    void showAPNS(const kit::Value& payload);
    void clearAPNS();
    void showAlert(const std::string& text);
    void performDismiss(kit::Timer& timer);
    // Custom messages of the push client; nothing registers it.
    void networkDidReceiveMessage(const kit::Notification& notification);

    // Alert buttons.
    void clickedButtonAtIndex(kit::AlertView& alertView, int buttonIndex) override;

    // Share clients.
    void didReceiveWeiboRequest(const kit::Value& request) override {}
    void didReceiveWeiboResponse(const kit::services::WeiboResponse& response) override;
    void onReq(const kit::Value& request) override {}
    void onResp(const kit::services::WeChatResponse& response) override;

    // Map platform.
    void onGetNetworkState(int state) override;
    void onGetPermissionState(int state) override {}

private:
    // The first tab's top screen when it is the arrival board.
    template <class T>
    std::shared_ptr<T> topOfFirstTab() const;
    void showShareResult(const std::string& title, const std::string& message);

    std::shared_ptr<kit::Window> window_;
    std::shared_ptr<ASTableViewController> tabBarController_;
    std::string versionUrl_;
    std::shared_ptr<kit::AlertView> alert_;
    std::atomic<bool> baiduMap_{false};
};
