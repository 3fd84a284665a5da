// The notice board driven like a rider against the simulator: the first page and the
// pages after it, the accordion, the cache, the pull-to-refresh header, and every way
// the notices can fail to come.

#include <gtest/gtest.h>

#include <algorithm>

#include "kit/foundation/DateFormatter.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "more/MoreTesting.h"
#include "more/NoticeCell.h"

using kit::Value;

class NoticeBoardTest : public testing_support::MoreTest {
protected:
    void SetUp() override {
        MoreTest::SetUp();
        launchHome();
        simulator.clearRequests();
    }

    static std::string openText(NoticeViewController& board) {
        auto label = std::dynamic_pointer_cast<kit::Label>(board.openView()->viewWithTag(NoticeViewController::kTextTag));
        return label ? label->text() : "(none)";
    }
    static std::string openDate(NoticeViewController& board) {
        auto label = std::dynamic_pointer_cast<kit::Label>(board.openView()->viewWithTag(NoticeViewController::kDateTag));
        return label ? label->text() : "(none)";
    }
    static std::string expectedText(const Value& notice) {
        return "来源:" + notice["name"].asString() + "\n       " + notice["content"].asString();
    }
    static int rows(NoticeViewController& board) { return board.tableView()->numberOfRowsInSection(0); }
    // Brings the last row into view, which builds it.
    void scrollToEnd(NoticeViewController& board) {
        auto table = board.tableView();
        table->scrollToRowAtIndexPath({0, rows(board) - 1}, kit::TableViewScrollPosition::Bottom, false);
        pass(0.1);
    }
    std::shared_ptr<NoticeCell> cellAt(NoticeViewController& board, int row) {
        auto table = board.tableView();
        table->scrollToRowAtIndexPath({0, row}, kit::TableViewScrollPosition::None, false);
        return std::dynamic_pointer_cast<NoticeCell>(table->cellForRowAtIndexPath({0, row}));
    }
    void tapRow(NoticeViewController& board, int row) {
        auto cell = cellAt(board, row);
        ASSERT_TRUE(cell);
        tap(cell->titleLabel()->text());
        pass(0.1);
    }
    static sim::Fault notices(const Value& list) {
        return body(Value::dictionary({{"success", true}, {"data", list}, {"tm", 0}, {"errcode", 0}, {"msg", ""}})
                        .toJSON());
    }
};

TEST_F(NoticeBoardTest, PagesThroughEveryNoticeOneRequestAtATime) {
    auto board = openBoard();
    EXPECT_EQ(board->navigationItem()->title(), "公告牌");
    EXPECT_EQ(paramOf("getnotices", "type"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(paramOf("getnotices", "looktime"), (std::vector<std::string>{"(none)"}));
    ASSERT_EQ(board->datas().size(), 10u);
    EXPECT_EQ(rows(*board), 11) << "a full page ends in the load-more row";
    EXPECT_EQ(defaultsValue(kNoticeCacheKey), board->datas());

    // The load-more row asks for the page after the last notice once, however often it
    // is built while that page is on its way.
    sim::Fault hold = fault(sim::Fault::Kind::Hold);
    hold.sticky = false;
    simulator.setFault("getnotices", hold);
    simulator.clearRequests();
    // Only brought into view: the page is held, so nothing may wait for the network.
    board->tableView()->scrollToRowAtIndexPath({0, rows(*board) - 1}, kit::TableViewScrollPosition::Bottom, false);
    board->tableView()->layoutIfNeeded();
    ASSERT_TRUE(awaitRequests(1));
    board->tableView()->reloadData();
    board->tableView()->layoutIfNeeded();
    board->tableView()->reloadData();
    board->tableView()->layoutIfNeeded();
    simulator.releaseHeld();
    pass(0.1);
    EXPECT_EQ(paramOf("getnotices", "type"), (std::vector<std::string>{"2"}));
    EXPECT_EQ(paramOf("getnotices", "looktime"),
              (std::vector<std::string>{std::to_string(board->datas()[9]["modifytime"].asInt64())}));
    ASSERT_EQ(board->datas().size(), 20u);
    EXPECT_TRUE(board->isLoadMore());

    // The last page is short: the list ends.
    scrollToEnd(*board);
    pass(0.1);
    EXPECT_EQ(board->datas().size(), sim::Community::kDefaultNoticeCount);
    EXPECT_FALSE(board->isLoadMore());
    EXPECT_EQ(rows(*board), int(sim::Community::kDefaultNoticeCount));
    EXPECT_EQ(callsFor("getnotices").size(), 2u);
    for (size_t i = 1; i < board->datas().size(); ++i)
        EXPECT_GT(board->datas()[i - 1]["modifytime"].asInt64(), board->datas()[i]["modifytime"].asInt64()) << i;
    // The cache keeps the first page only.
    EXPECT_EQ(defaultsValue(kNoticeCacheKey).size(), 10u);
}

TEST_F(NoticeBoardTest, ALoadMoreRowOnlyAfterAFullPage) {
    struct Case {
        size_t served;
        size_t listed;
        bool more;
    };
    for (const Case& c : {Case{0, 0, false}, Case{9, 9, false}, Case{10, 10, true}, Case{11, 10, true}}) {
        SCOPED_TRACE(c.served);
        simulator.community().setNoticeCount(c.served);
        kit::UserDefaults::standard().setObject(Value::array({Value::dictionary({{"title", "旧公告"}})}),
                                                kNoticeCacheKey);
        auto board = openBoard();
        EXPECT_EQ(board->datas().size(), c.listed);
        EXPECT_EQ(board->isLoadMore(), c.more);
        EXPECT_EQ(rows(*board), int(c.listed) + (c.more ? 1 : 0));
        // An empty answer replaces the cached list and is stored.
        EXPECT_EQ(defaultsValue(kNoticeCacheKey).size(), c.listed);
        auto background = std::dynamic_pointer_cast<kit::ImageView>(board->tableView()->backgroundView());
        if (c.listed == 0) {
            ASSERT_TRUE(background);
            EXPECT_EQ(background->image()->name(), "notice_bg_empty.png");
            EXPECT_EQ(board->openIndex(), -1);
        } else {
            EXPECT_FALSE(background);
            EXPECT_EQ(board->openIndex(), 0);
        }
        moreTab()->popToRootViewController(false);
        pass(0.1);
    }
}

TEST_F(NoticeBoardTest, TheAccordionOpensOneNoticeAtATime) {
    auto board = openBoard();
    const Value& newest = board->datas()[0];
    // The newest notice opens by itself, with its source, text and date.
    EXPECT_EQ(board->openIndex(), 0);
    EXPECT_EQ(openText(*board), expectedText(newest));
    EXPECT_EQ(openDate(*board), kit::DateFormatter::format(double(newest["modifytime"].asInt64()), "yyyy年MM月dd日 HH:mm"));
    EXPECT_EQ(openDate(*board), "2024年05月01日 08:00");
    auto cell = cellAt(*board, 0);
    EXPECT_EQ(board->openView()->superview(), cell);
    EXPECT_EQ(cell->accessoryImageView()->image()->name(), "plan_bottom.png");
    EXPECT_EQ(board->openView()->frame().origin, kit::Point(30, 40));
    EXPECT_EQ(board->tableView()->rectForRowAtIndexPath({0, 0}).height(), 44 + board->openView()->frame().height());
    // The open text is shown on the console as the rider reads it.
    EXPECT_NE(driver->screenText().find("来源:"), std::string::npos);

    tapRow(*board, 2);
    EXPECT_EQ(board->openIndex(), 2);
    EXPECT_EQ(openText(*board), expectedText(board->datas()[2]));
    EXPECT_EQ(cellAt(*board, 0)->accessoryImageView()->image()->name(), "plan_top.png");
    EXPECT_EQ(board->tableView()->rectForRowAtIndexPath({0, 0}).height(), 44);
    EXPECT_EQ(board->openView()->superview(), cellAt(*board, 2));

    // The open one closes again.
    tapRow(*board, 2);
    EXPECT_EQ(board->openIndex(), -1);
    EXPECT_FALSE(board->openView()->superview());

    // The next first page opens the newest again; one the rider opened stays open.
    ASSERT_EQ(driver->runCommand("pull").value_or(""), "offset (0, -60)");
    pass(0.6);
    EXPECT_EQ(board->openIndex(), 0);
    tapRow(*board, 3);
    ASSERT_TRUE(driver->runCommand("pull"));
    pass(0.6);
    EXPECT_EQ(board->openIndex(), 3);
    const auto types = paramOf("getnotices", "type");
    EXPECT_EQ(std::count(types.begin(), types.end(), "1"), 3) << "the first page and two pulls";
}

TEST_F(NoticeBoardTest, AReloadLaysTheOpenNoticeOutAgainAndKeepsItInRange) {
    auto board = openBoard();
    scrollToEnd(*board);
    pass(0.1);
    ASSERT_EQ(board->datas().size(), 20u);
    tapRow(*board, 15);
    ASSERT_EQ(board->openIndex(), 15);

    // A shorter list: the open row is gone, so the newest opens.
    simulator.community().setNoticeCount(4);
    board->tableView()->setContentOffset({0, 0});
    driver->runCommand("pull");
    pass(0.6);
    ASSERT_EQ(board->datas().size(), 4u);
    EXPECT_EQ(board->openIndex(), 0);
    EXPECT_EQ(openText(*board), expectedText(board->datas()[0]));

    // Another notice now stands at the open row: the row shows its text.
    tapRow(*board, 1);
    Value shifted = Value::array({Value::dictionary({{"title", "新公告"}, {"name", "客服中心"}, {"content", "新内容"},
                                                     {"modifytime", 1714600000}})});
    for (const Value& n : board->datas().asArray()) shifted.append(n);
    simulator.setFault("getnotices", notices(shifted));
    driver->runCommand("pull");
    pass(0.6);
    EXPECT_EQ(board->openIndex(), 1);
    EXPECT_EQ(openText(*board), expectedText(shifted[1]));
}

TEST_F(NoticeBoardTest, TheCacheShowsAtOnceAndAFailedFirstPageKeepsTheRows) {
    simulator.community().setNoticeCount(5);
    openBoard();
    const Value cached = defaultsValue(kNoticeCacheKey);
    ASSERT_EQ(cached.size(), 5u);
    moreTab()->popToRootViewController(false);
    pass(0.1);

    for (const Failure& f : requestFailures()) {
        SCOPED_TRACE(f.name);
        testing_support::clearToast();
        simulator.clearRequests();
        simulator.setFault("getnotices", f.fault);
        // Looked at as it comes: a failure answered at once would otherwise have ended
        // the loading before the look.
        auto board = pushBoard();
        // The cached rows before any answer, all closed.
        EXPECT_EQ(board->datas(), cached);
        EXPECT_EQ(board->openIndex(), -1);
        EXPECT_EQ(board->refreshHeaderView()->state(), kit::PullToRefreshHeader::State::Loading);
        awaitFailure(f);
        EXPECT_EQ(testing_support::toast(), f.clientToast);
        EXPECT_EQ(board->datas(), cached);
        EXPECT_EQ(rows(*board), 5);
        EXPECT_FALSE(board->progressHUD()->isShowing());
        EXPECT_EQ(defaultsValue(kNoticeCacheKey), cached);
        driver->wait(0.5);
        EXPECT_FALSE(board->isReloading());
        EXPECT_EQ(board->refreshHeaderView()->state(), kit::PullToRefreshHeader::State::Normal);
        EXPECT_EQ(board->tableView()->contentInset().top, 0);
        simulator.clearFaults();
        moreTab()->popToRootViewController(false);
        pass(0.1);
    }
    // Replies that hold no list are failures too, without the client's toast.
    for (const char* reply : {R"({"success":true,"tm":0,"data":{"title":"x"}})", R"({"success":true,"tm":0})"}) {
        SCOPED_TRACE(reply);
        simulator.setFault("getnotices", body(reply));
        auto board = openBoard();
        EXPECT_EQ(board->datas(), cached);
        EXPECT_EQ(defaultsValue(kNoticeCacheKey), cached);
        simulator.clearFaults();
        moreTab()->popToRootViewController(false);
        pass(0.1);
    }
}

TEST_F(NoticeBoardTest, AFailedNextPageEndsTheListAndKeepsTheRows) {
    for (const Failure& f : requestFailures()) {
        SCOPED_TRACE(f.name);
        testing_support::clearToast();
        auto board = openBoard();
        simulator.clearRequests();
        simulator.setFault("getnotices", f.fault);
        // Only brought into view: an unanswered request waits for the client's timeout.
        board->tableView()->scrollToRowAtIndexPath({0, rows(*board) - 1}, kit::TableViewScrollPosition::Bottom, false);
        board->tableView()->layoutIfNeeded();
        awaitFailure(f);
        EXPECT_EQ(testing_support::toast(), f.clientToast);
        EXPECT_EQ(board->datas().size(), 10u);
        EXPECT_FALSE(board->isLoadMore());
        EXPECT_EQ(rows(*board), 10);
        EXPECT_EQ(callsFor("getnotices").size(), 1u) << "no second try";
        simulator.clearFaults();
        moreTab()->popToRootViewController(false);
        pass(0.1);
    }
}

TEST_F(NoticeBoardTest, APullReloadsOnceAndTheHeaderSettlesAfterHalfASecond) {
    auto board = openBoard();
    auto header = board->refreshHeaderView();
    EXPECT_EQ(header->state(), kit::PullToRefreshHeader::State::Normal);
    // Above the content, as tall as the list was when it was made.
    EXPECT_EQ(header->frame().maxY(), 0);
    EXPECT_EQ(header->frame().width(), board->tableView()->bounds().width());

    // A short pull does nothing.
    simulator.clearRequests();
    EXPECT_EQ(driver->runCommand("pull 40").value_or(""), "offset (0, 0)");
    pass(0.1);
    EXPECT_EQ(callsFor("getnotices").size(), 0u);

    sim::Fault hold = fault(sim::Fault::Kind::Hold);
    hold.sticky = false;
    simulator.setFault("getnotices", hold);
    driver->runCommand("pull");
    ASSERT_TRUE(awaitRequests(1));
    EXPECT_TRUE(board->isReloading());
    EXPECT_EQ(header->state(), kit::PullToRefreshHeader::State::Loading);
    EXPECT_EQ(board->tableView()->contentInset().top, 60);
    // While it loads another pull asks for nothing.
    driver->runCommand("pull");
    simulator.releaseHeld();
    pass(0.1);
    EXPECT_EQ(callsFor("getnotices").size(), 1u);
    EXPECT_TRUE(board->isReloading());
    driver->wait(0.5);
    EXPECT_FALSE(board->isReloading());
    EXPECT_EQ(header->state(), kit::PullToRefreshHeader::State::Normal);
    EXPECT_EQ(board->tableView()->contentInset().top, 0);
    EXPECT_EQ(board->tableView()->contentOffset().y, 0);
    EXPECT_NE(header->lastUpdatedLabel()->text().find("最后更新"), std::string::npos);
}

TEST_F(NoticeBoardTest, TheLaunchCheckAsksForNoticesNewerThanTheBoardsNewest) {
    openBoard();
    const Value newest = defaultsValue(kNoticeCacheKey)[0];
    simulator.clearRequests();
    relaunch();
    guideAlreadySeen();
    settle();
    EXPECT_EQ(paramOf("getnotices", "looktime"), (std::vector<std::string>{std::to_string(newest["modifytime"].asInt64())}));
    EXPECT_FALSE(kit::UserDefaults::standard().boolForKey("moreNotice"));
}

// A first page of a hundred notices, each carrying a value nested a thousand deep:
// the cache keeps what the board shows and no more, so the settings file stays small
// and the next visit shows the same rows.
TEST_F(NoticeBoardTest, ADeeplyNestedFirstPageLeavesTheSettingsFileSmall) {
    std::string nested = "0";
    for (int depth = 0; depth < 1000; ++depth) nested = "[" + nested + "]";
    std::string data = "[";
    for (int i = 0; i < 100; ++i) {
        data += (i ? "," : "") + kit::text::format(R"({"title":"通知%d","name":"公交","content":"内容",)"
                                                   R"("modifytime":%d,"extra":%s,"nested":{"title":%s}})",
                                                   i, 1400000000 - i, nested.c_str(), nested.c_str());
    }
    data += "]";
    simulator.setFault("getnotices", body(R"({"success":true,"tm":0,"errcode":0,"msg":"","data":)" + data + "}"));
    auto board = openBoard();
    ASSERT_EQ(board->datas().size(), 100u);
    kit::UserDefaults::standard().synchronize();
    const std::string file = kit::paths::readFile(kit::UserDefaults::filePath()).value_or("");
    EXPECT_GT(file.size(), 0u);
    EXPECT_LT(file.size(), 1u << 20);

    const Value cached = defaultsValue(kNoticeCacheKey);
    ASSERT_EQ(cached.size(), 100u);
    EXPECT_EQ(cached[7], Value::dictionary({{"title", "通知7"}, {"name", "公交"}, {"content", "内容"},
                                            {"modifytime", 1400000000 - 7}}));
    moreTab()->popToRootViewController(false);
    pass(0.1);
    simulator.setFault("getnotices", fault(sim::Fault::Kind::Hold));
    auto again = openBoard(false);
    ASSERT_EQ(rows(*again), 100);
    EXPECT_EQ(cellAt(*again, 99)->titleLabel()->text(), "通知99");
    simulator.clearFaults();
}
