#pragma once
// What the Weibo share client reports back to the application.

#include "kit/foundation/Value.h"

namespace kit::services {

struct WeiboResponse {
    bool isSendMessage = false;  // the answer to a send-message request
    int statusCode = 0;          // 0 sent, -1 cancelled by the user, -99 Weibo too old
};

class WeiboDelegate {
public:
    virtual ~WeiboDelegate() = default;
    virtual void didReceiveWeiboRequest(const Value& request) = 0;
    virtual void didReceiveWeiboResponse(const WeiboResponse& response) = 0;
};

}  // namespace kit::services
