#pragma once

#include <string>

#include "app/PMViewController.h"

class FeedbackChatViewController : public PMViewController {
    KIT_OBJECT;

protected:
    FeedbackChatViewController() = default;

public:
    void setAppkey(const std::string& appkey);
};
