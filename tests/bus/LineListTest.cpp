// The line list driven like a rider against the simulator: its three forms by what
// the opener handed over, the in-list search, and where a picked row opens.

#include <gtest/gtest.h>

#include <optional>

#include "bus/EleStationViewController.h"
#include "bus/LineListViewController.h"
#include "bus/StationListViewController.h"
#include "kit/foundation/Paths.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "bus/LineScreensTesting.h"
#include "sim/BusValues.h"

using kit::Value;

// Fixture for the line list: builds list entries from the simulator's lines of the Shenzhen city
// code and pushes the list onto the lines tab the way an opener does.
class LineListTest : public testing_support::LineScreensTest {
protected:
    // One direction as a list entry, the way the line searches hand them over.
    std::shared_ptr<SubBus> entry(const std::string& name, size_t direction) const {
        const sim::Line& line = simLine(name);
        // Uses the same dictionary form the line searches pass to initWithDict; `directions.at`
        // throws if the line lacks that direction index.
        return SubBus::initWithDict(sim::directionValue(line, line.directions.at(direction)));
    }
    std::vector<std::shared_ptr<SubBus>> bothDirections(const std::string& name) const {
        // Needs the line to have at least two directions; `at(1)` throws otherwise.
        return {entry(name, 0), entry(name, 1)};
    }
    std::vector<std::shared_ptr<SubBus>> allRealTimeLines() const {
        std::vector<std::shared_ptr<SubBus>> lines;
        // Takes every direction of each open line in the city's own order and skips closed lines,
        // so every entry is a real-time one.
        for (const sim::Line* line : simulator.city().linesOf(shenzhen))
            if (line->open)
                for (size_t d = 0; d < line->directions.size(); ++d) lines.push_back(entry(line->name, d));
        return lines;
    }
    std::shared_ptr<LineListViewController> showList(std::vector<std::shared_ptr<SubBus>> datas,
                                                     const std::string& title = "") {
        auto list = kit::make<LineListViewController>();
        list->setDatas(std::move(datas));
        // An empty title leaves the item untitled, so the list picks its own; the cases expect
        // "线路" or "实时公交列表" then.
        if (!title.empty()) list->navigationItem()->setTitle(title);
        show(list);
        return list;
    }
    // The text a row's label shows: the name as stored (blanks kept), two spaces, "开往", and the
    // end station; taps find rows by this text.
    static std::string rowOf(const SubBus& line) { return line.name() + "  开往 " + line.end_station(); }
    // Reads `datas()`, which the in-list search narrows, not the table's rows.
    std::vector<std::string> names(const LineListViewController& list) const {
        std::vector<std::string> out;
        for (const auto& line : list.datas()) out.push_back(line->name());
        return out;
    }
};

TEST_F(LineListTest, TheFormFollowsWhatTheOpenerHandedOver) {
    launchHome();
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<SubBus>> datas;
        std::string title;          // the opener's, "" for none
        std::string shownTitle;
        bool infoHeader;
        bool searchBar;
    };
    // Keeps the first direction of 21 and swaps in an M10 direction as the second entry, so only
    // the second entry is real-time.
    auto closedThenOpen = bothDirections("21");
    closedThenOpen[1] = entry("M10", 0);
    const Case cases[] = {
        {"two, the second real-time", closedThenOpen, "", "实时公交列表", false, false},
        {"two, the second without", bothDirections("21"), "", "线路", true, false},
        {"two, the second without, titled", bothDirections("21"), "某线", "某线", true, false},
        {"all real-time lines", allRealTimeLines(), "实时公交列表", "实时公交列表", false, true},
        {"three, untitled", {entry("M10", 0), entry("M10", 1), entry("15", 0)}, "", "线路", false, false},
        {"three, a short title", {entry("M10", 0), entry("M10", 1), entry("15", 0)}, "公交", "公交", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = showList(c.datas, c.title);
        EXPECT_EQ(list->navigationItem()->title(), c.shownTitle);
        // Pushed screens slide the shell's bar away.
        EXPECT_EQ(delegate()->tabBarController()->customTabBarView()->frame().x(), -320);

        auto header = list->tableView()->tableHeaderView();
        // Only the two-entry cases whose second entry lacks real-time get the "not yet open"
        // header.
        EXPECT_EQ(bool(header), c.infoHeader);
        if (header) {
            EXPECT_EQ(header->frame(), kit::Rect(0, 0, 320, 30));
            ASSERT_EQ(header->subviews().size(), 2u);
            auto label = std::dynamic_pointer_cast<kit::Label>(header->subviews()[0]);
            auto icon = std::dynamic_pointer_cast<kit::ImageView>(header->subviews()[1]);
            ASSERT_TRUE(label && icon);
            EXPECT_EQ(label->text(), "       本线路暂未开通实时公交,敬请期待");
            EXPECT_EQ(label->backgroundColor(), kit::Color::rgb255(232, 236, 237));
            EXPECT_EQ(icon->image()->name(), "station_icon_info.png");
            EXPECT_EQ(icon->frame(), kit::Rect(10, 7, 16, 16));
        }
        EXPECT_EQ(bool(list->searchBar()), c.searchBar);
        // With the search bar the table starts under its 44-point height, e.g. 44 + 460 = 504, the
        // same bottom as the table without it.
        EXPECT_EQ(list->tableView()->frame(), c.searchBar ? kit::Rect(0, 44, 320, 460) : kit::Rect(0, 0, 320, 504));
        if (c.searchBar) {
            EXPECT_EQ(list->searchBar()->placeholder(), "在列表中搜索公交");
            // `alls()` keeps the full set that the search narrows `datas()` from.
            EXPECT_EQ(list->alls().size(), c.datas.size());
        }

        // The first row must show the first handed-over entry, so the list keeps the opener's
        // order.
        auto first = list->tableView()->cellForRowAtIndexPath({0, 0});
        ASSERT_TRUE(first);
        EXPECT_EQ(first->textLabel()->text(), rowOf(*c.datas[0]));
        EXPECT_EQ(first->accessoryType(), kit::TableViewCellAccessoryType::DisclosureIndicator);
        EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), int(c.datas.size()));
        // Each case starts from the home screen, so the next push is the only screen above it.
        linesTab()->popToRootViewController(false);
    }
}

TEST_F(LineListTest, TheInListSearchMatchesUpperCasedNamesAndCancelBringsAllBack) {
    launchHome();
    auto list = showList(allRealTimeLines(), "实时公交列表");
    const size_t all = list->datas().size();

    tap("@searchBar");
    EXPECT_TRUE(list->searchBar()->showsCancelButton());
    // Lowercase "m1" still finds M10, M101 and M102, two directions each, listed in the order they
    // were handed over.
    driver->type("m1");
    EXPECT_EQ(names(*list), (std::vector<std::string>{"M10", "M10", "M101", "M101", "M102", "M102"}));
    EXPECT_NE(driver->screenText().find("\"M101  开往 "), std::string::npos);

    // Nothing matches: one row to say so, which opens nothing.
    driver->type("x");
    EXPECT_TRUE(list->datas().empty());
    ASSERT_EQ(list->tableView()->numberOfRowsInSection(0), 1);
    auto placeholder = list->tableView()->cellForRowAtIndexPath({0, 0});
    EXPECT_EQ(placeholder->textLabel()->text(), "本线路暂未开通实时公交,敬请期待");
    EXPECT_EQ(placeholder->accessoryType(), kit::TableViewCellAccessoryType::None);
    // Clears earlier requests, so the count below covers only the placeholder tap.
    simulator.clearRequests();
    tap("本线路暂未开通实时公交,敬请期待");
    pass();
    // Counts both the v4 and the v3 line request, so neither kind slips past.
    EXPECT_EQ(lineRequests(), 0u);
    EXPECT_EQ(top(), list);

    tap("取消");
    EXPECT_FALSE(list->searchBar()->showsCancelButton());
    EXPECT_FALSE(list->searchBar()->isEditing());
    EXPECT_EQ(list->searchBar()->text(), "");
    EXPECT_EQ(list->datas().size(), all);
    // A reused placeholder cell shows a real row as one again.
    EXPECT_EQ(list->tableView()->cellForRowAtIndexPath({0, 0})->accessoryType(),
              kit::TableViewCellAccessoryType::DisclosureIndicator);

    // The search key only puts the keyboard away.
    tap("@searchBar");
    // The trailing newline presses the search key: the filter "b6" stays and leaves just B601,
    // while editing and the cancel button end.
    driver->type("b6\n");
    EXPECT_EQ(names(*list), (std::vector<std::string>{"B601"}));
    EXPECT_FALSE(list->searchBar()->showsCancelButton());
    EXPECT_FALSE(list->searchBar()->isEditing());
}

TEST_F(LineListTest, APickedRowIsFetchedByIdWithItsNameAsItIsAndOpens) {
    launchHome();
    auto padded = entry("M10", 1);
    // Blanks around the name check that the fetch and the cache file use the name exactly as it
    // stands.
    padded->setName(" M10 ");
    auto list = showList({padded, entry("21", 0), entry("15", 0)});

    simulator.clearRequests();
    tap(rowOf(*padded));
    // The overlay is up as soon as the tap lands, before the answer is let through by `pass`.
    EXPECT_TRUE(list->progressHUD()->isShowing());
    EXPECT_EQ(list->progressHUD()->labelText(), "正在查询...");
    pass();
    EXPECT_FALSE(list->progressHUD()->isShowing());
    auto calls = callsFor("getnearcarinfov4");
    ASSERT_EQ(calls.size(), 1u);
    // The request names the direction by the simulator's id of M10's second direction, not by the
    // padded name.
    EXPECT_EQ(calls[0].param("sublineid"), std::to_string(simLine("M10").directions[1].id));
    // The name, blanks and all, names the line's file.
    EXPECT_TRUE(kit::paths::fileExists(kit::paths::join(FileCache::cityFolder(), FileCache::fileNameForLine(" M10 "))));
    auto board = topAs<EleStationViewController>();
    ASSERT_TRUE(board);
    EXPECT_EQ(board->sub()->key(), simLine("M10").directions[1].id);
    EXPECT_TRUE(board->sub()->referStation()) << "the board waits at the station the line came with";
    EXPECT_TRUE(board->hidesBottomBarWhenPushed());

    linesTab()->popViewController(false);
    tap(rowOf(*entry("21", 0)));
    pass();
    auto stations = topAs<StationListViewController>();
    ASSERT_TRUE(stations);
    EXPECT_EQ(stations->sub()->key(), simLine("21").directions[0].id);
}

TEST_F(LineListTest, AFailedFetchKeepsTheListAndSaysWhy) {
    launchHome();
    auto list = showList(bothDirections("M10"));
    auto cases = failures();
    // A list is no direction, however long.
    cases.push_back({"a list of one",
                     body(R"({"success":true,"tm":3,"data":{"lines":[{"id":1,"name":"M10","isopen":1}]}})"), ""});
    // Each failure is played on the same list, which must still be on top from the case before.
    for (const Failure& f : cases) {
        SCOPED_TRACE(f.name);
        testing_support::clearToast();
        simulator.clearRequests();
        simulator.setFault("getnearcarinfov4", f.fault);
        tap(rowOf(*list->datas()[0]));
        awaitFailure(f);
        EXPECT_EQ(callsFor("getnearcarinfov4").size(), 1u);
        EXPECT_EQ(top(), list);
        EXPECT_FALSE(list->progressHUD()->isShowing());
        // Where the client read a reply that holds no line, the list gives its own "not found"
        // toast instead of the client's.
        EXPECT_EQ(testing_support::toast(), f.clientToast.empty() ? "没有找到线路，请重新搜索" : f.clientToast);
        // Faults are sticky, so clearing them keeps one case's failure out of the next.
        simulator.clearFaults();
    }
}

TEST_F(LineListTest, GoingBackTakesTheListAndItsOverlayAway) {
    launchHome();
    std::weak_ptr<LineListViewController> weak;
    {
        auto list = showList(bothDirections("M10"));
        weak = list;
        // Opening a board and coming back first runs the list's overlay and fetch, so going back
        // covers a list that has used them.
        tap(rowOf(*list->datas()[0]));
        pass();
        linesTab()->popViewController(false);
    }
    // The back arrow is found by its image name and takes the list off the stack.
    tap("nav_back.png");
    pass();
    EXPECT_EQ(top(), home());
    EXPECT_TRUE(weak.expired());
    // The list's overlay left the navigation controller's view with it; the home screen's stays.
    for (const auto& view : linesTab()->view()->subviews())
        if (auto hud = std::dynamic_pointer_cast<kit::ProgressHUD>(view)) {
            EXPECT_EQ(hud, home()->progressHUD());
        }
}

TEST_F(LineListTest, AnAnswerThatArrivesAfterTheListLeftReachesNobody) {
    launchHome();
    struct Case {
        const char* name;
        std::optional<sim::Fault> fault;  // nothing: the simulator's own answer
    };
    const Case cases[] = {
        {"a direction to open", std::nullopt},
        {"a list, which would tell the rider nothing was found",
         body(R"({"success":true,"tm":3,"data":{"lines":[{"id":1,"name":"M10","isopen":1}]}})")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::clearToast();
        simulator.clearRequests();
        // Without a fault the simulator's own answer, a direction that would open the board, comes
        // back.
        if (c.fault) simulator.setFault("getnearcarinfov4", *c.fault);
        {
            auto list = showList(bothDirections("M10"));
            tap(rowOf(*list->datas()[0]));
            // The line-data cache's request is no screen's, so leaving does not cancel it.
            linesTab()->popViewController(false);
        }
        // The answer arrives only here, after the list has left the stack.
        pass();
        // The request still went out exactly once, so leaving neither cancelled nor repeated it.
        EXPECT_EQ(callsFor("getnearcarinfov4").size(), 1u);
        EXPECT_EQ(top(), home());
        // An empty toast shows that the "not found" answer in the second case reached no screen
        // either.
        EXPECT_EQ(testing_support::toast(), "");
        simulator.clearFaults();
    }
}
