#include "kit/services/FeedbackClient.h"

#include <memory>
#include <random>
#include <utility>

#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Settings.h"
#include "kit/net/HttpEngine.h"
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

}  // namespace

void FeedbackClient::checkReplies(std::string_view appKey) {
    CallLog::record("FeedbackClient.checkReplies", {appKey});
    const std::string url = "http://" + Settings::shared().string("hosts.feedback") + "/feedback/check";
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
void FeedbackClient::resetForTests() { delete std::exchange(engineSlot(), nullptr); }

}  // namespace kit::services
