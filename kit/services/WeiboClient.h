#pragma once
// Stand-in for the Sina Weibo share client. The Weibo application answers through the
// callback URL "wb<appKey>://response?type=send&statusCode=<n>" (or "://request?...");
// whether it is installed is simulated state.

#include <memory>
#include <string>
#include <string_view>

#include "kit/services/WeiboDelegate.h"

namespace kit::services {

class WeiboClient {
public:
    static bool registerApp(std::string_view appKey);
    // True when the URL is a callback for the registered key; the delegate, when it
    // still exists, then gets the request or response the URL carries.
    static bool handleOpenURL(std::string_view url, const std::weak_ptr<WeiboDelegate>& delegate);
    // Where to install the Weibo application (settings "weibo.installURL").
    static std::string appInstallURL();
    static bool isAppInstalled();
    // A text and optional image bytes to share; false when Weibo is not installed.
    static bool sendRequest(std::string_view text, std::string_view imageData);

    static void setAppInstalled(bool installed);
    static void resetForTests();  // unregistered, installed
};

}  // namespace kit::services
