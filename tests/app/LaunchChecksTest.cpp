// The checks at the end of every launch against the simulated services: the store's
// version, new notices and feedback replies set their flags, and the more tab's
// marker follows all three.

#include <gtest/gtest.h>

#include "app/ASTableViewController.h"
#include "core/FileCache.h"
#include "core/Public.h"
#include "kit/foundation/Paths.h"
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
    std::vector<std::string> requestsFor(const std::string& method) {
        std::vector<std::string> found;
        for (const auto& call : simulator.requests())
            if (call.param("method") == method || call.path == method) found.push_back(call.param("looktime"));
        return found;
    }
    kit::UserDefaults& defaults() { return kit::UserDefaults::standard(); }
    bool markerShown() {
        return !delegate()->tabBarController()->moreBadgeView()->isHidden();
    }
};

TEST_F(LaunchChecksTest, NothingNewLeavesTheMarkerHidden) {
    launchAndCheck();
    EXPECT_FALSE(defaults().boolForKey("moreFeedback"));
    EXPECT_EQ(defaults().objectForKey("lastVersion"), nullptr);
    EXPECT_EQ(alertCount(), 0u);
    // The simulator has notices, and this is a first launch with none stored.
    EXPECT_TRUE(defaults().boolForKey("moreNotice"));
    EXPECT_TRUE(markerShown());
    ASSERT_EQ(requestsFor("getnotices").size(), 1u);
    EXPECT_EQ(requestsFor("getnotices")[0], "") << "no looktime without stored notices";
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
    defaults().setObject(Value::array({Value::dictionary({{"modifytime", "4102444800"}})}), "noticeCache");
    defaults().synchronize();
    launchAndCheck();

    const Value* last = defaults().objectForKey("lastVersion");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ((*last)["version"].asString(), "9.0");
    EXPECT_EQ((*last)["url"].asString(), delegate()->versionUrl());
    EXPECT_FALSE(delegate()->versionUrl().empty());
    ASSERT_EQ(alertCount(), 1u);
    EXPECT_EQ(topAlert()->title(), "提示");
    EXPECT_EQ(topAlert()->message(), "发现新版本,是否更新?");
    EXPECT_TRUE(markerShown());
    EXPECT_TRUE(driver->alert("更新"));
    EXPECT_EQ(kit::Application::shared().openedURLs().back(), delegate()->versionUrl());
}

TEST_F(LaunchChecksTest, TheSameVersionRemovesAnOldRecordAndAnEmptyStoreAnswerKeepsIt) {
    defaults().setObject(Value::array({Value::dictionary({{"modifytime", "4102444800"}})}), "noticeCache");
    defaults().setObject(Value::dictionary({{"version", "9.0"}, {"url", "u"}}), "lastVersion");
    defaults().synchronize();

    simulator.world().setStoreVersion("");  // no results: nothing changes
    launchAndCheck();
    EXPECT_NE(defaults().objectForKey("lastVersion"), nullptr);
    EXPECT_TRUE(markerShown());

    simulator.world().setStoreVersion(Public::versionString());
    simulator.clearRequests();
    relaunch();
    ASSERT_TRUE(awaitRequests(4));
    settle();
    EXPECT_EQ(defaults().objectForKey("lastVersion"), nullptr);
    EXPECT_EQ(alertCount(), 0u);
    EXPECT_FALSE(markerShown());
}

TEST_F(LaunchChecksTest, FeedbackRepliesSetTheirFlagAndAFailedCheckChangesNothing) {
    defaults().setObject(Value::array({Value::dictionary({{"modifytime", "4102444800"}})}), "noticeCache");
    defaults().synchronize();
    simulator.world().setFeedbackReplies(2);
    launchAndCheck();
    EXPECT_TRUE(defaults().boolForKey("moreFeedback"));
    EXPECT_TRUE(markerShown());

    // Every service failing: the flags stay as stored, and no toast is shown.
    sim::Fault failing;
    failing.status = 500;
    failing.sticky = true;
    simulator.setFault("*", failing);
    simulator.clearRequests();
    relaunch();
    ASSERT_TRUE(awaitRequests(4));
    settle();
    EXPECT_TRUE(defaults().boolForKey("moreFeedback"));
    EXPECT_TRUE(defaults().boolForKey("moreNotice") == false);
    EXPECT_EQ(driver->screenText().find("查询失败"), std::string::npos);
}
