#include "more/FeedbackChatViewController.h"

void FeedbackChatViewController::setAppkey(const std::string&) {}
