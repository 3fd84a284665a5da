/*
 * Tests the feedback client against a simulated service: a static check that answers by posting a
 * notification, and a shared conversation object that reports each fetch and post to a delegate.
 * SetUp points the HTTP engine's host mapping at the simulator and records every notification's
 * user info. The tests read that info once the main run loop has no request in flight.
 * Conversation tests seed the simulated desk with replies and set faults on a path to spoil its
 * answers. They then check what the Listener heard and what the shared list holds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/net/HttpEngine.h"
#include "kit/services/FeedbackClient.h"
#include "sim/FeedbackOperations.h"
#include "sim/Simulator.h"
#include "support/NetState.h"
#include "support/ServicesState.h"
#include "support/TestWorld.h"

using namespace kit;
using kit::services::FeedbackClient;
using kit::services::FeedbackError;

namespace {

class FeedbackClientTest : public testing_support::WorldTest<testing_support::NetState, testing_support::ServicesState> {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.start());
        // Every host the simulator serves is mapped to its local address, so the client's own host
        // names reach the simulator.
        for (const auto& [host, address] : sim.hostMappings()) net::HttpEngine::setHostMapping(host, address);
        // Every check notification's user info is recorded, a null one included, so a missing
        // notification can be told apart from one without replies.
        NotificationCenter::defaultCenter().addObserver(
            owner, FeedbackClient::checkFinishedNotification,
            [this](const Notification& n) { posted.push_back(n.userInfo); });
    }

    // Until the check has been answered and its blocks have run, whatever they did.
    static bool awaitAnswer() { return RunLoop::main().runUntil([] { return !net::HttpEngine::anyInFlight(); }); }

    // The user info of the one notification the check posts.
    std::optional<Value> check(const std::string& appKey = "5f8c348e8c77880a469bfa7e") {
        // Cleared first so that a notification from an earlier check is not read as this one's.
        posted.clear();
        FeedbackClient::checkReplies(appKey);
        // A run loop that gave up waiting and a check that posted nothing both give nullopt, which
        // differs from a notification whose user info is null.
        if (!awaitAnswer() || posted.empty()) return std::nullopt;
        EXPECT_EQ(posted.size(), 1u);
        return posted.front();
    }

    sim::Simulator sim;
    std::shared_ptr<int> owner = std::make_shared<int>();
    std::vector<Value> posted;
};

TEST_F(FeedbackClientTest, NewRepliesComeAsUserInfo) {
    // Three replies on the service must arrive as exactly {newReplies: 3}, with nothing else in
    // the user info.
    sim.world().setFeedbackReplies(3);
    EXPECT_EQ(check(), Value::dictionary({{"newReplies", 3}}));

    const auto requests = sim.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/feedback/check");
    EXPECT_EQ(requests[0].host, "feedback.sim.local");
    EXPECT_EQ(requests[0].param("appkey"), "5f8c348e8c77880a469bfa7e");
    // The uid sent is the same string deviceId() returns, which is 32 characters long.
    EXPECT_EQ(requests[0].param("uid"), FeedbackClient::deviceId());
    EXPECT_EQ(FeedbackClient::deviceId().size(), 32u);
}

TEST_F(FeedbackClientTest, NoRepliesComeWithoutUserInfo) {
    // Zero replies still post a notification, but with null user info; a failed check posts none
    // at all.
    sim.world().setFeedbackReplies(0);
    const auto userInfo = check();
    ASSERT_TRUE(userInfo);
    EXPECT_TRUE(userInfo->isNull()) << userInfo->toJSON();
}

TEST_F(FeedbackClientTest, AFailedCheckPostsNothing) {
    using Kind = sim::Fault::Kind;
    struct Case {
        Kind kind;
        const char* body = "";
    };
    // Replies without a readable count are failures too: none of them may read as "no replies".
    for (const Case& c : {Case{Kind::Status}, Case{Kind::Drop}, Case{Kind::NotJson}, Case{Kind::Empty},
                          Case{Kind::Truncated}, Case{Kind::NumbersAsText}, Case{Kind::Body, R"({"error":"busy"})"},
                          Case{Kind::Body, R"({"newReplies":null})"}, Case{Kind::Body, "[2]"}}) {
        SCOPED_TRACE(int(c.kind));
        SCOPED_TRACE(c.body);
        sim.reset();
        // Two replies are what a correct answer would carry, so any notification here would come
        // from misreading the faulty answer.
        sim.world().setFeedbackReplies(2);
        sim::Fault fault;
        fault.kind = c.kind;
        fault.body = c.body;
        sim.setFault("/feedback/check", fault);
        posted.clear();
        FeedbackClient::checkReplies("5f8c348e8c77880a469bfa7e");
        // The wait must still succeed: the check finishes and runs its blocks even though it posts
        // nothing.
        ASSERT_TRUE(awaitAnswer());
        EXPECT_EQ(sim.requests().size(), 1u);
        EXPECT_TRUE(posted.empty());
    }
}

TEST_F(FeedbackClientTest, TheDeviceIdStaysTheSame) {
    // Read before either check, so the uids of both requests must match the id as it was before
    // any request.
    const std::string id = FeedbackClient::deviceId();
    check();
    check();
    const auto requests = sim.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].param("uid"), id);
    EXPECT_EQ(requests[1].param("uid"), id);
}

// What the conversation's delegate heard, in order: "fetch" or "post", then "ok" or the
// error's code.
struct Listener : kit::services::FeedbackDataDelegate {
    void fetchFinished(const std::optional<FeedbackError>& error) override { heard("fetch", error); }
    void postFinished(const std::optional<FeedbackError>& error) override { heard("post", error); }
    // Each call becomes a line such as "fetch ok" or "post 500"; lastError keeps the latest error,
    // and a later success leaves it set.
    void heard(const char* what, const std::optional<FeedbackError>& error) {
        calls.push_back(std::string(what) + " " + (error ? std::to_string(error->code) : "ok"));
        if (error) lastError = error;
    }
    std::vector<std::string> calls;
    std::optional<FeedbackError> lastError;
};

class FeedbackConversationTest : public FeedbackClientTest {
protected:
    static constexpr const char* kAppKey = "5f8c348e8c77880a469bfa7e";
    void SetUp() override {
        FeedbackClientTest::SetUp();
        client->setAppkey(kAppKey, listener);
    }
    // Until the delegate has heard that many calls.
    bool awaitCalls(size_t count) {
        // Counts are cumulative, so a caller that has not cleared calls passes the total it
        // expects, not how many are still to come.
        return RunLoop::main().runUntil([&] { return listener->calls.size() >= count; });
    }
    std::vector<std::string> contents() const {
        std::vector<std::string> texts;
        for (const Value& item : *client->conversation()) texts.push_back(item["content"].asString());
        return texts;
    }
    void desk(const std::string& reply) { sim.feedbackDesk().addReply(FeedbackClient::deviceId(), reply, 0); }

    // sharedInstance returns the same object each time, as the first conversation test checks, so
    // the key and delegate set in SetUp are what fetch and post use.
    std::shared_ptr<FeedbackClient> client = FeedbackClient::sharedInstance();
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
    using Calls = std::vector<std::string>;
};

TEST_F(FeedbackConversationTest, AFetchRefillsTheSameListInPlace) {
    // Taken before any fetch: the test expects this very object to hold the fetched item
    // afterwards.
    const auto list = client->conversation();
    EXPECT_TRUE(list->empty());
    EXPECT_EQ(FeedbackClient::sharedInstance(), client);
    desk("您好,请问有什么可以帮您?");
    client->fetch();
    ASSERT_TRUE(awaitCalls(1));
    EXPECT_EQ(listener->calls, Calls{"fetch ok"});
    EXPECT_EQ(client->conversation(), list) << "the holder of the list sees the new conversation";
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0]["type"], Value("dev_reply"));
    // Time 0 is midnight UTC; 08:00 shows because the list gives times in the phone's zone, eight
    // hours ahead of UTC in these tests.
    EXPECT_EQ((*list)[0]["datetime"], Value("1970-01-01 08:00:00"));

    const auto requests = sim.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/feedback/conversation");
    EXPECT_EQ(requests[0].param("appkey"), kAppKey);
    EXPECT_EQ(requests[0].param("uid"), FeedbackClient::deviceId());
}

TEST_F(FeedbackConversationTest, TimesShowInThePhonesZoneWhateverZoneTheServiceKeeps) {
    // The phone is in the city's zone (the tests' own); the service runs elsewhere.
    struct Case {
        const char* serviceZone;
        double at;  // seconds since 1970
        const char* shown;
    };
    // 1700000000 s is 2023-11-14 22:13:20 UTC, eight hours earlier than shown, whichever zone the
    // desk used when it stored the reply.
    const Case cases[] = {
        {"UTC", 0, "1970-01-01 08:00:00"},
        {"America/New_York", 1700000000, "2023-11-15 06:13:20"},
        {"Asia/Shanghai", 1700000000, "2023-11-15 06:13:20"},
    };
    const std::string phoneZone = std::getenv("TZ") ? std::getenv("TZ") : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serviceZone);
        sim.feedbackDesk().reset();
        setenv("TZ", c.serviceZone, 1);
        sim.feedbackDesk().addReply(FeedbackClient::deviceId(), "您好", c.at);
        setenv("TZ", phoneZone.c_str(), 1);
        const size_t heard = listener->calls.size();
        client->fetch();
        ASSERT_TRUE(awaitCalls(heard + 1));
        ASSERT_EQ(client->conversation()->size(), 1u);
        EXPECT_EQ((*client->conversation())[0]["datetime"], Value(c.shown));
    }
}

TEST_F(FeedbackConversationTest, APostJoinsTheConversationOldestFirst) {
    desk("欢迎反馈");
    client->post(Value::dictionary({{"content", "[深圳]你好"}}));
    // The post finishes before the fetch starts, so the fetch must already include the posted
    // message.
    ASSERT_TRUE(awaitCalls(1));
    client->fetch();
    ASSERT_TRUE(awaitCalls(2));
    EXPECT_EQ(listener->calls, (Calls{"post ok", "fetch ok"}));
    EXPECT_EQ(contents(), (std::vector<std::string>{"欢迎反馈", "[深圳]你好"}));
    EXPECT_EQ((*client->conversation())[1]["type"], Value("user"));

    const auto post = sim.requests().front();
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.path, "/feedback/post");
    EXPECT_EQ(post.param("content"), "[深圳]你好");
    EXPECT_EQ(post.param("appkey"), kAppKey);
    EXPECT_EQ(post.param("uid"), FeedbackClient::deviceId());
}

TEST_F(FeedbackConversationTest, FailuresReachTheDelegateAndKeepTheConversation) {
    using Kind = sim::Fault::Kind;
    constexpr int kBadReply = -1011;  // an answer that is not the service's
    struct Case {
        Kind kind;
        const char* body;
        int fetchCode;
        int postCode;  // 0: the post succeeds
    };
    const std::vector<Case> cases = {
        {Kind::Status, "", 500, 500},
        {Kind::Drop, "", -1005, -1005},
        {Kind::Empty, "", kBadReply, kBadReply},
        {Kind::Truncated, "", kBadReply, kBadReply},
        {Kind::NotJson, "", kBadReply, kBadReply},
        // The list sent as text; the post's answer holds no list to spoil.
        {Kind::DataAsText, "", kBadReply, 0},
        {Kind::Body, R"({"conversation":{"content":"x"}})", kBadReply, kBadReply},
        {Kind::Body, R"([{"content":"x"}])", kBadReply, kBadReply},
        {Kind::Body, R"({"ok":1})", kBadReply, kBadReply},
        {Kind::Body, R"({"ok":false})", kBadReply, kBadReply},
        {Kind::Redirect, "", 302, 302},
    };
    // A good first fetch gives the list and the one item that every faulty round must leave
    // untouched.
    desk("第一条");
    client->fetch();
    ASSERT_TRUE(awaitCalls(1));
    const auto list = client->conversation();
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        SCOPED_TRACE(c.body);
        listener->calls.clear();
        listener->lastError.reset();
        sim::Fault fault;
        fault.kind = c.kind;
        fault.body = c.body;
        // Used by the Redirect case; the client reports the 302 rather than following the
        // redirect.
        fault.location = "http://127.0.0.1:1/elsewhere";
        // A new desk reply each round, so a fetch that took a faulty answer as good would change
        // the list.
        desk("不该出现");
        sim.setFault("/feedback/conversation", fault);
        sim.setFault("/feedback/post", fault);
        client->fetch();
        client->post(Value::dictionary({{"content", "[深圳]你好"}}));
        // Fetch and post run at once and may finish in either order, hence the sort; sorted, the
        // fetch line comes before the post line, as in expected.
        ASSERT_TRUE(awaitCalls(2));
        auto result = [](const char* what, int code) {
            return std::string(what) + " " + (code ? std::to_string(code) : "ok");
        };
        Calls expected{result("fetch", c.fetchCode), result("post", c.postCode)};
        std::sort(listener->calls.begin(), listener->calls.end());
        EXPECT_EQ(listener->calls, expected);
        EXPECT_EQ(client->conversation(), list);
        EXPECT_EQ(contents(), std::vector<std::string>{"第一条"}) << "a failed fetch leaves the list as it was";
        // Every case fails at least one call, so lastError is set, and its debugDescription must
        // include its numeric code.
        ASSERT_TRUE(listener->lastError);
        EXPECT_FALSE(listener->lastError->description.empty());
        EXPECT_NE(listener->lastError->debugDescription().find(std::to_string(listener->lastError->code)),
                  std::string::npos);
        // Faults are cleared and the desk goes back to one reply, then a good fetch, the third
        // call awaited, restores the list before the next case.
        sim.clearFaults();
        sim.feedbackDesk().reset();
        desk("第一条");
        client->fetch();
        ASSERT_TRUE(awaitCalls(3));
    }
}

TEST_F(FeedbackConversationTest, AnUnansweredRequestTimesOutOnTheClock) {
    sim::Fault fault;
    fault.kind = sim::Fault::Kind::Timeout;
    fault.sticky = true;
    sim.setFault("/feedback/conversation", fault);
    sim.setFault("/feedback/post", fault);
    client->fetch();
    client->post(Value::dictionary({{"content", "[深圳]你好"}}));
    // Waiting until both requests reached the simulator starts the clock from a known point.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return sim.requests().size() == 2; }));
    // Nothing is heard after 29 seconds of run-loop time and both calls are heard by 31: the
    // timeout falls between, and reports -1001.
    RunLoop::main().runFor(29);
    EXPECT_TRUE(listener->calls.empty());
    RunLoop::main().runFor(2);
    std::sort(listener->calls.begin(), listener->calls.end());
    EXPECT_EQ(listener->calls, (Calls{"fetch -1001", "post -1001"}));
    sim.clearFaults();
}

TEST_F(FeedbackConversationTest, AnOvertakenFetchDoesNotBringBackAnOlderConversation) {
    desk("一");
    sim::Fault hold;
    hold.kind = sim::Fault::Kind::Hold;
    sim.setFault("/feedback/conversation", hold);
    client->fetch();  // held, and answered after the next one
    // Waiting for the held request to arrive ensures it was sent before the second fetch.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return sim.requests().size() == 1; }));
    desk("二");
    client->fetch();
    ASSERT_TRUE(awaitCalls(1));
    EXPECT_EQ(contents(), (std::vector<std::string>{"一", "二"}));
    // The held fetch then finishes and reports ok, but the list must not go back to an older
    // state.
    sim.releaseHeld();
    ASSERT_TRUE(awaitCalls(2));
    EXPECT_EQ(listener->calls, (Calls{"fetch ok", "fetch ok"}));
    EXPECT_EQ(contents(), (std::vector<std::string>{"一", "二"}));
}

TEST_F(FeedbackConversationTest, AMessageWithoutTextFailsWithoutARequest) {
    // Null, a plain string and a dictionary whose content is a number all lack text content.
    for (const Value& message : {Value(), Value("你好"), Value::dictionary({{"content", 5}})}) {
        listener->calls.clear();
        client->post(message);
        EXPECT_TRUE(listener->calls.empty()) << "reported later, not inside the call";
        ASSERT_TRUE(awaitCalls(1));
        EXPECT_EQ(listener->calls, Calls{"post -1"});
    }
    EXPECT_TRUE(sim.requests().empty());
}

TEST_F(FeedbackConversationTest, TheDeskAnswersOnlyRequestsWithAKeyAndADevice) {
    // An empty app key is still sent: the desk refuses both calls with 400 and stores nothing for
    // this device.
    client->setAppkey("", listener);
    client->fetch();
    client->post(Value::dictionary({{"content", "[深圳]你好"}}));
    ASSERT_TRUE(awaitCalls(2));
    std::sort(listener->calls.begin(), listener->calls.end());
    EXPECT_EQ(listener->calls, (Calls{"fetch 400", "post 400"}));
    EXPECT_TRUE(sim.feedbackDesk().conversation(FeedbackClient::deviceId()).empty());
}

}  // namespace
