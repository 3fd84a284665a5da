#pragma once
// What the WeChat share client reports back to the application.

#include "kit/foundation/Value.h"

namespace kit::services {

struct WeChatResponse {
    bool isSendMessage = false;  // the answer to a send-message request
    int errCode = 0;             // 0 when the share went through
};

class WeChatDelegate {
public:
    virtual ~WeChatDelegate() = default;
    virtual void onReq(const Value& request) = 0;
    virtual void onResp(const WeChatResponse& response) = 0;
};

}  // namespace kit::services
