// The checks every launch starts, against the simulated services: the store's
// version, new notices and feedback replies set their flags, and the more tab's
// marker follows all three.

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "app/ASTableViewController.h"
#include "core/FileCache.h"
#include "core/PublicVersion.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/ImageView.h"
#include "support/AppTesting.h"

using kit::Value;
using testing_support::AppTest;

class LaunchChecksTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        simulator.world().setStoreVersion("");
        simulator.world().setFeedbackReplies(0);
    }

    // Launches and waits for the four checks' requests and their answers.
    void launchAndCheck() {
        launch();
        ASSERT_TRUE(awaitRequests(4));
        settle();
    }
    std::vector<sim::Call> callsFor(const std::string& operation) {
        std::vector<sim::Call> found;
        for (const auto& call : simulator.requests())
            if (call.operation() == operation) found.push_back(call);
        return found;
    }
    std::vector<std::string> requestsFor(const std::string& method) {
        std::vector<std::string> found;
        for (const auto& call : callsFor(method)) found.push_back(call.param("looktime"));
        return found;
    }
    // Nothing new among the notices, so that only the check under test moves the marker.
    void storeSeenNotices() {
        defaults().setObject(Value::array({Value::dictionary({{"modifytime", "4102444800"}})}), "noticeCache");
        defaults().synchronize();
    }
    kit::UserDefaults& defaults() { return kit::UserDefaults::standard(); }
    bool markerShown() {
        return !delegate()->tabBarController()->moreBadgeView()->isHidden();
    }
};

TEST_F(LaunchChecksTest, FirstLaunchAsksForEveryNoticeAndMarksThemNew) {
    launchAndCheck();
    EXPECT_FALSE(defaults().boolForKey("moreFeedback"));
    EXPECT_FALSE(defaults().objectForKey("lastVersion"));
    EXPECT_EQ(alertCount(), 0u);
    // The simulator has notices, and this is a first launch with none stored.
    EXPECT_TRUE(defaults().boolForKey("moreNotice"));
    EXPECT_TRUE(markerShown());
    auto notices = callsFor("getnotices");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].param("type"), "1");
    EXPECT_FALSE(notices[0].has("looktime")) << "no looktime without stored notices";
    // The store is asked about this product by its id.
    auto lookups = callsFor("/lookup");
    ASSERT_EQ(lookups.size(), 1u);
    EXPECT_EQ(lookups[0].param("id"), kit::Settings::shared().string("app.storeId"));
    // The city check stored the cities with real-time service.
    EXPECT_GT(FileCache::sharedCache()->openCities().size(), 0u);
}

TEST_F(LaunchChecksTest, StoredNoticesSendTheNewestTimeAndAnEmptyAnswerClearsTheFlag) {
    // A notice newer than any the simulator has: nothing new comes back.
    defaults().setObject(Value::array({Value::dictionary({{"modifytime", "4102444800"}})}), "noticeCache");
    defaults().setBool(true, "moreNotice");
    defaults().synchronize();
    launchAndCheck();
    ASSERT_EQ(requestsFor("getnotices").size(), 1u);
    EXPECT_EQ(requestsFor("getnotices")[0], "4102444800");
    EXPECT_FALSE(defaults().boolForKey("moreNotice"));
    EXPECT_FALSE(markerShown());
}

TEST_F(LaunchChecksTest, ANewerVersionInTheStoreIsOfferedOnceAndShowsTheMarker) {
    simulator.world().setStoreVersion("9.0");
    storeSeenNotices();
    launchAndCheck();

    const std::optional<Value> last = defaults().objectForKey("lastVersion");
    ASSERT_TRUE(last);
    EXPECT_EQ((*last)["version"].asString(), "9.0");
    EXPECT_EQ((*last)["url"].asString(), delegate()->versionUrl());
    EXPECT_FALSE(delegate()->versionUrl().empty());
    ASSERT_EQ(alertCount(), 1u);
    EXPECT_EQ(topAlert()->title(), "提示");
    EXPECT_EQ(topAlert()->message(), "发现新版本,是否更新?");
    EXPECT_EQ(topAlert()->tag(), kAlertTagUpdate);
    EXPECT_EQ(topAlert()->buttonTitleAtIndex(0), "取消");
    EXPECT_TRUE(markerShown());
    EXPECT_TRUE(driver->alert("更新"));
    EXPECT_EQ(kit::Application::shared().openedURLs().back(), delegate()->versionUrl());
}

TEST_F(LaunchChecksTest, TheSameVersionRemovesAnOldRecordAndAnEmptyStoreAnswerKeepsIt) {
    storeSeenNotices();
    defaults().setObject(Value::dictionary({{"version", "9.0"}, {"url", "u"}}), "lastVersion");
    defaults().synchronize();

    simulator.world().setStoreVersion("");  // no results: nothing changes
    launchAndCheck();
    EXPECT_TRUE(defaults().objectForKey("lastVersion"));
    EXPECT_TRUE(markerShown());

    simulator.world().setStoreVersion(Public::versionString());
    simulator.clearRequests();
    relaunch();
    ASSERT_TRUE(awaitRequests(4));
    settle();
    EXPECT_FALSE(defaults().objectForKey("lastVersion"));
    EXPECT_EQ(alertCount(), 0u);
    EXPECT_FALSE(markerShown());
}

// The notices answer stores its flag without saving it; when it comes after every
// other check has saved, the store still saves it by itself, and a phone ending the
// application then does not lose the more tab's marker.
TEST_F(LaunchChecksTest, TheNoticeFlagIsSavedWhenItsAnswerComesLast) {
    struct Case {
        const char* name;
        std::function<void()> then;
    } cases[] = {
        {"a moment later", [] { kit::RunLoop::main().runFor(kit::UserDefaults::saveDelay); }},
        {"in the background", [] { kit::Application::shared().enterBackground(); }},
        {"at the end", [] { kit::Application::shared().terminate(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        defaults().resetForTests();
        sim::Fault late;
        late.kind = sim::Fault::Kind::Delay;
        late.delay = 0.3;
        simulator.setFault("getnotices", late);
        relaunch();
        ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return defaults().boolForKey("moreNotice"); }));
        c.then();
        // Killed and launched again: only what is on disk is left.
        resetProcessState();
        defaults().reload();
        EXPECT_TRUE(defaults().boolForKey("moreNotice"));
    }
}

TEST_F(LaunchChecksTest, TheFeedbackAnswerSetsOrClearsItsFlag) {
    struct Case {
        const char* name;
        int replies;
        bool storedFlag, flag;
    } cases[] = {{"new replies", 2, false, true}, {"none", 0, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storeSeenNotices();
        defaults().setBool(c.storedFlag, "moreFeedback");
        defaults().synchronize();
        simulator.world().setFeedbackReplies(c.replies);
        simulator.clearRequests();
        relaunch();
        ASSERT_TRUE(awaitRequests(4));
        settle();
        EXPECT_EQ(defaults().boolForKey("moreFeedback"), c.flag);
        defaults().reload();
        EXPECT_EQ(defaults().boolForKey("moreFeedback"), c.flag) << "the flag is synchronized";
        EXPECT_EQ(markerShown(), c.flag);
    }
}

// Store replies as they may come: the last result is the one that counts, and a reply
// that is not the expected shape changes nothing.
TEST_F(LaunchChecksTest, TheStoreReplyIsReadFromItsLastResult) {
    const std::string running = Public::versionString();
    struct Case {
        const char* name;
        std::string body;
        bool keepsOldRecord, offersUpdate;
    } cases[] = {
        {"newer last", R"({"results": [{"version": ")" + running + R"("}, {"version": "9.9", "trackViewUrl": "u9"}]})",
         false, true},
        {"same last", R"({"results": [{"version": "9.9", "trackViewUrl": "u9"}, {"version": ")" + running + R"("}]})",
         false, false},
        {"results not a list", R"({"results": {"version": "9.9"}})", true, false},
        {"not JSON", "<html>busy</html>", true, false},
        {"a list instead of the reply", R"([{"version": "9.9"}])", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storeSeenNotices();
        const Value old = Value::dictionary({{"version", "8.0"}, {"url", "u8"}});
        defaults().setObject(old, "lastVersion");
        defaults().synchronize();
        sim::Fault reply;
        reply.kind = sim::Fault::Kind::Body;
        reply.body = c.body;
        simulator.setFault("/lookup", reply);
        simulator.clearRequests();
        relaunch();
        ASSERT_TRUE(awaitRequests(4));
        settle();

        const std::optional<Value> last = defaults().objectForKey("lastVersion");
        if (c.keepsOldRecord) {
            ASSERT_TRUE(last);
            EXPECT_EQ(*last, old);
        } else if (c.offersUpdate) {
            ASSERT_TRUE(last);
            EXPECT_EQ(*last, Value::dictionary({{"version", "9.9"}, {"url", "u9"}}));
        } else {
            EXPECT_FALSE(last);
        }
        EXPECT_EQ(alertCount(), c.offersUpdate ? 1u : 0u);
        if (c.offersUpdate) {
            EXPECT_EQ(delegate()->versionUrl(), "u9");
        }
    }
}

TEST_F(LaunchChecksTest, FailedChecksKeepTheStoredFlagsAndShowNothing) {
    storeSeenNotices();
    simulator.world().setFeedbackReplies(2);
    launchAndCheck();
    EXPECT_TRUE(defaults().boolForKey("moreFeedback"));
    EXPECT_TRUE(markerShown());

    // Every service failing the same way: what the last answers stored stays, and
    // neither a toast nor an alert is shown.
    using Kind = sim::Fault::Kind;
    auto failing = [](Kind kind) {
        sim::Fault fault;
        fault.kind = kind;
        fault.errcode = 10001;
        fault.sticky = true;
        return fault;
    };
    struct Case {
        const char* name;
        std::optional<sim::Fault> fault;  // nothing: the services' address refuses
    };
    const Case cases[] = {
        {"HTTP 500", failing(Kind::Status)},     {"no answer", failing(Kind::Timeout)},
        {"dropped", failing(Kind::Drop)},        {"refused", std::nullopt},
        {"empty", failing(Kind::Empty)},         {"truncated", failing(Kind::Truncated)},
        {"not JSON", failing(Kind::NotJson)},    {"envelope failure", failing(Kind::Envelope)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defaults().setBool(true, "moreNotice");
        defaults().setBool(true, "moreFeedback");
        defaults().setObject(Value::dictionary({{"version", "9.0"}, {"url", "u"}}), "lastVersion");
        defaults().synchronize();
        if (c.fault) simulator.setFault("*", *c.fault);
        else ASSERT_TRUE(simulator.setRefusing("busApi", true));
        simulator.clearRequests();
        relaunch();
        if (c.fault) {
            ASSERT_TRUE(awaitRequests(4));
        }
        // Past the client's timeout, on the virtual clock.
        kit::RunLoop::main().runFor(31);
        settle();
        EXPECT_TRUE(defaults().boolForKey("moreFeedback"));
        EXPECT_TRUE(defaults().boolForKey("moreNotice"));
        EXPECT_EQ(defaults().valueForKey("lastVersion")["version"].asString(), "9.0");
        EXPECT_EQ(alertCount(), 0u);
        EXPECT_EQ(driver->screenText().find("查询失败"), std::string::npos);
        simulator.clearFaults();
        simulator.setRefusing("busApi", false);
    }
}
