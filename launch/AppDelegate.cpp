#include "launch/AppDelegate.h"

#include <cstdio>

#include "app/ASApp.h"
#include "app/ASTableViewController.h"
#include "app/ScreenLinks.h"
#include "bus/EleStationViewController.h"
#include "bus/HomeViewController.h"
#include "bus/StationViewController.h"
#include "bus/WaitingViewController.h"
#include "carservice/CarService.h"
#include "core/Connect.h"
#include "core/FileCache.h"
#include "core/LocationManager.h"
#include "core/PublicLook.h"
#include "core/PublicMigration.h"
#include "core/PublicStatistics.h"
#include "core/PublicVersion.h"
#include "core/TarvexEngine.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/FeedbackClient.h"
#include "kit/services/MapPlatform.h"
#include "kit/services/PushClient.h"
#include "kit/services/Statistics.h"
#include "kit/services/WeChatClient.h"
#include "kit/services/WeiboClient.h"
#include "kit/ui/Device.h"
#include "kit/ui/Image.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/Window.h"
#include "more/FeedbackCommands.h"
#include "more/Community.h"
#include "more/SettingViewController.h"
#include "more/ShareView.h"
#include "report/ImageHTTPUploadManager.h"
#include "report/ReportPlatform.h"
#include "transfer/StationTransferViewController.h"
#include "transfer/TransferViewController.h"
#include "util/DictionaryHelpers.h"

using kit::Value;

namespace {

// Deployment settings of the outside clients the launch starts; the feedback client
// shares the statistics key (core/PublicStatistics.h).
constexpr const char* kWeiboAppKeySetting = "weibo.appKey";
constexpr const char* kWeChatAppIdSetting = "wechat.appId";

constexpr int kArrivalAlertSound = 1307;
constexpr double kArrivalAlertDelay = 0.5;
constexpr double kArrivalAlertLifetime = 5.0;

std::string setting(const char* key) { return kit::Settings::shared().string(key, ""); }

// An id of a share service is only matched when it is configured: an empty id would
// be contained in every URL.
bool urlContains(const std::string& url, const std::string& id) {
    return !id.empty() && url.find(id) != std::string::npos;
}

std::shared_ptr<kit::AlertView> makeAlert(const std::string& title, const std::string& message,
                                          std::shared_ptr<kit::AlertViewDelegate> delegate,
                                          const std::string& cancel, std::vector<std::string> others = {}) {
    return kit::make<kit::AlertView>(title, message, std::move(delegate), cancel, std::move(others));
}

}  // namespace

bool AppDelegate::didFinishLaunchingWithOptions(const Value& options) {
    auto& app = kit::Application::shared();

    kit::services::Statistics::startWithAppKey(setting(kStatisticsAppKeySetting));
    kit::services::Statistics::updateOnlineConfig();

    kit::services::WeiboClient::registerApp(setting(kWeiboAppKeySetting));
    kit::services::WeChatClient::registerApp(setting(kWeChatAppIdSetting));

    // Before the migration makes the city's folder, which an old track may stand in for.
    FileCache::sharedCache()->removeStaleFiles();
    Public::initApp();

    Connect::sharedConnect();

    // Photos left waiting by an earlier run start uploading now, whatever the network.
    ImageHTTPUploadManager::sharedManager();

    makePhotoPath();

    // The map platform takes its time to start; the launch does not wait for it.
    std::weak_ptr<AppDelegate> weak = weakSelf<AppDelegate>();
    std::string mapKey = setting("map.key");
    kit::dispatch::async(kit::dispatch::Priority::Background, [weak, mapKey] {
        auto self = weak.lock();
        if (!self) return;
        kit::services::MapPlatform::start(mapKey, std::weak_ptr<kit::services::MapGeneralDelegate>(self));
        self->baiduMap_ = true;
    });

    // Started by tapping a local notification: it has been seen, so it goes away silently.
    if (auto launchNotification = app.launchLocalNotification()) app.cancelLocalNotification(launchNotification);

    window_ = kit::make<kit::Window>(kit::Device::current().screenBounds());
    window_->setBackgroundColor(kit::Color::white());

    installReportPlatform();
    installFeedbackCommands(setting(kStatisticsAppKeySetting));
    installCommunity();
    installCarService();

    // The lines through a station open the station-to-station form, which they cannot see.
    ScreenLinks::stationToStation() = [](const std::string& station, bool asStart) {
        auto form = kit::make<StationTransferViewController>();
        if (asStart) form->setStartNode(station);
        else form->setEndNode(station);
        return std::static_pointer_cast<kit::ViewController>(form);
    };

    // The board's menu shares through the more tab's share sheet; the more tab opens the
    // reminders' settings of the line screens.
    ScreenLinks::share() = [](const std::string& body, const std::shared_ptr<kit::Image>& image,
                              kit::ViewController& presenter) {
        ShareView::sharedView()->showWithBody(body, image, presenter);
    };
    ScreenLinks::waitingSettings() = [] {
        return std::static_pointer_cast<kit::ViewController>(kit::make<WaitingViewController>(kit::TableViewStyle::Grouped));
    };

    tabBarController_ = kit::make<ASTableViewController>();

    struct Tab {
        std::shared_ptr<kit::ViewController> root;
        const char* title;
        const char* image;
    };
    const Tab tabs[] = {
        {kit::make<HomeViewController>(), "线路", "tab_bus.png"},
        {kit::make<StationViewController>(), "站点", "tab_station.png"},
        {kit::make<TransferViewController>(), "换乘", "tab_transfer.png"},
        {kit::make<SettingViewController>(), "更多", "tab_more.png"},
    };
    std::vector<std::shared_ptr<kit::ViewController>> stacks;
    for (const auto& tab : tabs) {
        tab.root->setTabBarItem(kit::make<kit::TabBarItem>(tab.title, kit::Image::named(tab.image), 0));
        stacks.push_back(Public::navigationControllerFromRootViewController(tab.root));
    }
    tabBarController_->setViewControllers(stacks, false);

    // The checks only start requests, whose answers come on later turns of the run loop,
    // and may write a first run's device identifier to disk: started before the first
    // screen loads its view, their requests are on their way while it is built.
    check();

    window_->setRootViewController(tabBarController_);
    window_->makeKeyAndVisible();

    kit::services::PushClient::registerForRemoteNotificationTypes(kit::RemoteNotificationTypeBadge |
                                                                  kit::RemoteNotificationTypeSound |
                                                                  kit::RemoteNotificationTypeAlert);
    kit::services::PushClient::setupWithOption(options);
    return true;
}

// --- Launch checks ---

void AppDelegate::check() {
    checkiOS();
    checkCity();
    checkVersion();
    checkNotice();
    checkFeedback();
}

void AppDelegate::checkiOS() { (void)kit::Device::current().systemVersionNumber(); }

void AppDelegate::checkCity() {
    // Only refreshes the stored city list; the home screen reads it later.
    FileCache::sharedCache()->onGetOpenCitiesFromParam(Value(), [](const Value&, const ApiError*) {});
}

void AppDelegate::checkVersion() {
    Value params = Value::dictionary({{"id", std::to_string(kit::Settings::shared().integer(kStoreIdSetting, 0))}});
    // The store's lookup answers in a format of its own, without the envelope.
    const RequestOptions options{.showErrorDefaultMessage = false, .returnDataFromKey = false};
    std::weak_ptr<AppDelegate> weak = weakSelf<AppDelegate>();
    TarvexEngine::shareEngine()->pathURL(setting("store.lookupURL"), params, "GET", options, this,
                                         [weak](const ApiResult& result) {
                                             if (auto self = weak.lock()) self->versionCheckFinished(result);
                                         });
}

void AppDelegate::versionCheckFinished(const ApiResult& result) {
    // A failed check keeps what an earlier one stored.
    if (!result.ok()) return;
    const Value& results = result.data()["results"];
    if (!results.isArray() || results.size() == 0) return;
    const Value& latest = results[results.size() - 1];
    std::string storeVersion = textValueForKey(latest, "version");
    auto& defaults = kit::UserDefaults::standard();
    defaults.removeObjectForKey(kLastVersionKey);
    if (Public::versionEqualString(Public::versionString(), storeVersion)) {
        versionUrl_ = textValueForKey(latest, "trackViewUrl");
        defaults.setObject(Value::dictionary({{"version", storeVersion}, {"url", versionUrl_}}), kLastVersionKey);
        auto alert = makeAlert("提示", "发现新版本,是否更新?", self<AppDelegate>(), "取消", {"更新"});
        alert->setTag(kAlertTagUpdate);
        alert->show();
    }
    defaults.synchronize();
    Public::changeMoreStatus();
}

void AppDelegate::checkNotice() {
    Value params = Value::dictionary({{"method", "getnotices"}, {"type", "1"}});
    Value cache = kit::UserDefaults::standard().valueForKey(kNoticeCacheKey);
    if (cache.isArray() && cache.size() > 0) params.set("looktime", textValueForKey(cache[0], "modifytime"));
    TarvexEngine::shareEngine()->pathURL(TarvexEngine::busOperationURL(), params, "GET",
                                         RequestOptions{.showErrorDefaultMessage = false}, this,
                                         [](const ApiResult& result) {
                                             const Value& notices = result.data();
                                             if (!notices.isArray()) return;
                                             // Saved with the next synchronize, as the notices
                                             // screen and the other checks write theirs.
                                             kit::UserDefaults::standard().setBool(notices.size() > 0, kMoreNoticeKey);
                                             Public::changeMoreStatus();
                                         });
}

void AppDelegate::checkFeedback() {
    // Observed at every launch and never removed: it lives as long as the delegate.
    kit::NotificationCenter::defaultCenter().addObserver(self<AppDelegate>(),
                                                         kit::services::FeedbackClient::checkFinishedNotification,
                                                         &AppDelegate::feedbackCheckFinished);
    kit::services::FeedbackClient::checkReplies(setting(kStatisticsAppKeySetting));
}

void AppDelegate::feedbackCheckFinished(const kit::Notification& notification) {
    auto& defaults = kit::UserDefaults::standard();
    defaults.setBool(notification.userInfo.isDictionary(), kMoreFeedbackKey);
    defaults.synchronize();
    Public::changeMoreStatus();
}

void AppDelegate::makePhotoPath() {
    std::string path = kit::paths::documents() + "/photos";
    if (!kit::paths::fileExists(path)) kit::paths::createDirectories(path);
    // A photo write cut short by the end of the process leaves only its temporary file.
    kit::paths::removeTemporaryFiles(path);
}

// --- Push notifications ---

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(std::string token) {
    kit::services::PushClient::registerDeviceToken(token);
}

void AppDelegate::didReceiveRemoteNotification(const Value& userInfo) {
    showAPNS(userInfo);
    kit::services::PushClient::handleRemoteNotification(userInfo);
}

void AppDelegate::didReceiveRemoteNotification(const Value& userInfo, std::function<void(int)> completion) {
    didReceiveRemoteNotification(userInfo);
    if (completion) completion(int(kit::BackgroundFetchResult::NoData));
}

void AppDelegate::showAPNS(const Value& payload) {
    const Value& alert = payload["aps"]["alert"];
    // The alert may also be a dictionary with a body; its text is what the rider reads.
    std::string text = alert.isString() ? alert.asString()
                       : alert["body"].isString() ? alert["body"].asString()
                       : alert.isNull() ? std::string()
                                        : alert.description();
    makeAlert("", text, self<AppDelegate>(), "确定")->show();
    clearAPNS();
}

void AppDelegate::clearAPNS() {
    auto& app = kit::Application::shared();
    // Setting 1 first makes the system drop the icon badge even when it already reads 0.
    app.setApplicationIconBadgeNumber(1);
    app.setApplicationIconBadgeNumber(0);
    app.cancelAllLocalNotifications();
}

void AppDelegate::networkDidReceiveMessage(const kit::Notification& notification) {
    makeAlert(textValueForKey(notification.userInfo, "title"), textValueForKey(notification.userInfo, "content"),
              nullptr, "确定")
        ->show();
}

// --- Local notifications ---

template <class T>
std::shared_ptr<T> AppDelegate::topOfFirstTab() const {
    if (!tabBarController_ || tabBarController_->viewControllers().empty()) return nullptr;
    auto nav = std::dynamic_pointer_cast<kit::NavigationController>(tabBarController_->viewControllers()[0]);
    return nav ? std::dynamic_pointer_cast<T>(nav->topViewController()) : nullptr;
}

void AppDelegate::didReceiveLocalNotification(std::shared_ptr<kit::LocalNotification> notification) {
    const Value& info = notification->userInfo();
    int msgtype = getIntValueForKey(info, "msgtype", 0);

    // The board set its flags itself when it raised a reminder of its own.
    if (msgtype == kMsgTypeWaitingRemind && !info.find(kRemindRaisedByBoardKey)) {
        if (auto board = topOfFirstTab<EleStationViewController>()) {
            if (!board->isFirst()) board->setIsFirst(true);
            else if (!board->isSecond()) board->setIsSecond(true);
        }
    }

    auto& app = kit::Application::shared();
    switch (app.applicationState()) {
        case kit::ApplicationState::Background:
            return;
        case kit::ApplicationState::Inactive:
            app.cancelLocalNotification(notification);
            return;
        case kit::ApplicationState::Active:
            break;
    }

    app.playSystemSound(kArrivalAlertSound);
    std::string msg = textValueForKey(info, "msg");
    if (msgtype == kMsgTypeOffRemind) {
        auto alert = makeAlert("下车提醒", msg, self<AppDelegate>(), "确定", {"不再提醒"});
        alert->setTag(kAlertTagStopOffRemind);
        alert->show();
    } else {
        std::weak_ptr<AppDelegate> weak = weakSelf<AppDelegate>();
        kit::dispatch::after(kArrivalAlertDelay, [weak, msg] {
            if (auto self = weak.lock()) self->showAlert(msg);
        });
    }
    app.cancelLocalNotification(notification);
}

void AppDelegate::showAlert(const std::string& text) {
    alert_ = makeAlert("到站提醒", text, nullptr, "知道了");
    alert_->show();
    kit::Timer::scheduledTimer(kArrivalAlertLifetime, self<AppDelegate>(), &AppDelegate::performDismiss);
}

void AppDelegate::performDismiss(kit::Timer&) {
    // Whatever alert is current now goes, which may be a later one than the timer's.
    if (alert_) alert_->dismissWithClickedButtonIndex(0, true);
}

// --- Alerts ---

void AppDelegate::clickedButtonAtIndex(kit::AlertView& alertView, int buttonIndex) {
    if (buttonIndex != 1) return;
    auto& app = kit::Application::shared();
    switch (alertView.tag()) {
        case kAlertTagUpdate:
            // The address is the store's answer: only a web page or the store is opened.
            if (ASApp::isWebOrStoreURL(versionUrl_)) app.openURL(versionUrl_);
            break;
        case kAlertTagInstallWeibo:
            app.openURL(kit::services::WeiboClient::appInstallURL());
            break;
        case kAlertTagStopOffRemind: {
            auto locator = LocationManager::sharedManager();
            locator->setStopUpdatingWhenSuccess(true);
            locator->stopUpdatingLocation();
            auto& defaults = kit::UserDefaults::standard();
            defaults.removeObjectForKey(kLastLocationKey);
            defaults.synchronize();
            break;
        }
        default:
            break;
    }
}

// --- Callback URLs and share results ---

bool AppDelegate::handleOpenURL(const std::string& url) {
    if (urlContains(url, setting(kWeiboAppKeySetting)))
        return kit::services::WeiboClient::handleOpenURL(url, weakSelf<AppDelegate>());
    if (urlContains(url, setting(kWeChatAppIdSetting)))
        return kit::services::WeChatClient::handleOpenURL(url, weakSelf<AppDelegate>());
    return true;
}

bool AppDelegate::openURL(const std::string& url, const std::string&, const Value&) { return handleOpenURL(url); }

void AppDelegate::showShareResult(const std::string& title, const std::string& message) {
    makeAlert(title, message, self<AppDelegate>(), "确定")->show();
}

void AppDelegate::didReceiveWeiboResponse(const kit::services::WeiboResponse& response) {
    if (!response.isSendMessage) return;
    switch (response.statusCode) {
        case 0:
            showShareResult("微博分享", "新浪微博分享成功!");
            break;
        case -1:
            showShareResult("微博分享", "您已取消分享至新浪微博!");
            break;
        case -99: {
            auto alert = makeAlert("微博分享", "您当前的微博版本过低,无法分享,请升级版本。", self<AppDelegate>(),
                                   "暂不升级", {"升级微博"});
            alert->setTag(kAlertTagInstallWeibo);
            alert->show();
            break;
        }
        default:
            break;
    }
}

void AppDelegate::onResp(const kit::services::WeChatResponse& response) {
    if (!response.isSendMessage) return;
    showShareResult("微信分享", response.errCode == 0 ? "微信朋友圈分享成功!" : "微信朋友圈分享失败!");
}

void AppDelegate::onGetNetworkState(int state) { std::fprintf(stderr, "onGetNetworkState %d\n", state); }

// --- Foreground and background ---

void AppDelegate::didEnterBackground() { clearAPNS(); }

void AppDelegate::willEnterForeground() { clearAPNS(); }

void AppDelegate::didBecomeActive() {
    if (topOfFirstTab<EleStationViewController>())
        kit::NotificationCenter::defaultCenter().post(kRefreshDataNotification);
}
