/*
 * Simulates the WeChat share client as process-wide state behind one mutex: the registered id,
 * whether WeChat is installed and supports the interface, and the requests it has taken. sendReq
 * takes a request only when both flags are on and records it. Once an id is registered, it also
 * posts a success callback URL to be opened in the application on the main thread. handleOpenURL
 * matches callback URLs against the registered id.
 */
#include "kit/services/WeChatClient.h"

#include <mutex>

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Settings.h"
#include "kit/services/CallLog.h"
#include "kit/services/CallbackUrl.h"
#include "kit/ui/Application.h"

namespace kit::services {

namespace {

struct WeChatClientState {
    std::mutex mutex;
    std::string appId;
    // Both flags start on, so by default every request is taken.
    bool installed = true;
    bool supportsApi = true;
    std::vector<WeChatSendMessageRequest> sent;
};

WeChatClientState& weChatClientState() {
    static WeChatClientState s;
    return s;
}

std::string registeredAppId() {
    std::lock_guard lock(weChatClientState().mutex);
    return weChatClientState().appId;
}

}  // namespace

bool WeChatClient::registerApp(std::string_view appId) {
    CallLog::record("WeChatClient.registerApp", {appId});
    std::lock_guard lock(weChatClientState().mutex);
    // The id is stored even when empty, which clears an earlier registration; only the return
    // value reports the empty id.
    weChatClientState().appId = std::string(appId);
    return !appId.empty();
}

bool WeChatClient::handleOpenURL(std::string_view url, const std::weak_ptr<WeChatDelegate>& delegate) {
    CallLog::record("WeChatClient.handleOpenURL", {url});
    // The registered id is passed as the URL scheme, and "errCode" as the name of the status
    // field, along with the delegate's two handlers.
    return CallbackUrl::deliver(url, registeredAppId(), "errCode", delegate, &WeChatDelegate::onReq,
                                &WeChatDelegate::onResp);
}

bool WeChatClient::isWXAppInstalled() {
    CallLog::record("WeChatClient.isWXAppInstalled", {});
    std::lock_guard lock(weChatClientState().mutex);
    return weChatClientState().installed;
}

bool WeChatClient::isWXAppSupportApi() {
    CallLog::record("WeChatClient.isWXAppSupportApi", {});
    std::lock_guard lock(weChatClientState().mutex);
    // Support needs both flags, so a WeChat that is not installed never reports support, whatever
    // the support flag says.
    return weChatClientState().installed && weChatClientState().supportsApi;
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
        std::lock_guard lock(weChatClientState().mutex);
        // A refused request is not recorded, so sentRequests lists only what WeChat took.
        if (!weChatClientState().installed || !weChatClientState().supportsApi) return false;
        weChatClientState().sent.push_back(request);
        // The id is copied under the lock, and the lock is released before anything is dispatched.
        appId = weChatClientState().appId;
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
    std::lock_guard lock(weChatClientState().mutex);
    // Returns a copy, so callers read it without holding the lock.
    return weChatClientState().sent;
}

void WeChatClient::setWXAppInstalled(bool installed) {
    std::lock_guard lock(weChatClientState().mutex);
    weChatClientState().installed = installed;
}

void WeChatClient::setWXAppSupportApi(bool supported) {
    std::lock_guard lock(weChatClientState().mutex);
    weChatClientState().supportsApi = supported;
}

void WeChatClient::resetForTests() {
    std::lock_guard lock(weChatClientState().mutex);
    weChatClientState().appId.clear();
    weChatClientState().installed = true;
    weChatClientState().supportsApi = true;
    weChatClientState().sent.clear();
}

}  // namespace kit::services
