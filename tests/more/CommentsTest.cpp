// The ratings of a line direction and the rating form, driven like a rider against the
// simulator: the header's average, the pages, a rating sent and shown first without a
// request, the form's rules, and the ways the requests fail.

#include <gtest/gtest.h>

#include "app/ScreenLinks.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "more/CommentCell.h"
#include "more/CommentViewController.h"
#include "more/CreateCommentViewController.h"
#include "more/MoreTesting.h"

using kit::Value;

// The home screen is launched and the request log is cleared, so callsFor and paramOf see only the
// requests a test makes itself.
class CommentsTest : public testing_support::MoreTest {
protected:
    void SetUp() override {
        MoreTest::SetUp();
        launchHome();
        simulator.clearRequests();
    }

    // The list as the line screens' menus open it, once its first page was answered.
    std::shared_ptr<CommentViewController> openList(const std::shared_ptr<SubBus>& sub) {
        auto link = ScreenLinks::comments();
        EXPECT_TRUE(link);
        auto list = std::dynamic_pointer_cast<CommentViewController>(link(sub));
        EXPECT_TRUE(list);
        show(list);
        // The overlay fades once the first page is in.
        pass(0.5);
        return list;
    }
    // Taps the comment image button in the bar; topAs gives null when the form is not on top,
    // which the EXPECT reports.
    std::shared_ptr<CreateCommentViewController> openForm(CommentViewController& list) {
        tap("nav_comment.png");
        pass(0.1);
        auto form = topAs<CreateCommentViewController>();
        EXPECT_TRUE(form);
        return form;
    }
    // The five stars carry tags 11 to 15 in the header, in a cell and in the form alike; both
    // image views and buttons are read, and each image name is cut at ".png", e.g.
    // "comment_star_yellow.png" gives "comment_star_yellow", or "(none)" where there is no image.
    static std::vector<std::string> stars(kit::View& root) {
        std::vector<std::string> names;
        for (int tag = 11; tag <= 15; ++tag) {
            auto view = root.viewWithTag(tag);
            kit::ImagePtr image;
            if (auto iv = std::dynamic_pointer_cast<kit::ImageView>(view)) image = iv->image();
            if (auto button = std::dynamic_pointer_cast<kit::Button>(view)) image = button->image(kit::ControlStateNormal);
            names.push_back(image ? image->name().substr(0, image->name().find(".png")) : "(none)");
        }
        return names;
    }
    static int rows(CommentViewController& list) { return list.tableView()->numberOfRowsInSection(0); }
    // While more pages remain, the last row is the loading row, and bringing it into view asks for
    // the next page; 0.1 s lets that answer arrive.
    void scrollToEnd(CommentViewController& list) {
        list.tableView()->scrollToRowAtIndexPath({0, rows(list) - 1}, kit::TableViewScrollPosition::Bottom, false);
        pass(0.1);
    }
    // Author and time are fixed, so cases differ only in score and comment.
    static sim::Community::Rating rating(int score, std::string comment = "好") {
        return {"乘客", std::move(comment), 1714000000, score};
    }
    // Focuses the input first, so the driver's typing lands in it.
    void typeInto(const std::shared_ptr<kit::View>& input, const std::string& text) {
        ASSERT_TRUE(input->becomeFirstResponder());
        ASSERT_TRUE(driver->type(text));
    }
};

TEST_F(CommentsTest, TheHeaderShowsTheAverageInHalfStars) {
    using Stars = std::vector<std::string>;
    const std::string y = "comment_star_yellow", h = "comment_star_half", g = "comment_star_gray";
    struct Case {
        std::vector<int> scores;
        std::string label;
        Stars stars;
    };
    // Label and stars come from halfStars(sum, count), twice the average rounded half up: {2,5}
    // gives 2×7/2 = 7, three yellow and one half, "3.5"; {5,4,4} gives 26/3 = 8.67, rounded to 9,
    // "4.5".
    const Case cases[] = {
        {{2, 5}, "3.5", {y, y, y, h, g}},
        {{5, 4, 4}, "4.5", {y, y, y, y, h}},  // 8.67 half stars
        {{1, 2}, "1.5", {y, h, g, g, g}},     // 3 half stars exactly
        {{1, 1, 1, 2}, "1.5", {y, h, g, g, g}},  // 2.5 half stars: the half goes up
        {{3, 4, 4, 4}, "4.0", {y, y, y, y, g}},  // 7.5 half stars: the half goes up
        {{5}, "5.0", {y, y, y, y, y}},
        {{}, "0.0", {g, g, g, g, g}},
    };
    // One direction serves every case, because setRatings replaces its ratings before each list is
    // opened.
    auto sub = direction(lineWithRatings(0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<sim::Community::Rating> ratings;
        for (int s : c.scores) ratings.push_back(rating(s));
        simulator.community().setRatings(int(sub->key()), ratings);
        auto list = openList(sub);
        EXPECT_EQ(list->scoreLabel()->text(), c.label);
        EXPECT_EQ(stars(*list->headerView()), c.stars);
        EXPECT_EQ(list->commentLabel()->text(), "共有" + std::to_string(c.scores.size()) + "人参与评价");
        EXPECT_EQ(rows(*list), int(c.scores.size()));
        // An empty direction shows a background image in place of rows; any rating removes it.
        EXPECT_EQ(bool(list->tableView()->backgroundView()), c.scores.empty());
        if (c.scores.empty()) {
            EXPECT_EQ(std::dynamic_pointer_cast<kit::ImageView>(list->tableView()->backgroundView())->image()->name(),
                      "comment_bg_empty.png");
        }
        // Popped so the next case opens a new list with a new get_score request.
        linesTab()->popViewController(false);
    }
    EXPECT_EQ(CommentViewController::halfStars(7, 2), 7);
    // A count of zero gives zero half stars rather than a division by zero.
    EXPECT_EQ(CommentViewController::halfStars(0, 0), 0);
    // Totals from a server that make no sense show at the nearest end of the stars.
    EXPECT_EQ(CommentViewController::halfStars(1'000'000'000'000, 1), 10);
    EXPECT_EQ(CommentViewController::halfStars(-40, 3), 0);
}

// Counts no line could have: the total stops at the largest number rather than wrap
// round to a negative one (which would show no star at all).
TEST_F(CommentsTest, CountsBeyondAnyLineShowTheNearestEndOfTheStars) {
    auto sub = direction(lineWithRatings(0));
    // The star4 total is the largest int64 value; summing it with the other scores must saturate,
    // and the score still shows 5.0.
    simulator.setFault("get_score", body(R"({"success":true,"tm":0,"errcode":0,"msg":"","data":{"records":[],)"
                                         R"("summary":{"star1":1,"star4":9223372036854775807,"starcount":3}}})"));
    auto list = openList(sub);
    EXPECT_EQ(list->scoreLabel()->text(), "5.0");
    EXPECT_EQ(list->commentLabel()->text(), "共有3人参与评价");
    linesTab()->popViewController(false);
    simulator.setFault("get_score", body(R"({"success":true,"tm":0,"errcode":0,"msg":"","data":{"records":[],)"
                                         R"("summary":{"star5":9223372036854775807,"starcount":9223372036854775807}}})"));
    list = openList(sub);
    EXPECT_EQ(list->commentLabel()->text(), "共有2147483647人参与评价");
}

// 23 ratings come in pages of ten: the first page, then 20, then all 23, each page number asked
// for once.
TEST_F(CommentsTest, RatingsComeTenAPageAndEachPageIsAskedForOnce) {
    auto sub = direction(lineWithRatings(23));
    auto list = openList(sub);
    EXPECT_EQ(list->navigationItem()->title(), sub->name());
    EXPECT_EQ(list->detailLabel()->text(), "(" + sub->begin_station() + "-" + sub->end_station() + ")");
    EXPECT_EQ(list->commentLabel()->text(), "共有23人参与评价");
    ASSERT_EQ(list->datas().size(), 10u);
    // Ten ratings plus one loading row while more pages remain.
    EXPECT_EQ(rows(*list), 11);
    EXPECT_EQ(paramOf("get_score", "sublineid"), (std::vector<std::string>{std::to_string(sub->key())}));
    EXPECT_EQ(paramOf("get_score", "pagesize"), (std::vector<std::string>{"10"}));

    // A rating row: the name, the stars given, the date, the comment.
    const auto seeded = simulator.community().ratings(int(sub->key()));
    auto cell = std::dynamic_pointer_cast<CommentCell>(list->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->nameLabel()->text(), seeded[0].custName);
    EXPECT_EQ(cell->contentLabel()->text(), seeded[0].comment);
    std::vector<std::string> given;
    for (int k = 1; k <= 5; ++k) given.push_back(k <= seeded[0].score ? "comment_star_yellow" : "comment_star_gray");
    EXPECT_EQ(stars(*cell), given);
    // Only the length is compared with the "MM-dd HH:mm" shape, not the date itself.
    EXPECT_EQ(cell->timeLabel()->text().size(), std::string("MM-dd HH:mm").size());

    // Not sticky: only the next get_score answer is held, until releaseHeld.
    sim::Fault hold = fault(sim::Fault::Kind::Hold);
    hold.sticky = false;
    simulator.setFault("get_score", hold);
    simulator.clearRequests();
    // Only brought into view: the page is held, so nothing may wait for the network.
    list->tableView()->scrollToRowAtIndexPath({0, rows(*list) - 1}, kit::TableViewScrollPosition::Bottom, false);
    list->tableView()->layoutIfNeeded();
    ASSERT_TRUE(awaitRequests(1));
    // Reloading while page 2 is held shows the loading row again; pageno below shows that this
    // does not ask for page 2 a second time.
    list->tableView()->reloadData();
    list->tableView()->layoutIfNeeded();
    simulator.releaseHeld();
    pass(0.1);
    EXPECT_EQ(list->currentPage(), 2);
    ASSERT_EQ(list->datas().size(), 20u);
    // Page 3 holds the last three ratings: the loading row goes and the row count equals the 23
    // ratings.
    scrollToEnd(*list);
    pass(0.1);
    EXPECT_EQ(paramOf("get_score", "pageno"), (std::vector<std::string>{"2", "3"}));
    EXPECT_EQ(list->datas().size(), 23u);
    EXPECT_FALSE(list->isLoadMore());
    EXPECT_EQ(rows(*list), 23);
    // Ratings keep the server's order across pages.
    for (size_t i = 0; i < seeded.size(); ++i) EXPECT_EQ(list->datas()[i]["comment"].asString(), seeded[i].comment);
}

TEST_F(CommentsTest, ASubmittedRatingComesFirstWithoutARequest) {
    auto sub = direction(lineWithRatings(4));
    simulator.community().setRatings(int(sub->key()), {rating(5), rating(5), rating(4)});
    auto list = openList(sub);
    // Seeded 5, 5 and 4: 2×14/3 = 9.33, rounded to 9 half stars, "4.5".
    EXPECT_EQ(list->scoreLabel()->text(), "4.5");
    auto form = openForm(*list);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->navigationItem()->title(), sub->name());
    // The form starts at five stars; tapping the third star sets the score to 3.
    EXPECT_EQ(form->score(), 5);
    EXPECT_EQ(form->textView()->placeholder(), "请输入您的评价");

    // The third star: three yellow, two grey.
    auto third = std::dynamic_pointer_cast<kit::Control>(form->view()->viewWithTag(13));
    ASSERT_TRUE(third);
    third->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    EXPECT_EQ(form->score(), 3);
    const std::string y = "comment_create_star_yellow", g = "comment_create_star_gray";
    EXPECT_EQ(stars(*form->view()), (std::vector<std::string>{y, y, y, g, g}));

    // Return in the comment moves on to the name instead of breaking the line.
    typeInto(form->textView(), " \t车很准时");
    ASSERT_TRUE(driver->type("\n"));
    EXPECT_EQ(form->textView()->text(), " \t车很准时");
    EXPECT_TRUE(form->textField()->isFirstResponder());
    ASSERT_TRUE(driver->type("  "));
    simulator.clearRequests();
    // onSubmit is called directly; 0.6 s lets the commit be answered and the form be popped.
    form->onSubmit();
    pass(0.6);
    EXPECT_EQ(paramOf("commit_score", "comment"), (std::vector<std::string>{"车很准时"}));
    EXPECT_EQ(paramOf("commit_score", "custname"), (std::vector<std::string>{"匿名"}));
    EXPECT_EQ(paramOf("commit_score", "score"), (std::vector<std::string>{"3"}));
    EXPECT_EQ(paramOf("commit_score", "sublineid"), (std::vector<std::string>{std::to_string(sub->key())}));
    EXPECT_EQ(testing_support::toast(), "提交成功");
    EXPECT_EQ(top(), list);

    // The list takes the new rating from the submission itself: count 3+1 = 4, sum 14+3 = 17, with
    // no new get_score.
    EXPECT_EQ(callsFor("get_score").size(), 0u);
    EXPECT_EQ(list->sumCount(), 4);
    EXPECT_EQ(list->sumScore(), 17);
    EXPECT_EQ(list->commentLabel()->text(), "共有4人参与评价");
    // 2 x 17 / 4 = 8.5 half stars, the half rounded up.
    EXPECT_EQ(list->scoreLabel()->text(), "4.5");
    EXPECT_EQ(stars(*list->headerView()), (std::vector<std::string>{"comment_star_yellow", "comment_star_yellow",
                                                                     "comment_star_yellow", "comment_star_yellow",
                                                                     "comment_star_half"}));
    EXPECT_EQ(list->datas()[0]["comment"].asString(), "车很准时");
    EXPECT_EQ(list->datas()[0]["cust_name"].asString(), "匿名");
    // The list is scrolled back to the top, where the new rating now sits.
    EXPECT_EQ(list->tableView()->contentOffset().y, 0);
    auto first = std::dynamic_pointer_cast<CommentCell>(list->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->contentLabel()->text(), "车很准时");
    // The operator keeps it first too.
    EXPECT_EQ(simulator.community().ratings(int(sub->key())).front().comment, "车很准时");
}

// The rating goes first on the server as well, so every later page by number starts
// one rating later than it did: the rating that moved across the page's edge is shown
// once.
TEST_F(CommentsTest, ARatingAddedBeforePagingToTheEndLeavesEveryRatingOnce) {
    auto sub = direction(lineWithRatings(23));
    auto list = openList(sub);
    const auto seeded = simulator.community().ratings(int(sub->key()));
    ASSERT_EQ(seeded.size(), 23u);
    auto form = openForm(*list);
    ASSERT_TRUE(form);
    typeInto(form->textView(), "新的评价");
    form->onSubmit();
    pass(0.6);
    ASSERT_EQ(top(), list);
    // The first page's ten ratings plus the submitted one.
    ASSERT_EQ(list->datas().size(), 11u);
    // At most three scrolls, stopping as soon as no page remains.
    for (int page = 0; page < 3 && list->isLoadMore(); ++page) scrollToEnd(*list);
    // Page 2 on the server now starts with the rating that ended page 1 before the submission, and
    // it must not be shown twice.
    EXPECT_EQ(paramOf("get_score", "pageno"), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(list->commentLabel()->text(), "共有24人参与评价");
    ASSERT_EQ(list->datas().size(), 24u);
    EXPECT_EQ(rows(*list), 24);
    EXPECT_EQ(list->datas()[0]["comment"].asString(), "新的评价");
    for (size_t i = 0; i < seeded.size(); ++i) {
        EXPECT_EQ(list->datas()[i + 1]["comment"].asString(), seeded[i].comment) << i;
        EXPECT_EQ(list->datas()[i + 1]["modifytime"].asDouble(), double(seeded[i].modifytime)) << i;
    }
}

TEST_F(CommentsTest, AnotherLinesRatingLeavesThisListAlone) {
    auto sub = direction(lineWithRatings(4));
    auto list = openList(sub);
    const Value before = list->datas();
    // The notification names the next line's key, so this list ignores it: its ratings and count
    // stay the same.
    kit::NotificationCenter::defaultCenter().post(
        kCommentUpdateDataNotification,
        Value::dictionary({{"comment", "别的线路"}, {"cust_name", "匿名"}, {"lineid", std::to_string(sub->key() + 1)},
                           {"modifytime", "1714000000"}, {"score", "1"}}));
    pass(0.1);
    EXPECT_EQ(list->datas(), before);
    EXPECT_EQ(list->sumCount(), 4);
}

TEST_F(CommentsTest, AnEmptyCommentIsRefusedAndAnEmptyNameIsAnonymous) {
    auto sub = direction(lineWithRatings(0));
    auto list = openList(sub);
    auto form = openForm(*list);
    ASSERT_TRUE(form);
    // Empty, or only spaces and tabs: refused with a toast, no commit request, and the form stays
    // on top.
    for (const char* blank : {"", " \t ", "   "}) {
        SCOPED_TRACE(std::string("\"") + blank + "\"");
        testing_support::clearToast();
        form->textView()->setText(blank);
        form->textField()->setText("老王");
        simulator.clearRequests();
        form->onSubmit();
        pass(0.1);
        EXPECT_EQ(testing_support::toast(), "评分信息不能为空");
        EXPECT_EQ(callsFor("commit_score").size(), 0u);
        EXPECT_EQ(top(), form);
    }
    // Line breaks inside and at the ends stay; the name is trimmed too.
    form->textView()->setText("\t第一行\n第二行 ");
    form->textField()->setText(" 老王\t");
    form->onSubmit();
    pass(0.6);
    EXPECT_EQ(paramOf("commit_score", "comment"), (std::vector<std::string>{"第一行\n第二行"}));
    EXPECT_EQ(paramOf("commit_score", "custname"), (std::vector<std::string>{"老王"}));
    EXPECT_EQ(list->datas()[0]["cust_name"].asString(), "老王");
    // One rating at the form's default five stars gives "5.0", and the empty background goes away.
    EXPECT_EQ(list->scoreLabel()->text(), "5.0");
    EXPECT_FALSE(list->tableView()->backgroundView());
}

TEST_F(CommentsTest, FailedRequestsKeepWhatTheRiderHas) {
    auto sub = direction(lineWithRatings(23));
    // requestFailures lists each failure with its fault and the toast the client shows;
    // awaitFailure waits as long as that failure needs.
    for (const Failure& f : requestFailures()) {
        SCOPED_TRACE(f.name);
        testing_support::clearToast();
        simulator.clearRequests();
        simulator.setFault("get_score", f.fault);
        // Pushed without waiting for the network: an unanswered request waits for the
        // client's timeout.
        auto list = std::dynamic_pointer_cast<CommentViewController>(ScreenLinks::comments()(sub));
        ASSERT_TRUE(list);
        show(list);
        awaitFailure(f);
        EXPECT_EQ(testing_support::toast(), f.clientToast);
        // A failed first page leaves zeros, the empty background, and no progress overlay.
        EXPECT_EQ(list->scoreLabel()->text(), "0.0");
        EXPECT_EQ(list->commentLabel()->text(), "共有0人参与评价");
        EXPECT_TRUE(list->tableView()->backgroundView());
        EXPECT_FALSE(list->progressHUD()->isShowing());
        simulator.clearFaults();
        linesTab()->popViewController(false);
        pass(0.1);
    }
    // A failed next page ends the list.
    auto list = openList(sub);
    // A next page failing with an HTTP status keeps the ten ratings and drops the loading row, so
    // rows equal ratings.
    simulator.setFault("get_score", fault(sim::Fault::Kind::Status));
    scrollToEnd(*list);
    pass(0.1);
    EXPECT_EQ(list->datas().size(), 10u);
    EXPECT_EQ(rows(*list), 10);
    simulator.clearFaults();

    // A failed submission: the form stays with its input, and no list hears of it.
    auto form = openForm(*list);
    ASSERT_TRUE(form);
    // The same form is reused for each failure, its fields set again before every submission.
    for (const Failure& f : requestFailures()) {
        SCOPED_TRACE(f.name);
        testing_support::clearToast();
        simulator.clearRequests();
        simulator.setFault("commit_score", f.fault);
        form->textView()->setText("很好");
        form->textField()->setText("阿珍");
        form->onSubmit();
        awaitFailure(f);
        EXPECT_EQ(testing_support::toast(), f.clientToast);
        EXPECT_EQ(top(), form);
        EXPECT_EQ(form->textView()->text(), "很好");
        EXPECT_EQ(form->textField()->text(), "阿珍");
        EXPECT_FALSE(form->progressHUD()->isShowing());
        // Still ten: a failed submission adds nothing to the list.
        EXPECT_EQ(list->datas().size(), 10u);
        simulator.clearFaults();
    }
}
