#pragma once
// Stand-in for the feedback service's client.
//
// The launch asks it whether replies to the rider's feedback are waiting: the answer is
// posted on the default center, on the main thread, as checkFinishedNotification: with
// userInfo {"newReplies": N} when there are new replies, without userInfo (null) when
// there are none. A check that fails posts nothing, so what was known before stays.
//
// The feedback screen talks with the service through the one shared client: it sets
// the app key with itself as data delegate, reads the conversation (a list the client
// keeps and refills in place after each successful fetch, so a holder of the list sees
// the new conversation), fetches it and posts messages; each fetch and each post ends
// in exactly one call of the delegate, on the main thread.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/foundation/Object.h"
#include "kit/foundation/Value.h"

namespace kit::services {

// Why a fetch or a post failed: the HTTP status or the transport's code, with the
// description a rider may read.
struct FeedbackError {
    int code = 0;
    std::string description;
    // For a developer's eye (and the feedback screen's toast): the domain, the code and
    // the description in one line.
    std::string debugDescription() const;
};

class FeedbackDataDelegate {
public:
    virtual ~FeedbackDataDelegate() = default;
    // No error: the conversation list holds what the service answered.
    virtual void fetchFinished(const std::optional<FeedbackError>& error) {}
    virtual void postFinished(const std::optional<FeedbackError>& error) {}
};

class FeedbackClient : public Object {
    KIT_OBJECT;

public:
    static constexpr const char* checkFinishedNotification = "FeedbackCheckFinishedNotification";
    // An element of the conversation: "content", "datetime" and "type" ("dev_reply" for
    // the service's replies), as the service sends them, but for the time: the service
    // sends it with its zone's offset (kServiceTimePattern), the list holds it in the
    // phone's zone (kShownTimePattern). A time in another form stays as it came.
    using Conversation = std::vector<Value>;
    static constexpr const char* kServiceTimePattern = "yyyy-MM-dd HH:mm:ssZ";
    static constexpr const char* kShownTimePattern = "yyyy-MM-dd HH:mm:ss";

protected:
    FeedbackClient();

public:
    // The one client of the process.
    static std::shared_ptr<FeedbackClient> sharedInstance();

    // GET http://<settings "hosts.feedback">/feedback/check with "appkey" and "uid".
    static void checkReplies(std::string_view appKey);
    // The id the service knows this installation by: made once, kept in the library folder.
    static std::string deviceId();
    // Drops checks, fetches and posts still on their way, unanswered, and the shared client.
    static void resetForTests();

    const std::string& appkey() const { return appkey_; }
    // Later fetches and posts go out with this key and end at this delegate (held weakly).
    void setAppkey(std::string appkey, std::weak_ptr<FeedbackDataDelegate> delegate);
    void setDelegate(std::weak_ptr<FeedbackDataDelegate> delegate) { delegate_ = std::move(delegate); }

    // Oldest first; always the same list object, refilled in place.
    std::shared_ptr<const Conversation> conversation() const { return conversation_; }

    // GET /feedback/conversation with "appkey" and "uid". Of fetches that overlap, only
    // the last one sent fills the list: an older answer arriving late would show an
    // older conversation.
    void fetch();
    // POST /feedback/post with "appkey", "uid" and the message's "content" (a dictionary
    // with that text key; anything else fails without a request).
    void post(const Value& message);

private:
    void finish(bool isFetch, const std::optional<FeedbackError>& error);

    std::string appkey_;
    std::weak_ptr<FeedbackDataDelegate> delegate_;
    std::shared_ptr<Conversation> conversation_ = std::make_shared<Conversation>();
    uint64_t fetchesSent_ = 0;
};

}  // namespace kit::services
