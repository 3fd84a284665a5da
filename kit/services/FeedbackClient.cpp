#include "kit/services/FeedbackClient.h"

#include <memory>
#include <random>
#include <utility>

#include "kit/foundation/DateFormatter.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/Text.h"
#include "kit/net/HttpEngine.h"
#include "kit/net/HttpError.h"
#include "kit/services/CallLog.h"

namespace kit::services {

namespace {

// Made on first use and never destroyed at exit, when a check may still be on its way.
net::HttpEngine*& engineSlot() {
    static net::HttpEngine* engine = nullptr;
    return engine;
}

net::HttpEngine& engine() {
    if (!engineSlot()) engineSlot() = new net::HttpEngine;
    return *engineSlot();
}

void postFinished(Value userInfo) {
    NotificationCenter::defaultCenter().post(FeedbackClient::checkFinishedNotification, {}, std::move(userInfo));
}

std::shared_ptr<FeedbackClient>& sharedSlot() {
    static std::shared_ptr<FeedbackClient> client;
    return client;
}

std::string serviceURL(std::string_view path) {
    return "http://" + Settings::shared().string("hosts.feedback") + std::string(path);
}

FeedbackError errorFrom(const net::HttpError& error) { return {error.code, error.description}; }

FeedbackError badReply() { return errorFrom(net::HttpError::withCode(net::HttpError::BadServerResponse)); }

// The conversation of a fetch's answer: its items that are dictionaries, in the order
// sent; nothing when the answer is not {"conversation": [...]}.
std::optional<FeedbackClient::Conversation> conversationIn(const std::string& body) {
    const auto reply = Value::parseJSON(body);
    if (!reply || !reply->isDictionary()) return std::nullopt;
    const Value* list = reply->find("conversation");
    if (!list || !list->isArray()) return std::nullopt;
    FeedbackClient::Conversation items;
    for (const Value& item : list->asArray()) {
        if (!item.isDictionary()) continue;
        items.push_back(item);
        // The service names the moment with its own zone's offset; the rider reads it
        // in the phone's zone, as every other time the application shows.
        const Value* when = item.find("datetime");
        if (!when || !when->isString()) continue;
        if (auto moment = DateFormatter::parse(when->asString(), FeedbackClient::kServiceTimePattern))
            items.back().set("datetime", DateFormatter::format(*moment, FeedbackClient::kShownTimePattern));
    }
    return items;
}

}  // namespace

std::string FeedbackError::debugDescription() const {
    return text::format("Error Domain=FeedbackErrorDomain Code=%d \"%s\"", code, description.c_str());
}

FeedbackClient::FeedbackClient() = default;

std::shared_ptr<FeedbackClient> FeedbackClient::sharedInstance() {
    auto& client = sharedSlot();
    if (!client) client = make<FeedbackClient>();
    return client;
}

void FeedbackClient::setAppkey(std::string appkey, std::weak_ptr<FeedbackDataDelegate> delegate) {
    appkey_ = std::move(appkey);
    delegate_ = std::move(delegate);
}

void FeedbackClient::finish(bool isFetch, const std::optional<FeedbackError>& error) {
    auto delegate = delegate_.lock();
    if (!delegate) return;
    if (isFetch) delegate->fetchFinished(error);
    else delegate->postFinished(error);
}

void FeedbackClient::fetch() {
    CallLog::record("FeedbackClient.fetch", {appkey_});
    auto operation = make<net::HttpOperation>(serviceURL("/feedback/conversation"),
                                              Value::dictionary({{"appkey", appkey_}, {"uid", deviceId()}}), "GET");
    const uint64_t sent = ++fetchesSent_;
    std::weak_ptr<FeedbackClient> weak = self<FeedbackClient>();
    operation->onCompletion([weak, sent](net::HttpOperation& op) {
        auto client = weak.lock();
        if (!client) return;
        auto items = conversationIn(op.responseData());
        if (!items) return client->finish(true, badReply());
        if (sent == client->fetchesSent_) *client->conversation_ = std::move(*items);
        client->finish(true, std::nullopt);
    });
    operation->onError([weak](net::HttpOperation&, const net::HttpError& error) {
        if (auto client = weak.lock()) client->finish(true, errorFrom(error));
    });
    engine().enqueue(operation);
}

void FeedbackClient::post(const Value& message) {
    const Value* content = message.isDictionary() ? message.find("content") : nullptr;
    CallLog::record("FeedbackClient.post", {content && content->isString() ? content->asString() : ""});
    std::weak_ptr<FeedbackClient> weak = self<FeedbackClient>();
    if (!content || !content->isString()) {
        // Failures are reported later, as a request's would be, never inside the call.
        RunLoop::main().post([weak] {
            if (auto client = weak.lock())
                client->finish(false, FeedbackError{net::HttpError::Unknown, "反馈内容无效"});
        });
        return;
    }
    auto operation = make<net::HttpOperation>(
        serviceURL("/feedback/post"),
        Value::dictionary({{"appkey", appkey_}, {"uid", deviceId()}, {"content", content->asString()}}), "POST");
    operation->onCompletion([weak](net::HttpOperation& op) {
        auto client = weak.lock();
        if (!client) return;
        // Only the service's word that it kept the message is success.
        const auto reply = Value::parseJSON(op.responseData());
        const Value* ok = reply && reply->isDictionary() ? reply->find("ok") : nullptr;
        if (!ok || !ok->isBool() || !ok->asBool()) return client->finish(false, badReply());
        client->finish(false, std::nullopt);
    });
    operation->onError([weak](net::HttpOperation&, const net::HttpError& error) {
        if (auto client = weak.lock()) client->finish(false, errorFrom(error));
    });
    engine().enqueue(operation);
}

void FeedbackClient::checkReplies(std::string_view appKey) {
    CallLog::record("FeedbackClient.checkReplies", {appKey});
    const std::string url = serviceURL("/feedback/check");
    auto operation = make<net::HttpOperation>(
        url, Value::dictionary({{"appkey", appKey}, {"uid", deviceId()}}), "GET");
    // Only an answer is news: a failed check posts nothing, so what was known stays.
    // A reply without a count is no answer either; reading it as "no replies" would
    // clear a flag the rider has not seen yet.
    operation->onCompletion([](net::HttpOperation& op) {
        const auto reply = Value::parseJSON(op.responseData());
        if (!reply || !reply->isDictionary()) return;
        const Value* count = reply->find("newReplies");
        if (!count || !count->isNumber() || count->isBool()) return;
        const int64_t newReplies = count->asInt64();
        postFinished(newReplies > 0 ? Value::dictionary({{"newReplies", newReplies}}) : Value());
    });
    engine().enqueue(operation);
}

std::string FeedbackClient::deviceId() {
    const std::string path = paths::join(paths::library(), "feedback-device-id");
    if (auto stored = paths::readFile(path); stored && !stored->empty()) return *stored;
    std::random_device random;
    std::uniform_int_distribution<int> digit(0, 15);
    std::string id;
    for (int i = 0; i < 32; ++i) id += "0123456789abcdef"[digit(random)];
    paths::writeFileAtomically(path, id);
    return id;
}

// A fresh engine for the next test registers itself with the run loop it will find.
void FeedbackClient::resetForTests() {
    sharedSlot().reset();
    delete std::exchange(engineSlot(), nullptr);
}

}  // namespace kit::services
