#pragma once
// The feedback service: the check for new replies to a rider's feedback, and each
// device's conversation with the support desk.
//
//   GET  /feedback/check?appkey=&uid=         {"newReplies": N}
//   GET  /feedback/conversation?appkey=&uid=  {"conversation": [{"content", "datetime",
//                                             "type"}...]}, oldest first
//   POST /feedback/post  appkey, uid, content {"ok": true}; the message joins the
//                                             device's conversation as type "user"
// An app key or device id missing, or an empty message, is answered 400.
//
// Control path:
//   POST /_sim/feedback/reply  {"uid": "...", "content": "..."}: the desk answers the
//                              device (uid left out: every device that has fetched or
//                              written; 400 when there is none)

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kit/foundation/Value.h"
#include "sim/Routes.h"

namespace sim {

class FeedbackDesk {
public:
    static constexpr const char* kReplyType = "dev_reply";
    static constexpr const char* kUserType = "user";

    // The time of an item: the simulator's local time with its offset from UTC, so that
    // a phone in another zone can tell the moment.
    static constexpr const char* kTimePattern = "yyyy-MM-dd HH:mm:ssZ";

    // Items are {"content", "datetime" (kTimePattern), "type"}. A device that asks is
    // known from then on, with an empty conversation.
    std::vector<kit::Value> conversation(const std::string& uid);
    void addMessage(const std::string& uid, const std::string& content, double now);
    // A reply of the desk.
    void addReply(const std::string& uid, const std::string& content, double now);
    // The devices that have fetched or written.
    std::vector<std::string> devices() const;
    void reset();

private:
    void add(const std::string& uid, const std::string& content, const char* type, double now);

    mutable std::mutex mutex_;
    std::map<std::string, std::vector<kit::Value>> conversations_;
};

void installFeedbackOperations(Routes& routes, Routes& control, const std::shared_ptr<FeedbackDesk>& desk);

}  // namespace sim
