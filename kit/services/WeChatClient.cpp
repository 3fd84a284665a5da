#include "kit/services/WeChatClient.h"

#include <mutex>

#include "kit/foundation/Settings.h"
#include "kit/services/CallLog.h"
#include "kit/services/CallbackUrl.h"

namespace kit::services {

namespace {

struct State {
    std::mutex mutex;
    std::string appId;
    bool installed = true;
    bool supportsApi = true;
};

State& state() {
    static State s;
    return s;
}

std::string registeredAppId() {
    std::lock_guard lock(state().mutex);
    return state().appId;
}

}  // namespace

bool WeChatClient::registerApp(std::string_view appId) {
    CallLog::record("WeChatClient.registerApp", {appId});
    std::lock_guard lock(state().mutex);
    state().appId = std::string(appId);
    return !appId.empty();
}

bool WeChatClient::handleOpenURL(std::string_view url, const std::weak_ptr<WeChatDelegate>& delegate) {
    CallLog::record("WeChatClient.handleOpenURL", {url});
    return CallbackUrl::deliver(url, registeredAppId(), "errCode", delegate, &WeChatDelegate::onReq,
                                &WeChatDelegate::onResp);
}

bool WeChatClient::isWXAppInstalled() {
    CallLog::record("WeChatClient.isWXAppInstalled", {});
    std::lock_guard lock(state().mutex);
    return state().installed;
}

bool WeChatClient::isWXAppSupportApi() {
    CallLog::record("WeChatClient.isWXAppSupportApi", {});
    std::lock_guard lock(state().mutex);
    return state().installed && state().supportsApi;
}

std::string WeChatClient::getWXAppInstallUrl() {
    CallLog::record("WeChatClient.getWXAppInstallUrl", {});
    return Settings::shared().string("wechat.installURL");
}

bool WeChatClient::sendReq(std::string_view text, std::string_view imageData, int scene) {
    CallLog::record("WeChatClient.sendReq",
                    {text, std::to_string(imageData.size()) + " bytes", std::to_string(scene)});
    std::lock_guard lock(state().mutex);
    return state().installed && state().supportsApi;
}

void WeChatClient::setWXAppInstalled(bool installed) {
    std::lock_guard lock(state().mutex);
    state().installed = installed;
}

void WeChatClient::setWXAppSupportApi(bool supported) {
    std::lock_guard lock(state().mutex);
    state().supportsApi = supported;
}

void WeChatClient::resetForTests() {
    std::lock_guard lock(state().mutex);
    state().appId.clear();
    state().installed = true;
    state().supportsApi = true;
}

}  // namespace kit::services
