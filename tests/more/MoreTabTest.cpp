// The more tab as a rider meets it: its entries by city, the dots of new notices and
// feedback replies, the version entry, sharing the application by mail or SMS, and the
// screens it opens, with the application launched against the in-process simulator.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ASApp.h"
#include "app/ASTableViewController.h"
#include "app/ScreenLinks.h"
#include "bus/BoardTesting.h"
#include "bus/WaitingViewController.h"
#include "core/PublicCity.h"
#include "core/PublicVersion.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Paths.h"
#include "kit/services/CallLog.h"
#include "kit/services/MailComposeViewController.h"
#include "kit/services/MessageComposeViewController.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/Application.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableViewCell.h"
#include "more/AboutViewController.h"
#include "more/FeedbackChatViewController.h"
#include "more/NoticeViewController.h"
#include "more/SettingViewController.h"
#include "more/SubwayViewController.h"
#include "report/AlarmListViewController.h"
#include "support/Shots.h"

using board_testing::BoardTest;
using kit::Value;
using kit::services::MailComposeViewController;
using kit::services::MessageComposeViewController;
using testing_support::toast;

namespace {

kit::Application& app() { return kit::Application::shared(); }
kit::UserDefaults& defaults() { return kit::UserDefaults::standard(); }

constexpr const char* kOtherCity = "860201";

}  // namespace

class MoreTabTest : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        // The launch checks' answers set the flags; the tests set their own.
        ASSERT_TRUE(awaitRequests(4));
        // Settling after the four launch requests lets their answers land before the reset below;
        // reset earlier, a late answer could turn moreNotice or moreFeedback back on.
        settle();
        defaults().setBool(false, "moreNotice");
        defaults().setBool(false, "moreFeedback");
        // With no stored lastVersion the version row shows no dot and its tap reports the running
        // version as newest, so each test starts from that state.
        defaults().removeObjectForKey("lastVersion");
    }

    std::shared_ptr<kit::NavigationController> moreStack() const {
        // The more tab is the fourth tab; the cast gives null if that slot holds something other
        // than a navigation controller, and at() throws when there are fewer than four tabs.
        return std::dynamic_pointer_cast<kit::NavigationController>(
            delegate()->tabBarController()->viewControllers().at(3));
    }
    std::shared_ptr<SettingViewController> moreTab() const {
        // The more screen is the stack's root, so front() still finds it while another screen is
        // pushed on top.
        return std::dynamic_pointer_cast<SettingViewController>(moreStack()->viewControllers().front());
    }
    // Shows the more tab with its rows built afresh from the settings.
    std::shared_ptr<SettingViewController> showMoreTab() {
        tap("更多");
        auto more = moreTab();
        // Rows are rebuilt here because the tab may have been built before the test changed a flag
        // or the stored version.
        more->tableView()->reloadData();
        driver->wait(0);
        return more;
    }
    void tap(const std::string& what) {
        auto result = driver->tap(what);
        // An ASSERT inside a void helper ends only the helper; the failure is recorded with the
        // driver's message and the calling test carries on.
        ASSERT_TRUE(result.ok) << what << ": " << result.message;
        driver->wait(0);
    }
    // The rows' texts, a section a vector.
    std::vector<std::vector<std::string>> rows() {
        auto more = moreTab();
        auto& table = *more->tableView();
        std::vector<std::vector<std::string>> texts;
        for (int section = 0; section < table.numberOfSections(); ++section) {
            texts.emplace_back();
            // The controller builds every row, including rows out of view, so this reports what
            // the table would build rather than what is on screen.
            for (int row = 0; row < table.numberOfRowsInSection(section); ++row)
                texts.back().push_back(more->cellForRowAtIndexPath(table, {section, row})->textLabel()->text());
        }
        return texts;
    }
    std::shared_ptr<kit::TableViewCell> cellWithText(const std::string& text) {
        auto more = moreTab();
        // Only visible cells are searched, and the first match wins; ADD_FAILURE records a miss
        // but lets the test go on with a null cell.
        for (const auto& cell : more->tableView()->visibleCells())
            if (cell->textLabel()->text() == text) return cell;
        ADD_FAILURE() << "no row " << text;
        return nullptr;
    }
    // The bar counts as shown only when its custom view sits at x 0; any other x counts as hidden.
    bool tabBarShown() const { return delegate()->tabBarController()->customTabBarView()->frame().origin.x == 0; }
    std::shared_ptr<kit::ViewController> top() const { return moreStack()->topViewController(); }
    std::shared_ptr<kit::ViewController> presented() const {
        std::shared_ptr<kit::ViewController> deepest = delegate()->tabBarController();
        while (auto next = deepest->presentedViewController()) deepest = next;
        // Following presentedViewController from the tab bar controller reaches the last screen in
        // the chain; null means nothing is presented, so tests can compare with nullptr.
        return deepest == delegate()->tabBarController() ? nullptr : deepest;
    }
    std::shared_ptr<kit::ActionSheet> sheet() const {
        const auto& alerts = app().visibleAlerts();
        // The newest visible alert is taken; the cast gives null when that alert is not an action
        // sheet.
        return alerts.empty() ? nullptr : std::dynamic_pointer_cast<kit::ActionSheet>(alerts.back());
    }
    std::vector<std::string> statisticsEvents() const {
        std::vector<std::string> events;
        for (const auto& entry : kit::services::CallLog::entries())
            if (entry.rfind("Statistics.event(", 0) == 0) events.push_back(entry);
        return events;
    }
};

TEST_F(MoreTabTest, EntriesDependOnTheCityAndFollowAChangeAtOnce) {
    // In the starting city the table has three sections of three rows; the version row's text is
    // built from Public::versionString, so it follows whatever version runs.
    showMoreTab();
    const std::string version = "软件版本:V" + Public::versionString();
    EXPECT_EQ(rows(), (std::vector<std::vector<std::string>>{{"公交报警平台", "公告牌", "建议反馈"},
                                                            {"候车提醒设置", "好友分享", "地铁线路图"},
                                                            {"给我们评个分吧", "关于我们", version}}));
    EXPECT_EQ(moreTab()->title(), "更多");

    // The home screen stores the city, then says so.
    Public::setCityName("天津", kOtherCity);
    // Storing the city alone is not what the tab reacts to; it is this notification that makes it
    // rebuild.
    kit::NotificationCenter::defaultCenter().post(kReloadDataNotification);
    driver->wait(0);
    // After the change the alarm and subway entries are gone, leaving sections of 2, 2 and 3 rows.
    EXPECT_EQ(moreTab()->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(rows(), (std::vector<std::vector<std::string>>{{"公告牌", "建议反馈"},
                                                            {"候车提醒设置", "好友分享"},
                                                            {"给我们评个分吧", "关于我们", version}}));
    // What the rider sees changed too, not only what the table would build.
    EXPECT_EQ(driver->screenText().find("地铁线路图"), std::string::npos);
    EXPECT_EQ(cellWithText("公告牌")->detailTextLabel()->text(), "包含有奖活动、失物招领、线路变更等");
}

TEST_F(MoreTabTest, OpeningADottedEntryClearsItsFlagBeforeTheScreenComes) {
    // Only the notice flag is set, so the notice dot sits on its row and the feedback dot has no
    // superview.
    defaults().setBool(true, "moreNotice");
    auto more = showMoreTab();
    EXPECT_EQ(more->noticeView()->superview(), cellWithText("公告牌"));
    EXPECT_EQ(more->feedbackView()->superview(), nullptr);

    // At the marker's re-evaluation the dot is gone, NO is on disk and the board is not open yet.
    bool checked = false;
    // A fresh shared_ptr serves only as the observer's token and is kept for the whole test.
    auto observer = std::make_shared<int>();
    kit::NotificationCenter::defaultCenter().addObserver(observer, "setMoreBadge", [&](const kit::Notification& n) {
        checked = true;
        EXPECT_EQ(more->noticeView()->superview(), nullptr);
        // Reading the file proves the flag was written out, not only changed in memory.
        auto onDisk = kit::paths::readFile(kit::UserDefaults::filePath());
        ASSERT_TRUE(onDisk);
        EXPECT_FALSE(Value::parseJSON(*onDisk)->operator[]("moreNotice").asBool());
        EXPECT_EQ(top(), more);
        // any_cast to a pointer yields null on a type mismatch instead of throwing, so a wrong
        // payload fails the expectation rather than aborting.
        const auto* hidden = std::any_cast<Value>(&n.object);
        EXPECT_TRUE(hidden && hidden->asBool()) << "nothing new: the marker hides";
    });
    tap("公告牌");
    // Without this flag an observer that never ran would let every check inside it pass unseen.
    EXPECT_TRUE(checked);
    EXPECT_TRUE(std::dynamic_pointer_cast<NoticeViewController>(top()));
    EXPECT_TRUE(top()->hidesBottomBarWhenPushed());

    // After returning, the dot stays gone and the screen text holds no tab badge.
    moreStack()->popViewController(false);
    driver->wait(0);
    EXPECT_EQ(more->noticeView()->superview(), nullptr);
    EXPECT_EQ(driver->screenText().find("tab_badge"), std::string::npos);
}

TEST_F(MoreTabTest, ChecksThatAnswerAfterTheTabWasShownDotTheirEntries) {
    auto more = showMoreTab();
    ASSERT_EQ(more->noticeView()->superview(), nullptr);
    ASSERT_EQ(more->feedbackView()->superview(), nullptr);

    // The checks of a launch answer late: new notices (none stored yet) and a reply.
    defaults().removeObjectForKey("noticeCache");
    // One reply in the simulated world gives the feedback check something new to report.
    simulator.world().setFeedbackReplies(1);
    // Counting from here makes awaitRequests wait for exactly the two checks started below.
    const size_t before = simulator.requests().size();
    delegate()->checkNotice();
    delegate()->checkFeedback();
    ASSERT_TRUE(awaitRequests(before + 2));
    settle();
    driver->wait(0);
    // Both flags must be set before looking at the dots, or a dot failure below would hide the
    // real cause.
    ASSERT_TRUE(defaults().boolForKey("moreNotice"));
    ASSERT_TRUE(defaults().boolForKey("moreFeedback"));

    // The rows follow the marker without the tab being shown again.
    EXPECT_EQ(more->noticeView()->superview(), cellWithText("公告牌"));
    EXPECT_EQ(more->feedbackView()->superview(), cellWithText("建议反馈"));

    // Each dot stands after its entry's text, clear of the last character.
    driver->wait(0);
    for (const auto& dot : {more->noticeView(), more->feedbackView()}) {
        auto cell = std::dynamic_pointer_cast<kit::TableViewCell>(dot->superview());
        ASSERT_TRUE(cell);
        SCOPED_TRACE(cell->textLabel()->text());
        const auto& label = cell->textLabel();
        // The one-line text rectangle is converted into the cell's coordinates, the same space as
        // the dot's frame since the dot's superview is the cell; the dot must start at or after
        // the text's end and less than 10 points past it.
        const kit::Rect text = label->convertRectTo(label->textRectForBounds(label->bounds(), 1), cell.get());
        EXPECT_GE(dot->frame().x(), text.maxX());
        EXPECT_LT(dot->frame().x(), text.maxX() + 10) << "next to it";
    }
    testing_support::keepShot(*driver, "more-dots");
}

TEST_F(MoreTabTest, FeedbackOpensOverTheTabInTheBarsColourAndClearsItsFlag) {
    defaults().setBool(true, "moreFeedback");
    auto more = showMoreTab();
    EXPECT_EQ(more->feedbackView()->superview(), cellWithText("建议反馈"));
    // The tap clears the flag and removes the dot before the test looks, with no wait in between.
    tap("建议反馈");
    EXPECT_FALSE(defaults().boolForKey("moreFeedback"));
    EXPECT_EQ(more->feedbackView()->superview(), nullptr);
    auto nav = std::dynamic_pointer_cast<kit::NavigationController>(presented());
    ASSERT_TRUE(nav);
    EXPECT_TRUE(std::dynamic_pointer_cast<FeedbackChatViewController>(nav->topViewController()));
    // The chat sits in its own navigation controller presented over the tab bar, so the more
    // stack's top is unchanged.
    EXPECT_EQ(top(), more) << "presented, not pushed";
}

// Only a dictionary whose version differs from the running one dots the row; a non-dictionary
// reads like nothing stored, and a newer version with an unusable or missing address shows neither
// alert nor opened URL.
TEST_F(MoreTabTest, TheVersionEntryShowsTheStoresNewerVersionAndOpensOnlyAWebOrStoreAddress) {
    struct Case {
        const char* name;
        Value lastVersion;
        bool dot;
        const char* alert;    // the message shown, or ""
        const char* opened;   // the URL opened, or ""
    };
    const Case cases[] = {
        {"nothing stored", Value(), false, "当前版本已经是最新版本。", ""},
        {"the running version", Value::dictionary({{"version", Public::versionString()}, {"url", "https://s.example/a"}}),
         false, "当前版本已经是最新版本。", ""},
        {"a newer one", Value::dictionary({{"version", "99.0"}, {"url", "itms-apps://store.example.com/app/id9"}}), true,
         "", "itms-apps://store.example.com/app/id9"},
        {"a newer one on the web", Value::dictionary({{"version", "99.0"}, {"url", "http://s.example/a"}}), true, "",
         "http://s.example/a"},
        {"a call smuggled in", Value::dictionary({{"version", "99.0"}, {"url", "tel://110"}}), true, "", ""},
        {"no address", Value::dictionary({{"version", "99.0"}}), true, "", ""},
        {"not a dictionary", Value("99.0"), false, "当前版本已经是最新版本。", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null Value stands for nothing stored, so the key is removed rather than set.
        if (c.lastVersion.isNull()) defaults().removeObjectForKey("lastVersion");
        else defaults().setObject(c.lastVersion, "lastVersion");
        // The opened list grows across cases, so each case compares against its own starting size.
        const size_t openedBefore = app().openedURLs().size();
        showMoreTab();
        auto cell = cellWithText("软件版本:V" + Public::versionString());
        ASSERT_TRUE(cell);
        // In every case the accessory type stays None; the dot, when present, is the accessory
        // view.
        EXPECT_EQ(cell->accessoryType(), kit::TableViewCellAccessoryType::None);
        EXPECT_EQ(cell->accessoryView() != nullptr, c.dot);
        tap("软件版本:V" + Public::versionString());
        // An empty string marks a case with no alert; testing the first character distinguishes
        // it.
        if (*c.alert) {
            ASSERT_NE(topAlert(), nullptr);
            EXPECT_EQ(topAlert()->title(), "");
            EXPECT_EQ(topAlert()->message(), c.alert);
            // Tapping the button dismisses the alert so the next case starts with none showing.
            EXPECT_TRUE(driver->alert("确定"));
        } else {
            EXPECT_EQ(alertCount(), 0u);
        }
        if (*c.opened) {
            ASSERT_EQ(app().openedURLs().size(), openedBefore + 1);
            EXPECT_EQ(app().openedURLs().back(), c.opened);
        } else {
            EXPECT_EQ(app().openedURLs().size(), openedBefore);
        }
    }
}

TEST_F(MoreTabTest, TheLaunchsUpdateAlertOpensOnlyAWebOrStoreAddress) {
    const std::pair<const char*, bool> cases[] = {
        {"itms-apps://store.example.com/app/id9", true},
        {"https://store.example.com/app/id9", true},
        {"sms://10086", false},
        {"", false},
    };
    for (const auto& [url, opens] : cases) {
        SCOPED_TRACE(url);
        const size_t before = app().openedURLs().size();
        // The alert below is built by hand with the delegate and kAlertTagUpdate, so which address
        // the update button opens depends on this stored URL: a store or https address opens once,
        // an SMS address or an empty one opens nothing.
        delegate()->setVersionUrl(url);
        auto alert = kit::make<kit::AlertView>("提示", "发现新版本,是否更新?", delegate(), "取消",
                                               std::vector<std::string>{"更新"});
        alert->setTag(kAlertTagUpdate);
        alert->show();
        EXPECT_TRUE(driver->alert("更新"));
        EXPECT_EQ(app().openedURLs().size(), before + (opens ? 1 : 0));
    }
}

TEST_F(MoreTabTest, TheInvitationCarriesBothLinksIPhoneFirst) {
    auto app = ASApp::shareApp();
    // The comparison is exact, spaces and line breaks included, with the iPhone link before the
    // Android one, both taken from ASApp.
    EXPECT_EQ(SettingViewController::invitationText(),
              "【朗途公交】\n"
              " 查公交车还有多远，还有几分钟到站！误差不超过1分钟，太碉堡了，你也试试吧！ \n"
              " @深圳塔维科技 \n"
              " iPhone " + app->downloadURL() + " \n"
              " Android " + app->androidDownloadURL() + " ");
}

TEST_F(MoreTabTest, SharingTheApplicationOpensTheComposerAfterTheSheetHasGone) {
    struct Case {
        const char* button;
        bool available;
        const char* toast;
    };
    const Case cases[] = {
        {"邮件", true, ""},
        {"短信", true, ""},
        {"邮件", false, "请设置邮件帐户来发送电子邮件"},
        {"短信", false, "本设备没有短信功能"},
    };
    // The tab is shown once; each case opens the sheet again from the same row.
    showMoreTab();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.available ? " available" : " missing"));
        testing_support::clearToast();
        // Both services are set per case, so availability is the same whichever button is picked.
        MailComposeViewController::setCanSendMail(c.available);
        MessageComposeViewController::setCanSendText(c.available);
        tap("好友分享");
        ASSERT_TRUE(sheet());
        EXPECT_EQ(sheet()->title(), "好友分享");
        EXPECT_EQ(sheet()->buttonTitleAtIndex(0), "邮件");
        EXPECT_EQ(sheet()->buttonTitleAtIndex(1), "短信");
        EXPECT_EQ(sheet()->buttonTitleAtIndex(sheet()->cancelButtonIndex()), "取消");
        EXPECT_TRUE(driver->alert(c.button));
        driver->wait(0.05);
        // At 0.05 s nothing is presented and no toast shows; by 0.11 s the composer or the toast
        // is there, so either comes between those two times after the button.
        EXPECT_EQ(presented(), nullptr) << "not before the sheet has gone";
        EXPECT_EQ(toast(), "");
        driver->wait(0.06);
        EXPECT_EQ(toast(), c.toast);
        if (!c.available) {
            EXPECT_EQ(presented(), nullptr);
            continue;
        }
        if (std::string(c.button) == "邮件") {
            auto mail = std::dynamic_pointer_cast<MailComposeViewController>(presented());
            ASSERT_TRUE(mail);
            EXPECT_EQ(mail->subject(), "【朗途公交】查公交车还有多远");
            EXPECT_EQ(mail->messageBody(), SettingViewController::invitationText());
            EXPECT_FALSE(mail->isHTML());
            // Mail is dismissed with Saved and SMS with Failed, covering two different results
            // that both end with the composer gone.
            EXPECT_TRUE(MailComposeViewController::deliverResult(kit::services::MailComposeResult::Saved));
        } else {
            auto message = std::dynamic_pointer_cast<MessageComposeViewController>(presented());
            ASSERT_TRUE(message);
            EXPECT_EQ(message->body(), SettingViewController::invitationText());
            EXPECT_TRUE(MessageComposeViewController::deliverResult(kit::services::MessageComposeResult::Failed));
        }
        driver->wait(1);
        EXPECT_EQ(presented(), nullptr) << "whatever the result, the composer goes";
    }
    // Four events for four cases, unavailable services included; the cancel below adds none, so
    // the event comes from picking a button, not from opening the sheet.
    EXPECT_EQ(statisticsEvents(), std::vector<std::string>(4, "Statistics.event(friendShare)"));

    // Cancelling the sheet does nothing at all.
    tap("好友分享");
    EXPECT_TRUE(driver->alert("取消"));
    driver->wait(1);
    EXPECT_EQ(presented(), nullptr);
    EXPECT_EQ(statisticsEvents().size(), 4u);
}

TEST_F(MoreTabTest, EntriesOpenTheirScreensAndTheTabBarComesBackOnReturn) {
    struct Case {
        const char* entry;
        bool hidesBar;
        std::function<bool(const std::shared_ptr<kit::ViewController>&)> isExpected;
    };
    const Case cases[] = {
        {"公交报警平台", true, [](auto& s) { return bool(std::dynamic_pointer_cast<AlarmListViewController>(s)); }},
        {"候车提醒设置", false, [](auto& s) { return bool(std::dynamic_pointer_cast<WaitingViewController>(s)); }},
        {"地铁线路图", true, [](auto& s) { return bool(std::dynamic_pointer_cast<SubwayViewController>(s)); }},
        {"关于我们", true, [](auto& s) { return bool(std::dynamic_pointer_cast<AboutViewController>(s)); }},
    };
    auto more = showMoreTab();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        tap(c.entry);
        // Waiting a second lets the push finish before the top screen is checked.
        driver->wait(1);
        EXPECT_TRUE(c.isExpected(top()));
        EXPECT_EQ(top()->hidesBottomBarWhenPushed(), c.hidesBar);
        // The pop is animated, so the wait after it is what lets the bar return before tabBarShown
        // is read.
        moreStack()->popViewController(true);
        driver->wait(1);
        EXPECT_EQ(top(), more);
        EXPECT_TRUE(tabBarShown());
    }
    // The store's review page.
    tap("给我们评个分吧");
    // The rating row opens the application's comment URL rather than pushing a screen.
    EXPECT_EQ(app().openedURLs().back(), ASApp::shareApp()->commentURL());
    // Without a report platform in the application its entry does nothing.
    ScreenLinks::reportPlatform() = nullptr;
    tap("公交报警平台");
    EXPECT_EQ(top(), more);
}

TEST_F(MoreTabTest, AReminderSwitchedOnFromTheMoreTabIsRaisedOnTheBoard) {
    showMoreTab();
    tap("候车提醒设置");
    // The lead first: the table is built again after the pick, and the switch stays.
    tap("定时提醒");
    // Picking the lead rebuilds the table; the pick is stored as timesIndex 1, checked below.
    ASSERT_TRUE(driver->pick("提前2分钟").ok);
    driver->wait(1);
    // Each switch shows the name it is tapped by.
    const std::string screen = driver->screenText();
    // The frames in the screen text fix each switch's place, and both read off after the pick.
    EXPECT_NE(screen.find("Switch (259, 80.5, 51, 31) @timeSwitch [off]"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Switch (259, 124.5, 51, 31) @distanceSwitch [off]"), std::string::npos) << screen;
    // Tapping by the @ name turns timeSwitch on in the defaults.
    tap("@timeSwitch");
    EXPECT_TRUE(defaults().boolForKey("timeSwitch"));
    EXPECT_EQ(defaults().integerForKey("timesIndex"), 1);
    moreStack()->popViewController(false);
    // Switching to the lines tab takes the test to the board where the reminder is raised.
    tap("线路");

    // A bus three stations away, due in 100 seconds, within the two minutes.
    auto sub = board_testing::madeLine(12, 6);
    auto board = open(sub);
    sub->setCars({board_testing::madeCar(*sub, 7, 3, 1, 100)});
    // The car is three stations away and due in 100 seconds, which is under the 120-second lead,
    // so reloadRemind raises the alert; 100 s reads as 1 minute 40 seconds in its message.
    board->reloadRemind();
    driver->wait(0.5);
    ASSERT_NE(topAlert(), nullptr);
    EXPECT_EQ(topAlert()->title(), "到站提醒");
    EXPECT_EQ(topAlert()->message(), "12路离本站还有3站,约1分40秒");
}
