#include "kit/services/WeChatClient.h"

#include <mutex>

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Settings.h"
#include "kit/services/CallLog.h"
#include "kit/services/CallbackUrl.h"
#include "kit/ui/Application.h"

namespace kit::services {

namespace {

struct State {
    std::mutex mutex;
    std::string appId;
    bool installed = true;
    bool supportsApi = true;
    std::vector<WeChatSendMessageRequest> sent;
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

bool WeChatClient::sendReq(const WeChatSendMessageRequest& request) {
    CallLog::record("WeChatClient.sendReq", {request.bText ? "text" : "media", request.text,
                                             std::to_string(request.message.imageData.size()) + " bytes",
                                             std::to_string(request.scene)});
    std::string appId;
    {
        std::lock_guard lock(state().mutex);
        if (!state().installed || !state().supportsApi) return false;
        state().sent.push_back(request);
        appId = state().appId;
    }
    // WeChat shares and comes back to the application with its answer.
    if (!appId.empty()) {
        dispatch::main([url = appId + "://response?type=send&errCode=0"] {
            Application::shared().openURLFromOtherApp(url, "com.tencent.xin");
        });
    }
    return true;
}

std::vector<WeChatSendMessageRequest> WeChatClient::sentRequests() {
    std::lock_guard lock(state().mutex);
    return state().sent;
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
    state().sent.clear();
}

}  // namespace kit::services
