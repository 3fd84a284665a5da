#pragma once
// Stand-in for the WeChat share client. WeChat answers through the callback URL
// "<appId>://response?type=send&errCode=<n>" (or "://request?..."); whether it is
// installed and supports the interface is simulated state.

#include <memory>
#include <string>
#include <string_view>

#include "kit/services/WeChatDelegate.h"

namespace kit::services {

class WeChatClient {
public:
    static bool registerApp(std::string_view appId);
    // True when the URL is a callback for the registered id; the delegate, when it
    // still exists, then gets the request or response the URL carries.
    static bool handleOpenURL(std::string_view url, const std::weak_ptr<WeChatDelegate>& delegate);
    static bool isWXAppInstalled();
    static bool isWXAppSupportApi();
    // Where to install WeChat (settings "wechat.installURL").
    static std::string getWXAppInstallUrl();
    // scene 1 is the timeline. False when WeChat cannot take the request.
    static bool sendReq(std::string_view text, std::string_view imageData, int scene);

    static void setWXAppInstalled(bool installed);
    static void setWXAppSupportApi(bool supported);
    static void resetForTests();  // unregistered, installed and supporting the interface
};

}  // namespace kit::services
