// The feedback conversation as a rider uses it, against the simulator's feedback desk:
// what shows on opening, sending, the bubbles, the keyboard, failures.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ASTableViewController.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/DateFormatter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/services/FeedbackClient.h"
#include "kit/ui/Font.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/PullToRefreshHeader.h"
#include "kit/ui/TabBarController.h"
#include "more/FeedbackBubbleCell.h"
#include "more/FeedbackChatViewController.h"
#include "sim/FeedbackOperations.h"
#include "support/AppTesting.h"
#include "support/Shots.h"
#include "util/StringHelpers.h"

namespace {

using kit::services::FeedbackClient;

// Fixture for the feedback chat. It launches and settles before each test. The request log is not
// cleared here, so tests compare requestsTo counts with a value taken earlier or with totals
// counted since launch.
class FeedbackChat : public testing_support::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        launch();
        settle();
    }

    // The desk's reply to this device, or the rider's own message.
    void desk(const std::string& reply) { simulator.feedbackDesk().addReply(FeedbackClient::deviceId(), reply, 0); }
    // The rider's message and the desk's reply are both stamped at time 0, the value the bubble
    // test expects to show as "1970-01-01 08:00:00".
    void rider(const std::string& text) { simulator.feedbackDesk().addMessage(FeedbackClient::deviceId(), text, 0); }

    // Counts the logged requests whose path matches exactly, over every request since the last
    // clearRequests.
    size_t requestsTo(const std::string& path) const {
        size_t n = 0;
        for (const auto& call : simulator.requests()) n += call.path == path;
        return n;
    }

    // Opened as the more tab opens it: presented in a stack of its own. Nothing is
    // answered yet when this returns unless `answered`.
    std::shared_ptr<FeedbackChatViewController> open(bool answered = true) {
        // Opens the chat through the driver's "feedback" command, which must answer "ok". The tab
        // bar's presented controller must be a navigation controller whose top is the chat;
        // without one this returns null. With `answered`, it waits a second and settles so the
        // opening fetch has landed.
        EXPECT_EQ(driver->runCommand("feedback"), "ok");
        auto stack = std::dynamic_pointer_cast<kit::NavigationController>(
            delegate()->tabBarController()->presentedViewController());
        EXPECT_TRUE(stack);
        if (!stack) return nullptr;
        auto chat = std::dynamic_pointer_cast<FeedbackChatViewController>(stack->topViewController());
        if (answered) {
            driver->wait(1);
            settle();
        }
        return chat;
    }
    // Goes back, then waits a second so the dismissal is finished before the next open.
    void close(const std::shared_ptr<FeedbackChatViewController>& chat) {
        chat->back();
        driver->wait(1);
    }
    // Counts rows in section 0 only; the conversation is a single section.
    static int rows(const std::shared_ptr<FeedbackChatViewController>& chat) {
        return chat->tableView()->numberOfRowsInSection(0);
    }
    static double offset(const std::shared_ptr<FeedbackChatViewController>& chat) {
        return chat->tableView()->contentOffset().y;
    }
};

TEST_F(FeedbackChat, OpensOnWhatTheClientHoldsThenFetchesWithoutJumpingToTheEnd) {
    for (int i = 0; i < 12; ++i) desk("第" + std::to_string(i + 1) + "条回复");
    auto chat = open();
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->title(), "用户反馈");
    EXPECT_EQ(rows(chat), 12);
    driver->wait(1);  // the pull header's loading state has gone
    EXPECT_EQ(offset(chat), 0) << "a fetch started by opening does not scroll";
    EXPECT_EQ(requestsTo("/feedback/conversation"), 1u);
    close(chat);

    // A reply is added while the chat is closed. open(false) must first show the 12 rows the
    // client already holds, then 13 once the fetch made by this second appearance has been
    // answered.
    desk("第13条回复");
    chat = open(false);
    EXPECT_EQ(rows(chat), 12) << "what the client already holds shows at once";
    driver->wait(1);
    settle();
    EXPECT_EQ(rows(chat), 13);
    driver->wait(1);
    EXPECT_EQ(offset(chat), 0);
    EXPECT_EQ(requestsTo("/feedback/conversation"), 2u) << "each appearance fetches";
}

TEST_F(FeedbackChat, SendingPostsTheCityAndTheTextThenFetchesAndScrollsOnlyPastOneRow) {
    struct Case {
        int earlier;   // messages already in the conversation
        bool scrolls;  // to the last message after the post
    };
    // With no earlier messages the single new row fits without scrolling. With 15 the list must
    // scroll so that the new last row is fully in view.
    for (const Case& c : {Case{0, false}, Case{15, true}}) {
        SCOPED_TRACE(c.earlier);
        // The desk is reset each case so the row counts don't carry over from the previous case.
        simulator.feedbackDesk().reset();
        for (int i = 0; i < c.earlier; ++i) desk("回复" + std::to_string(i));
        auto chat = open();
        ASSERT_TRUE(chat);
        const size_t fetches = requestsTo("/feedback/conversation");
        ASSERT_TRUE(chat->textField()->becomeFirstResponder());
        ASSERT_TRUE(driver->type("你好"));
        ASSERT_TRUE(driver->tap("发送").ok);
        // Right after the tap, before any answer, the HUD is showing and the keyboard is already
        // put away.
        EXPECT_TRUE(chat->hud()->isShowing());
        EXPECT_FALSE(chat->textField()->isFirstResponder());
        settle();
        driver->wait(1);
        settle();

        const auto posts = simulator.requests();
        ASSERT_EQ(requestsTo("/feedback/post"), 1u);
        for (const auto& call : posts) {
            if (call.path != "/feedback/post") continue;
            // The posted content is the typed text with the city prefix "[深圳]" in front of it.
            EXPECT_EQ(call.param("content"), "[深圳]你好");
        }
        EXPECT_FALSE(chat->hud()->isShowing());
        EXPECT_EQ(chat->textField()->text(), "");
        EXPECT_EQ(requestsTo("/feedback/conversation"), fetches + 1) << "a post is followed by a fetch";
        ASSERT_EQ(rows(chat), c.earlier + 1);
        const kit::Rect last = chat->tableView()->rectForRowAtIndexPath(kit::IndexPath::forRow(c.earlier, 0));
        if (c.scrolls) {
            EXPECT_GT(offset(chat), 0);
            // Together, these two bounds mean the last row lies wholly inside the visible part of
            // the table.
            EXPECT_LE(offset(chat), last.y());
            EXPECT_GE(offset(chat) + chat->tableView()->bounds().height(), last.maxY());
        } else {
            EXPECT_EQ(offset(chat), 0);
        }
        close(chat);
        // The log is cleared so that the next case's exactly-one-post check sees only its own
        // post.
        simulator.clearRequests();
    }
}

// Tapping send with an empty field posts nothing. Typing a line ending in "\n" puts the keyboard
// away but keeps the text, without the newline, and does not post it either.
TEST_F(FeedbackChat, AnEmptyFieldSendsNothingAndTheReturnKeyDoesNotSend) {
    auto chat = open();
    ASSERT_TRUE(driver->tap("发送").ok);
    chat->textField()->becomeFirstResponder();
    ASSERT_TRUE(driver->type("几点发车\n"));
    EXPECT_FALSE(chat->textField()->isFirstResponder());
    EXPECT_EQ(chat->textField()->text(), "几点发车");
    settle();
    EXPECT_EQ(requestsTo("/feedback/post"), 0u);
    EXPECT_FALSE(chat->hud()->isShowing());
}

TEST_F(FeedbackChat, AFailedPostShowsTheErrorAndKeepsTheText) {
    auto chat = open();
    sim::Fault fault;
    fault.kind = sim::Fault::Kind::Status;
    fault.status = 503;
    // A 503 status on the post endpoint. The toast must contain "Code=503", the text stays for
    // another try, and no conversation fetch follows.
    simulator.setFault("/feedback/post", fault);
    chat->textField()->becomeFirstResponder();
    ASSERT_TRUE(driver->type("车太挤了"));
    const size_t fetches = requestsTo("/feedback/conversation");
    ASSERT_TRUE(driver->tap("发送").ok);
    settle();
    // Runs the main run loop for zero time, so that work already queued on it is done before the
    // field, HUD and toast are checked.
    kit::RunLoop::main().runFor(0);
    EXPECT_EQ(chat->textField()->text(), "车太挤了");
    EXPECT_FALSE(chat->hud()->isShowing());
    const std::string shown = testing_support::toast();
    EXPECT_NE(shown.find("Code=503"), std::string::npos) << shown;
    EXPECT_EQ(requestsTo("/feedback/conversation"), fetches) << "no fetch after a failed post";
}

TEST_F(FeedbackChat, AFailedFetchLeavesTheListAndTheLoadingStateEndsASecondLater) {
    desk("一");
    desk("二");
    auto chat = open();
    ASSERT_EQ(rows(chat), 2);
    close(chat);
    desk("三");
    sim::Fault fault;
    fault.kind = sim::Fault::Kind::NotJson;
    // A non-JSON answer to the fetch leaves the two rows already shown, although the desk now
    // holds three, and shows no toast.
    simulator.setFault("/feedback/conversation", fault);
    chat = open(false);
    driver->wait(0.5);  // on screen: the fetch has gone out
    EXPECT_TRUE(chat->isReloading());
    settle();  // answered, the clock standing still
    // 0.9 seconds and then 0.2 more bracket the one-second delay: the chat is still reloading at
    // 0.9 and has stopped by 1.1.
    kit::RunLoop::main().runFor(0.9);
    EXPECT_EQ(rows(chat), 2);
    EXPECT_TRUE(chat->isReloading());
    kit::RunLoop::main().runFor(0.2);
    EXPECT_FALSE(chat->isReloading());
    EXPECT_EQ(testing_support::toast(), "") << "a failed fetch says nothing";
}

TEST_F(FeedbackChat, APullFetchesAgainOnlyWhenNoneIsUnderWay) {
    auto chat = open();
    driver->wait(1);
    const size_t fetches = requestsTo("/feedback/conversation");
    auto table = chat->tableView();
    // The three drags end with no run-loop turn between them. A 30-point pull starts no fetch; a
    // fetch is still under way when the 80-point drag ends.
    for (double pulled : {30.0, 70.0, 80.0}) {
        table->setContentOffset({0, -pulled});
        chat->scrollViewDidEndDragging(*table, false);
    }
    settle();
    EXPECT_EQ(requestsTo("/feedback/conversation"), fetches + 1) << "70 starts one; 80 comes while it runs";
}

TEST_F(FeedbackChat, TheHeaderLoadsOnEachAppearanceAndOnAPullAndRestsASecondAfterTheFetch) {
    simulator.feedbackDesk().addReply(FeedbackClient::deviceId(), "欢迎使用朗途公交,有问题请留言。",
                                      kit::Clock::currentTime());
    auto chat = open(false);
    ASSERT_TRUE(chat);
    auto header = chat->refreshHeaderView();
    ASSERT_TRUE(header);
    // The header is a subview of the table placed just above its content: its bottom edge is at y
    // = 0.
    EXPECT_EQ(header->superview(), chat->tableView());
    EXPECT_EQ(header->frame().maxY(), 0) << "above the conversation";
    driver->wait(0.5);
    EXPECT_EQ(header->state(), kit::PullToRefreshHeader::State::Loading) << "each appearance starts the header";
    // While loading, the table is inset by 60 at the top and scrolled to -60, so the header shows.
    // Both return to 0 when the header rests.
    EXPECT_EQ(chat->tableView()->contentInset().top, 60);
    EXPECT_EQ(offset(chat), -60);
    EXPECT_EQ(header->statusLabel()->text(), "加载中...");
    settle();
    kit::RunLoop::main().runFor(0.9);
    EXPECT_EQ(header->state(), kit::PullToRefreshHeader::State::Loading) << "a second after the fetch, not before";
    driver->wait(0.5);
    EXPECT_EQ(header->state(), kit::PullToRefreshHeader::State::Normal);
    EXPECT_EQ(chat->tableView()->contentInset().top, 0);
    EXPECT_EQ(offset(chat), 0);
    // The last-updated label uses the minute-precision format; the bubble times use seconds.
    EXPECT_EQ(header->lastUpdatedLabel()->text(),
              "最后更新: " + kit::DateFormatter::format(kit::Clock::currentTime(), "yyyy-MM-dd HH:mm"));

    // A pull past the threshold loads again, as on the notice board.
    const size_t fetches = requestsTo("/feedback/conversation");
    const auto pulled = driver->runCommand("pull 80");
    // The command must return a reply, and that reply must not begin with "error".
    ASSERT_TRUE(pulled && pulled->rfind("error", 0) != 0) << (pulled ? *pulled : "");
    EXPECT_EQ(header->state(), kit::PullToRefreshHeader::State::Loading);
    settle();
    EXPECT_EQ(requestsTo("/feedback/conversation"), fetches + 1);
    driver->wait(1.5);
    EXPECT_EQ(header->state(), kit::PullToRefreshHeader::State::Normal);

    // A message of the rider's and the desk's reply, each under its time in the phone's
    // zone, as every other screen shows times.
    const double now = kit::Clock::currentTime();
    // The message is stamped now and the reply a minute later. With the welcome reply they make
    // three rows, and row 2 is the desk's reply.
    simulator.feedbackDesk().addMessage(FeedbackClient::deviceId(), "[深圳]请问M101晚上几点收车?", now);
    simulator.feedbackDesk().addReply(FeedbackClient::deviceId(), "您好,M101末班车22:30从起点站发出。", now + 60);
    ASSERT_TRUE(driver->runCommand("pull 80"));
    settle();
    driver->wait(1.5);
    ASSERT_EQ(rows(chat), 3);
    auto reply = std::dynamic_pointer_cast<FeedbackBubbleCell>(
        chat->tableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(2, 0)));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->timeLabel()->text(), kit::DateFormatter::format(now + 60, "yyyy-MM-dd HH:mm:ss"));
    testing_support::keepShot(*driver, "feedback");
}

TEST_F(FeedbackChat, BubblesGrowWithOneLineAndWrapLongerTextsAt240Points) {
    const std::string shortText = "[深圳]你好";
    const std::string longText = "请问晚上十点以后还有没有开往机场方向的公交车,我需要赶最后一班飞机,谢谢你们的帮助";
    desk(shortText);
    rider(longText);
    auto chat = open();
    ASSERT_EQ(rows(chat), 2);
    // The bubble font is the small system size plus 2; the row height below is computed with a
    // 14-point system font instead.
    const double f = kit::Font::smallSystemFontSize() + 2;
    const kit::Font font = kit::Font::systemFont(f);
    struct Case {
        int row;
        const std::string& text;
        const char* name;
        const char* bubble;
        kit::Size size;
    };
    const double w = widthWithFont(shortText, font, f);
    // These asserts make sure the two cases really fall on either side of the 240-point limit;
    // otherwise the wrap case would not be tested.
    ASSERT_LE(w, 240);
    ASSERT_GT(widthWithFont(longText, font, f), 240);
    // A single-line bubble is the text width plus 20 by the font size plus 10; a wrapped one is
    // 260 wide by the text height at 240 plus 10. For instance, a width of 100 with f = 12 gives a
    // 120 by 22 bubble.
    const Case cases[] = {
        {0, shortText, "小帮手", "feedback_reply.png", {w + 20, f + 10}},
        {1, longText, "我", "feedback_talk.png", {260, heightWithFont(longText, font, 240) + 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        auto cell = std::dynamic_pointer_cast<FeedbackBubbleCell>(
            chat->tableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(c.row, 0)));
        ASSERT_TRUE(cell);
        cell->layoutSubviews();
        EXPECT_EQ(cell->nameLabel()->text(), c.name);
        EXPECT_EQ(cell->contentLabel()->text(), c.text);
        EXPECT_EQ(cell->timeLabel()->text(), "1970-01-01 08:00:00");
        ASSERT_TRUE(cell->talkImageView()->image());
        EXPECT_EQ(cell->talkImageView()->image()->name(), c.bubble);
        // The bubble image must keep cap sizes of 22 and 12 for its stretching.
        EXPECT_EQ(cell->talkImageView()->image()->leftCapWidth(), 22);
        EXPECT_EQ(cell->talkImageView()->image()->topCapHeight(), 12);
        const kit::Rect bubble = cell->talkImageView()->frame();
        EXPECT_DOUBLE_EQ(bubble.width(), c.size.width);
        EXPECT_DOUBLE_EQ(bubble.height(), c.size.height);
        // The text label sits inside the bubble, 20 narrower and 7 shorter. The time label is 5
        // below the bubble and always 240 wide.
        EXPECT_DOUBLE_EQ(cell->contentLabel()->frame().width(), c.size.width - 20);
        EXPECT_DOUBLE_EQ(cell->contentLabel()->frame().height(), c.size.height - 7);
        EXPECT_DOUBLE_EQ(cell->timeLabel()->frame().y(), bubble.maxY() + 5);
        EXPECT_DOUBLE_EQ(cell->timeLabel()->frame().width(), 240);
        EXPECT_DOUBLE_EQ(chat->tableView()->rectForRowAtIndexPath(kit::IndexPath::forRow(c.row, 0)).height(),
                         heightWithFont(c.text, kit::Font::systemFont(14), 240) + 40);
    }
}

TEST_F(FeedbackChat, TheSendBarRidesOnTheKeyboardAndATapOnTheConversationPutsItAway) {
    auto chat = open();
    const double viewHeight = chat->view()->bounds().height();
    const double bar = chat->toolBar()->frame().height();
    // Without the keyboard, the tool bar sits at the very bottom of the view.
    EXPECT_DOUBLE_EQ(chat->toolBar()->frame().y(), viewHeight - bar);
    ASSERT_TRUE(chat->textField()->becomeFirstResponder());
    driver->wait(1);
    ASSERT_TRUE(kit::Keyboard::shared().isVisible());
    // With the keyboard up, the bar rises by Keyboard::height and the table shrinks by the same
    // amount. The table also carries exactly one gesture recognizer, which is gone once the
    // keyboard is away.
    EXPECT_DOUBLE_EQ(chat->toolBar()->frame().y(), viewHeight - kit::Keyboard::height - bar);
    EXPECT_DOUBLE_EQ(chat->tableView()->frame().height(), viewHeight - 44 - kit::Keyboard::height);
    EXPECT_EQ(chat->tableView()->gestureRecognizers().size(), 1u);

    // The table's centre is converted to window coordinates (a null target view), because the
    // driver's touches are given in those.
    const kit::Point middle =
        chat->tableView()->convertPointTo(chat->tableView()->bounds().center(), nullptr);
    driver->touchDown(middle);
    driver->touchUp(middle);
    driver->wait(1);
    EXPECT_FALSE(chat->textField()->isFirstResponder());
    EXPECT_FALSE(kit::Keyboard::shared().isVisible());
    EXPECT_DOUBLE_EQ(chat->toolBar()->frame().y(), viewHeight - bar);
    EXPECT_DOUBLE_EQ(chat->tableView()->frame().height(), viewHeight - 44);
    EXPECT_TRUE(chat->tableView()->gestureRecognizers().empty());
}

TEST_F(FeedbackChat, TheBackButtonDismissesAtOnceAndTheDeskReplyShowsNextTime) {
    auto chat = open();
    EXPECT_EQ(rows(chat), 0);
    ASSERT_TRUE(driver->tap("nav_back.png").ok);
    // Checked straight after the tap with no wait, so the dismissal cannot rely on an animation
    // finishing.
    EXPECT_FALSE(delegate()->tabBarController()->presentedViewController()) << "dismissed without animation";

    // The desk answers through the simulator's control path, as the console run does.
    EXPECT_EQ(simulator.feedbackDesk().devices(), std::vector<std::string>{FeedbackClient::deviceId()});
    desk("已收到,我们会尽快处理");
    chat = open();
    ASSERT_EQ(rows(chat), 1);
    EXPECT_NE(driver->screenText().find("小帮手"), std::string::npos);
    EXPECT_NE(driver->screenText().find("已收到,我们会尽快处理"), std::string::npos);
}

TEST_F(FeedbackChat, WithoutAnAppKeyTheScreenShowsNothingAndAsksNothing) {
    simulator.clearRequests();
    // Made directly instead of through the "feedback" command, so the client is never given this
    // screen. view() loads it, and the table stays empty.
    auto chat = kit::make<FeedbackChatViewController>();
    chat->view();
    EXPECT_EQ(rows(chat), 0);
    // The client was never given this screen: a refresh asks the desk nothing.
    chat->refreshTrigger();
    settle();
    EXPECT_EQ(rows(chat), 0);
    EXPECT_EQ(requestsTo("/feedback/conversation"), 0u);
    EXPECT_EQ(requestsTo("/feedback/post"), 0u);
}

}  // namespace
