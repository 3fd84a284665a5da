#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/net/HttpEngine.h"
#include "kit/services/FeedbackClient.h"
#include "sim/Simulator.h"
#include "support/NetState.h"
#include "support/ServicesState.h"
#include "support/TestWorld.h"

using namespace kit;
using kit::services::FeedbackClient;

namespace {

class FeedbackClientTest : public testing_support::WorldTest<testing_support::NetState, testing_support::ServicesState> {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.start());
        for (const auto& [host, address] : sim.hostMappings()) net::HttpEngine::setHostMapping(host, address);
        NotificationCenter::defaultCenter().addObserver(
            owner, FeedbackClient::checkFinishedNotification,
            [this](const Notification& n) { posted.push_back(n.userInfo); });
    }

    // Until the check has been answered and its blocks have run, whatever they did.
    static bool awaitAnswer() { return RunLoop::main().runUntil([] { return !net::HttpEngine::anyInFlight(); }); }

    // The user info of the one notification the check posts.
    std::optional<Value> check(const std::string& appKey = "5f3c2a9e81b04d67c2e9a013") {
        posted.clear();
        FeedbackClient::checkReplies(appKey);
        if (!awaitAnswer() || posted.empty()) return std::nullopt;
        EXPECT_EQ(posted.size(), 1u);
        return posted.front();
    }

    sim::Simulator sim;
    std::shared_ptr<int> owner = std::make_shared<int>();
    std::vector<Value> posted;
};

TEST_F(FeedbackClientTest, NewRepliesComeAsUserInfo) {
    sim.world().setFeedbackReplies(3);
    EXPECT_EQ(check(), Value::dictionary({{"newReplies", 3}}));

    const auto requests = sim.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/feedback/check");
    EXPECT_EQ(requests[0].host, "feedback.sim.local");
    EXPECT_EQ(requests[0].param("appkey"), "5f3c2a9e81b04d67c2e9a013");
    EXPECT_EQ(requests[0].param("uid"), FeedbackClient::deviceId());
    EXPECT_EQ(FeedbackClient::deviceId().size(), 32u);
}

TEST_F(FeedbackClientTest, NoRepliesComeWithoutUserInfo) {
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
        sim.world().setFeedbackReplies(2);
        sim::Fault fault;
        fault.kind = c.kind;
        fault.body = c.body;
        sim.setFault("/feedback/check", fault);
        posted.clear();
        FeedbackClient::checkReplies("5f3c2a9e81b04d67c2e9a013");
        ASSERT_TRUE(awaitAnswer());
        EXPECT_EQ(sim.requests().size(), 1u);
        EXPECT_TRUE(posted.empty());
    }
}

TEST_F(FeedbackClientTest, TheDeviceIdStaysTheSame) {
    const std::string id = FeedbackClient::deviceId();
    check();
    check();
    const auto requests = sim.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].param("uid"), id);
    EXPECT_EQ(requests[1].param("uid"), id);
}

}  // namespace
