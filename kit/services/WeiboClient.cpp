#include "kit/services/WeiboClient.h"

#include <mutex>

#include "kit/foundation/Settings.h"
#include "kit/services/CallLog.h"
#include "kit/services/CallbackUrl.h"

namespace kit::services {

namespace {

struct State {
    std::mutex mutex;
    std::string appKey;
    bool installed = true;
};

State& state() {
    static State s;
    return s;
}

std::string registeredScheme() {
    std::lock_guard lock(state().mutex);
    return state().appKey.empty() ? std::string() : "wb" + state().appKey;
}

}  // namespace

bool WeiboClient::registerApp(std::string_view appKey) {
    CallLog::record("WeiboClient.registerApp", {appKey});
    std::lock_guard lock(state().mutex);
    state().appKey = std::string(appKey);
    return !appKey.empty();
}

bool WeiboClient::handleOpenURL(std::string_view url, const std::weak_ptr<WeiboDelegate>& delegate) {
    CallLog::record("WeiboClient.handleOpenURL", {url});
    return CallbackUrl::deliver(url, registeredScheme(), "statusCode", delegate,
                                &WeiboDelegate::didReceiveWeiboRequest, &WeiboDelegate::didReceiveWeiboResponse);
}

std::string WeiboClient::appInstallURL() {
    CallLog::record("WeiboClient.appInstallURL", {});
    return Settings::shared().string("weibo.installURL");
}

bool WeiboClient::isAppInstalled() {
    CallLog::record("WeiboClient.isAppInstalled", {});
    std::lock_guard lock(state().mutex);
    return state().installed;
}

bool WeiboClient::sendRequest(std::string_view text, std::string_view imageData) {
    CallLog::record("WeiboClient.sendRequest", {text, std::to_string(imageData.size()) + " bytes"});
    std::lock_guard lock(state().mutex);
    return state().installed;
}

void WeiboClient::setAppInstalled(bool installed) {
    std::lock_guard lock(state().mutex);
    state().installed = installed;
}

void WeiboClient::resetForTests() {
    std::lock_guard lock(state().mutex);
    state().appKey.clear();
    state().installed = true;
}

}  // namespace kit::services
