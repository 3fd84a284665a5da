#pragma once
// Stand-in for the Sina Weibo share client. The Weibo application answers through the
// callback URL "wb<appKey>://response?type=send&statusCode=<n>" (or "://request?...");
// whether it is installed is simulated state. A message it takes is shared at once, and
// Weibo then answers through that callback URL, opened in the application on the next
// run-loop turn.

#include <memory>
#include <string>
#include <optional>
#include <string_view>
#include <vector>

#include "kit/services/WeiboDelegate.h"

namespace kit::services {

// What a share to Weibo carries: a text and, when there is one, an image object.
struct WeiboMessage {
    std::string text;
    std::optional<std::string> imageData;
};

class WeiboClient {
public:
    static bool registerApp(std::string_view appKey);
    // True when the URL is a callback for the registered key; the delegate, when it
    // still exists, then gets the request or response the URL carries.
    static bool handleOpenURL(std::string_view url, const std::weak_ptr<WeiboDelegate>& delegate);
    // Where to install the Weibo application (settings "weibo.installURL").
    static std::string appInstallURL();
    static bool isAppInstalled();
    // A send-message request made from the message; false when Weibo is not installed.
    static bool sendRequest(const WeiboMessage& message);
    // The messages Weibo took, oldest first.
    static std::vector<WeiboMessage> sentMessages();

    static void setAppInstalled(bool installed);
    static void resetForTests();  // unregistered, installed
};

}  // namespace kit::services
