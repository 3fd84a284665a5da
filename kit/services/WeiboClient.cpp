/*
 * Simulates the Weibo share client as process-wide state behind one mutex: the registered key, a
 * single installed flag and the messages taken. The callback scheme is "wb" followed by the key.
 * sendRequest records each message it takes and, when a key is registered, posts a success
 * callback URL to be opened in the application on the main thread. handleOpenURL checks callback
 * URLs against the same scheme.
 */
#include "kit/services/WeiboClient.h"

#include <mutex>

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Settings.h"
#include "kit/services/CallLog.h"
#include "kit/services/CallbackUrl.h"
#include "kit/ui/Application.h"

namespace kit::services {

namespace {

struct WeiboClientState {
    std::mutex mutex;
    std::string appKey;
    bool installed = true;
    std::vector<WeiboMessage> sent;
};

WeiboClientState& weiboClientState() {
    static WeiboClientState s;
    return s;
}

std::string registeredScheme() {
    std::lock_guard lock(weiboClientState().mutex);
    // The key "123" gives "wb123"; an empty key gives an empty scheme rather than a bare "wb".
    return weiboClientState().appKey.empty() ? std::string() : "wb" + weiboClientState().appKey;
}

}  // namespace

bool WeiboClient::registerApp(std::string_view appKey) {
    CallLog::record("WeiboClient.registerApp", {appKey});
    std::lock_guard lock(weiboClientState().mutex);
    weiboClientState().appKey = std::string(appKey);
    return !appKey.empty();
}

bool WeiboClient::handleOpenURL(std::string_view url, const std::weak_ptr<WeiboDelegate>& delegate) {
    CallLog::record("WeiboClient.handleOpenURL", {url});
    // Passes the scheme, "statusCode" as the name of the status field and the delegate's two
    // handlers; with no registered key the scheme is empty.
    return CallbackUrl::deliver(url, registeredScheme(), "statusCode", delegate,
                                &WeiboDelegate::didReceiveWeiboRequest, &WeiboDelegate::didReceiveWeiboResponse);
}

std::string WeiboClient::appInstallURL() {
    CallLog::record("WeiboClient.appInstallURL", {});
    return Settings::shared().string("weibo.installURL");
}

bool WeiboClient::isAppInstalled() {
    CallLog::record("WeiboClient.isAppInstalled", {});
    std::lock_guard lock(weiboClientState().mutex);
    return weiboClientState().installed;
}

bool WeiboClient::sendRequest(const WeiboMessage& message) {
    CallLog::record("WeiboClient.sendRequest",
                    {message.text, message.imageData ? std::to_string(message.imageData->size()) + " bytes" : "no image"});
    std::string scheme;
    {
        std::lock_guard lock(weiboClientState().mutex);
        if (!weiboClientState().installed) return false;
        weiboClientState().sent.push_back(message);
        // Built inline because registeredScheme takes this same non-recursive mutex, which is
        // already held here.
        scheme = weiboClientState().appKey.empty() ? std::string() : "wb" + weiboClientState().appKey;
    }
    // Weibo shares and comes back to the application with its answer.
    if (!scheme.empty()) {
        // Posted after the lock is released; with no key nothing is posted, but the message still
        // counts as sent.
        dispatch::main([url = scheme + "://response?type=send&statusCode=0"] {
            Application::shared().openURLFromOtherApp(url, "com.sina.weibo");
        });
    }
    return true;
}

std::vector<WeiboMessage> WeiboClient::sentMessages() {
    std::lock_guard lock(weiboClientState().mutex);
    return weiboClientState().sent;
}

void WeiboClient::setAppInstalled(bool installed) {
    std::lock_guard lock(weiboClientState().mutex);
    weiboClientState().installed = installed;
}

void WeiboClient::resetForTests() {
    std::lock_guard lock(weiboClientState().mutex);
    weiboClientState().appKey.clear();
    weiboClientState().installed = true;
    weiboClientState().sent.clear();
}

}  // namespace kit::services
