#pragma once
// Stand-in for the WeChat share client. WeChat answers through the callback URL
// "<appId>://response?type=send&errCode=<n>" (or "://request?..."); whether it is
// installed and supports the interface is simulated state. A request it takes is
// shared at once, and WeChat then answers through that callback URL, opened in the
// application on the next run-loop turn.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/services/WeChatDelegate.h"

namespace kit::services {

// What a share to WeChat carries: a text, or a media message (title, description,
// thumbnail and image bytes) when the text-only flag is off.
struct WeChatMediaMessage {
    std::string title;
    std::string description;
    std::string thumbData;  // a small picture that stands for the message
    std::string imageData;  // the image object's bytes; empty for none
};

struct WeChatSendMessageRequest {
    bool bText = false;  // only the text is shared
    std::string text;
    WeChatMediaMessage message;
    int scene = 0;  // 0 a chat, 1 the timeline, 2 favourites
};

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
    // False when WeChat cannot take the request (missing, or too old for the interface).
    static bool sendReq(const WeChatSendMessageRequest& request);
    // The requests WeChat took, oldest first.
    static std::vector<WeChatSendMessageRequest> sentRequests();

    static void setWXAppInstalled(bool installed);
    static void setWXAppSupportApi(bool supported);
    static void resetForTests();  // unregistered, installed and supporting the interface
};

}  // namespace kit::services
