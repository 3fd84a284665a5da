/*
 * Keeps each device's feedback conversation, keyed by uid, and serves it to the app; a control
 * path writes the desk's replies into it. Each entry holds the content, a formatted time and a
 * type that tells a rider's message from a reply. The app's routes need an appkey, and the control
 * path answers one device or every device that already has a conversation.
 */
#include "sim/FeedbackOperations.h"

#include "kit/foundation/DateFormatter.h"
#include "sim/World.h"

namespace sim {

namespace {

Reply refuse(const char* error) { return json(kit::Value::dictionary({{"error", error}}), 400); }

// GET /feedback/check?appkey=...&uid=... answers {"newReplies": N}.
Reply check(const Call& call, World& world) {
    // Only appkey is checked: uid is ignored, and the count comes from the World, not from this
    // desk.
    if (call.param("appkey").empty()) return refuse("appkey missing");
    return json(kit::Value::dictionary({{"newReplies", world.feedbackReplies()}}));
}

}  // namespace

std::vector<kit::Value> FeedbackDesk::conversation(const std::string& uid) {
    std::lock_guard lock(mutex_);
    // operator[] creates an empty conversation for a new uid, so just asking registers the device
    // with devices(), and a reply sent to all devices reaches it.
    return conversations_[uid];
}

void FeedbackDesk::add(const std::string& uid, const std::string& content, const char* type, double now) {
    std::lock_guard lock(mutex_);
    // The time is formatted once, when the entry is added, with kTimePattern.
    conversations_[uid].push_back(kit::Value::dictionary({{"content", content},
                                                          {"datetime", kit::DateFormatter::format(now, kTimePattern)},
                                                          {"type", type}}));
}

void FeedbackDesk::addMessage(const std::string& uid, const std::string& content, double now) {
    add(uid, content, kUserType, now);
}

void FeedbackDesk::addReply(const std::string& uid, const std::string& content, double now) {
    add(uid, content, kReplyType, now);
}

std::vector<std::string> FeedbackDesk::devices() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> uids;
    // Iterates a std::map, so the uids come out sorted.
    for (const auto& [uid, items] : conversations_) uids.push_back(uid);
    return uids;
}

void FeedbackDesk::reset() {
    std::lock_guard lock(mutex_);
    conversations_.clear();
}

void installFeedbackOperations(Routes& routes, Routes& control, const std::shared_ptr<FeedbackDesk>& desk) {
    routes.add("/feedback/check", check);
    routes.add("/feedback/conversation", [desk](const Call& call, World&) {
        if (call.param("appkey").empty()) return refuse("appkey missing");
        if (call.param("uid").empty()) return refuse("uid missing");
        kit::Value list = kit::Value::array();
        for (const kit::Value& item : desk->conversation(call.param("uid"))) list.append(item);
        return json(kit::Value::dictionary({{"conversation", list}}));
    });
    routes.add("/feedback/post", [desk](const Call& call, World& world) {
        if (call.param("appkey").empty()) return refuse("appkey missing");
        if (call.param("uid").empty()) return refuse("uid missing");
        if (call.param("content").empty()) return refuse("content missing");
        desk->addMessage(call.param("uid"), call.param("content"), world.now());
        return json(kit::Value::dictionary({{"ok", true}}));
    });

    control.add("/_sim/feedback/reply", [desk](const Call& call, World& world) {
        // An empty body is parsed as {} and then fails the content check.
        auto body = kit::Value::parseJSON(call.body.empty() ? "{}" : call.body);
        const kit::Value* content = body && body->isDictionary() ? body->find("content") : nullptr;
        if (!content || !content->isString() || content->asString().empty())
            return refuse("{\"uid\": ..., \"content\": \"...\"} is needed");
        const kit::Value* uid = body->find("uid");
        std::vector<std::string> uids;
        // A uid that is missing or not a string sends the reply to every known device, and the
        // answer counts them.
        if (uid && uid->isString()) uids.push_back(uid->asString());
        else uids = desk->devices();
        if (uids.empty()) return refuse("no device has asked for its conversation yet");
        for (const auto& device : uids) desk->addReply(device, content->asString(), world.now());
        return json(kit::Value::dictionary({{"ok", true}, {"devices", int64_t(uids.size())}}));
    });
}

}  // namespace sim
