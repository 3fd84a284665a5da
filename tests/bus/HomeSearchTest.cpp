// The line search home screen driven like a rider against the simulator: the history
// of the most used lines, the search over the city's lines, and where a picked line
// opens.

#include <gtest/gtest.h>

#include <fstream>

#include "bus/EleStationViewController.h"
#include "bus/LineListViewController.h"
#include "bus/StationListViewController.h"
#include "core/PublicCity.h"
#include "core/PublicDevice.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "kit/location/LocationSource.h"
#include "kit/services/Statistics.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "bus/LineScreensTesting.h"

using kit::Value;

namespace {

// Six decimals, the form in which requests carry coordinates, so expected values compare as text.
std::string coordinate(double degrees) { return kit::text::format("%.6f", degrees); }

// The first button in the cell's content view, or null; the placeholder row has none.
std::shared_ptr<kit::Button> deleteButton(kit::TableViewCell& cell) {
    for (const auto& sub : cell.contentView()->subviews())
        if (auto button = std::dynamic_pointer_cast<kit::Button>(sub)) return button;
    return nullptr;
}

// One history entry in its stored form: the line name with its use count.
Value counted(const std::string& name, int count) { return Value::dictionary({{"name", name}, {"count", count}}); }

// Counts log lines that parse as JSON and whose "event" equals name; other lines are skipped. A
// missing log reads nothing and gives 0.
int recordedEvents(const std::string& name) {
    int found = 0;
    std::ifstream log(kit::services::Statistics::logPath());
    for (std::string line; std::getline(log, line);)
        if (auto value = Value::parseJSON(line); value && (*value)["event"] == Value(name)) ++found;
    return found;
}

}  // namespace

class HomeSearchTest : public testing_support::LineScreensTest {
protected:
    // The search display's own results table, separate from the history table in
    // home()->tableView().
    std::shared_ptr<kit::TableView> results() const { return home()->searchDisplay()->searchResultsTableView(); }
    // The lines the history rows show, scrolled into view or not.
    std::vector<std::string> historyRows() const {
        std::vector<std::string> names;
        for (const auto& line : home()->datas()) names.push_back(line->name());
        return names;
    }

    void typeSearch(const std::string& text) {
        // The bar is tapped first so that it has focus; the half-second wait lets the results
        // refresh.
        tap("@searchBar");
        EXPECT_TRUE(driver->type(text));
        driver->wait(0.5);
    }
    // A touch on the view itself, where the driver cannot name it by text.
    void touch(const kit::View& view) {
        // The view's center converted to window coordinates (target nullptr), then a press and a
        // release at that point.
        kit::Point p = view.convertPointTo(view.bounds().center(), nullptr);
        EXPECT_TRUE(driver->touchDown(p));
        EXPECT_TRUE(driver->touchUp(p));
    }
    // "1路  开往 登良东" for each direction of the line.
    std::vector<std::string> rowsOf(const std::string& name) const {
        std::vector<std::string> rows;
        // One row per direction, like the result rows: the name, two spaces, "开往" and the
        // direction's last station.
        for (const auto& d : simLine(name).directions) rows.push_back(name + "  开往 " + d.stations.back().name);
        return rows;
    }
    static std::string expectedPosition(kit::Coordinate2D wgs84, bool latitude) {
        // Expected positions go through the same WGS-84 conversion the screen applies, then the
        // same six-decimal format.
        kit::Coordinate2D converted = Public::baiduCoorForWgs84(wgs84);
        return coordinate(latitude ? converted.latitude : converted.longitude);
    }
};

TEST_F(HomeSearchTest, AnEmptyHistoryShowsOnePlaceholderRowThatOpensNothing) {
    launchHome();
    auto table = home()->tableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), 1);
    auto cell = table->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->textLabel()->text(), "自动收藏您的常用线路");
    EXPECT_EQ(deleteButton(*cell), nullptr);
    EXPECT_EQ(home()->navigationItem()->title(), "线路查询");
    EXPECT_EQ(home()->cityLabel()->text(), "深圳");

    simulator.clearRequests();
    tap("自动收藏您的常用线路");
    pass();
    // Requests were cleared just before the tap, so 0 shows that the placeholder row asked for
    // nothing.
    EXPECT_EQ(lineRequests(), 0u);
    EXPECT_EQ(top(), home());
}

TEST_F(HomeSearchTest, TheHistoryShowsTheTenMostUsedAndDeletingOneBringsTheEleventhIn) {
    // Not an entry: skipped. (At the end, it would mark the list as one of plain names
    // from before uses were counted.)
    Value entries = Value::array({"不是线路"});
    // Thirteen stored items: the plain string first, then 线路1 to 线路12, with counts equal to their
    // numbers.
    for (int i = 1; i <= 12; ++i) entries.append(counted("线路" + std::to_string(i), i));
    launchHome(entries);

    std::vector<std::string> expected;
    // Highest count first, ten rows: counts 12 down to 3, so 线路1 and 线路2 are left out.
    for (int i = 12; i >= 3; --i) expected.push_back("线路" + std::to_string(i));
    EXPECT_EQ(historyRows(), expected);

    // The sixth row, 线路7.
    auto cell = home()->tableView()->cellForRowAtIndexPath({0, 5});
    ASSERT_TRUE(cell);
    auto button = deleteButton(*cell);
    ASSERT_TRUE(button);
    // The button's tag carries its row index, 5 for the sixth row.
    EXPECT_EQ(button->tag(), 5);
    EXPECT_EQ(button->frame(), kit::Rect(265, 11, 22, 22));
    touch(*button);

    // With 线路7 gone, 线路2 (count 2) is the next most used and fills the tenth place.
    expected.erase(expected.begin() + 5);
    expected.push_back("线路2");
    EXPECT_EQ(historyRows(), expected);
    for (const Value& entry : history(shenzhen).asArray()) EXPECT_NE(entry["name"], Value("线路7"));
    // Only 线路7's entry is removed from storage, which leaves 12 of the 13 items, the plain string
    // included.
    EXPECT_EQ(history(shenzhen).size(), 12u);
}

TEST_F(HomeSearchTest, EachOpenedBoardCountsItsLineInTheCurrentCityOnly) {
    // Guangzhou's history holds M10 with 7 uses; counting in Shenzhen must leave it as it is.
    kit::UserDefaults::standard().setObject(Value::array({counted("M10", 7)}), historyKey("862307"));
    launchHome(Value::array({counted("M10", 1), counted("2路", 2)}));
    // Sorted by count, so 2路 (2) comes above M10 (1).
    EXPECT_EQ(historyRows(), (std::vector<std::string>{"2路", "M10"}));

    auto& center = kit::NotificationCenter::defaultCenter();
    // A name posted as a std::string and as a Value both count, which takes M10 from 1 to 3; a new
    // name joins with count 1.
    center.post("updateData", std::string("M10"));
    center.post("updateData", Value("M10"));
    center.post("updateData", std::string("新线路"));
    // Not a line name: ignored.
    center.post("updateData", Value(5));
    // A post without a payload is ignored, like the number above.
    center.post("updateData");

    EXPECT_EQ(historyRows(), (std::vector<std::string>{"M10", "2路", "新线路"}));
    EXPECT_EQ(rowTexts(*home()->tableView()), historyRows());
    EXPECT_EQ(history(shenzhen),
              Value::array({counted("M10", 3), counted("2路", 2), counted("新线路", 1)}));
    EXPECT_EQ(history("862307"), Value::array({counted("M10", 7)}));
}

// Each reload gives the rows back to the table's pool; cells made afresh instead would
// pile up there, a dozen for every character typed.
TEST_F(HomeSearchTest, BothTablesTakeTheirCellsFromThePool) {
    launchHome();
    auto& center = kit::NotificationCenter::defaultCenter();
    auto table = home()->tableView();
    // Lays out first, so the visible cells reflect the latest reload.
    auto cellsInView = [](kit::TableView& t) {
        t.layoutIfNeeded();
        return t.visibleCells();
    };
    // True when every cell was already in the snapshot, that is, when no cell was made after it.
    auto allKnown = [](const std::vector<std::shared_ptr<kit::TableViewCell>>& cells,
                       const std::vector<std::shared_ptr<kit::TableViewCell>>& known) {
        for (const auto& cell : cells)
            if (std::find(known.begin(), known.end(), cell) == known.end()) return false;
        return true;
    };

    // The placeholder row, then history rows, each with its own kind of cell.
    ASSERT_EQ(cellsInView(*table).size(), 1u);
    EXPECT_EQ(deleteButton(*table->cellForRowAtIndexPath({0, 0})), nullptr);
    center.post("updateData", std::string("M10"));
    center.post("updateData", std::string("2路"));
    // Snapshot of the two history cells once the placeholder has given way to history rows.
    const auto history = cellsInView(*table);
    ASSERT_EQ(history.size(), 2u);
    for (int i = 0; i < 5; ++i) {
        // Alternating posts keep changing which line is used most, so each reload hands the two
        // cells to different rows.
        center.post("updateData", std::string(i % 2 ? "M10" : "2路"));
        const auto now = cellsInView(*table);
        EXPECT_TRUE(allKnown(now, history)) << "a history reload made new cells";
        // A reused row's delete button names its new row.
        for (int row = 0; row < 2; ++row) {
            auto button = deleteButton(*table->cellForRowAtIndexPath({0, row}));
            ASSERT_TRUE(button);
            EXPECT_EQ(button->tag(), row);
        }
    }
    EXPECT_EQ(rowTexts(*table), historyRows());

    // The edits below take the text from "1" to "10", "1", "10", "1", "" and back to "1". Each
    // result list must be drawn from the cells made for the first "1".
    typeSearch("1");
    auto found = results();
    const auto first = cellsInView(*found);
    ASSERT_GE(first.size(), 8u) << "a screenful of lines";
    for (const char* edit : {"0", "\b", "0", "\b", "\b", "1"}) {
        SCOPED_TRACE(edit);
        if (std::string(edit) == "\b")
            driver->deleteBackward();
        else
            driver->type(edit);
        EXPECT_TRUE(allKnown(cellsInView(*found), first)) << "typing made new cells";
    }
}

TEST_F(HomeSearchTest, TheSearchListsRealTimeLinesFirstAndTheOthersUnderTheGreyHeader) {
    launchHome();
    typeSearch("3");
    EXPECT_TRUE(home()->searchDisplay()->isActive());

    // In the order of the city's lines, each line's directions together.
    std::vector<std::string> open, closed;
    for (const char* name : {"3", "38", "233", "M372", "高峰专线3"})
        for (const auto& row : rowsOf(name)) open.push_back(row);
    for (const char* name : {"113", "M133", "高峰专线36"})
        for (const auto& row : rowsOf(name)) closed.push_back(row);
    auto table = results();
    // Two sections, because "3" matches both real-time and closed lines.
    ASSERT_EQ(table->numberOfSections(), 2);
    ASSERT_EQ(table->numberOfRowsInSection(0), int(open.size()));
    ASSERT_EQ(table->numberOfRowsInSection(1), int(closed.size()));
    // Scrolls first, since only visible rows have cells; "(no cell)" keeps a failure readable.
    auto rowText = [&](int section, int row) {
        table->scrollToRowAtIndexPath({section, row}, kit::TableViewScrollPosition::Middle, false);
        auto cell = table->cellForRowAtIndexPath({section, row});
        return cell ? cell->textLabel()->text() : std::string("(no cell)");
    };
    for (size_t i = 0; i < open.size(); ++i) EXPECT_EQ(rowText(0, int(i)), open[i]);
    for (size_t i = 0; i < closed.size(); ++i) EXPECT_EQ(rowText(1, int(i)), closed[i]);

    auto header = std::dynamic_pointer_cast<kit::Label>(table->headerViewForSection(1));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->text(), "   以下线路暂未开通实时公交,敬请期待!");
    EXPECT_EQ(header->frame().height(), 40);
    EXPECT_EQ(header->backgroundColor(), kit::Color::rgb255(248, 248, 248));
    EXPECT_EQ(header->textColor(), kit::Color::rgb255(176, 176, 176));

    // The second direction of a line stands under its first one's icon.
    table->scrollToRowAtIndexPath({0, 0}, kit::TableViewScrollPosition::Top, false);
    auto first = table->cellForRowAtIndexPath({0, 0});
    auto second = table->cellForRowAtIndexPath({0, 1});
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->imageView()->image()->name(), "list_icon.png");
    EXPECT_EQ(second->imageView()->image()->name(), "");
    // The second direction's row gets a nameless 19 by 19 image in place of the icon.
    EXPECT_EQ(second->imageView()->image()->size(), kit::Size(19, 19));
    EXPECT_EQ(first->accessoryType(), kit::TableViewCellAccessoryType::DisclosureIndicator);

    // Letters match either case; without closed lines there is one section.
    driver->deleteBackward();
    driver->type("m1");
    std::vector<std::string> names;
    for (const auto& line : home()->open_lines()) names.push_back(line->name());
    EXPECT_EQ(names, (std::vector<std::string>{"M10", "M10", "M101", "M101", "M102", "M102"}));
    ASSERT_EQ(home()->close_lines().size(), 2u);
    EXPECT_EQ(home()->close_lines().front()->name(), "M133");
}

TEST_F(HomeSearchTest, NoMatchReadsNotFoundAndTheResultsReachUnderTheTabBar) {
    launchHome();
    typeSearch("3");
    driver->type("Q");
    EXPECT_EQ(results()->numberOfSections(), 1);
    EXPECT_EQ(results()->numberOfRowsInSection(0), 0);
    const std::string screen = driver->screenText();
    EXPECT_NE(screen.find("\"未找到此线路\""), std::string::npos) << screen;
    EXPECT_EQ(screen.find("无结果"), std::string::npos);
    // The results table is 49 points taller than the home view, which the test's name calls
    // reaching under the tab bar.
    EXPECT_EQ(results()->frame().height(), home()->view()->frame().height() + 49);
    // The bar rises while searching and the shell's bar slides away; cancel undoes both.
    EXPECT_EQ(home()->searchBar()->frame().y(), 0);
    EXPECT_EQ(delegate()->tabBarController()->customTabBarView()->frame().x(), -320);
    tap("取消");
    EXPECT_FALSE(home()->searchDisplay()->isActive());
    EXPECT_EQ(home()->searchBar()->frame().y(), 20);
    EXPECT_EQ(delegate()->tabBarController()->customTabBarView()->frame().x(), 0);
}

TEST_F(HomeSearchTest, APickedResultIsFetchedByIdAndOpensOnTheBoardOrAsItsStations) {
    launchHome();
    const kit::Coordinate2D zero;
    struct Case {
        const char* typed;
        const char* line;
        size_t direction;
        bool board;
    };
    // The typed text, the line, which direction's row to tap, and whether the board (true) or the
    // station list (false) is expected to open.
    const Case cases[] = {{"M10", "M10", 1, true}, {"21", "21", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto& direction = simLine(c.line).directions[c.direction];
        simulator.clearRequests();
        typeSearch(c.typed);
        tap(rowsOf(c.line)[c.direction]);
        EXPECT_TRUE(home()->progressHUD()->isShowing());
        EXPECT_EQ(home()->progressHUD()->labelText(), "正在查询...");
        pass();
        EXPECT_FALSE(home()->progressHUD()->isShowing());

        auto calls = callsFor("getnearcarinfov4");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].param("sublineid"), std::to_string(direction.id));
        // No fix yet: the converted zero position.
        EXPECT_EQ(calls[0].param("lat"), expectedPosition(zero, true));
        EXPECT_EQ(calls[0].param("lng"), expectedPosition(zero, false));

        std::shared_ptr<SubBus> sub;
        if (c.board) {
            auto board = topAs<EleStationViewController>();
            ASSERT_TRUE(board);
            sub = board->sub();
            // The board waits at the station the line came with.
            ASSERT_TRUE(sub && sub->referStation());
        } else {
            auto stations = topAs<StationListViewController>();
            ASSERT_TRUE(stations);
            sub = stations->sub();
        }
        ASSERT_TRUE(sub);
        EXPECT_EQ(sub->key(), direction.id);
        EXPECT_EQ(sub->name(), c.line);
        EXPECT_TRUE(top()->hidesBottomBarWhenPushed());
        // Returns to the home screen with the search closed, so the next case starts the same way.
        linesTab()->popToRootViewController(false);
        tap("取消");
    }
    // One lineSearch event for each picked result.
    EXPECT_EQ(recordedEvents("lineSearch"), 2);
    // Only an opened board counts a line: the board announces it when it opens.
    EXPECT_EQ(history(shenzhen), Value::array({counted("M10", 1)}));
}

TEST_F(HomeSearchTest, AHistoryRowIsFetchedByItsTrimmedName) {
    // The history is shown by count, 5 down to 2, which is the order of the cases below. The names
    // hold surrounding whitespace, and one is whitespace only.
    launchHome(Value::array({counted("M10", 5), counted(" 高峰专线36\t", 4), counted("专线3", 3), counted("  ", 2)}));
    struct Case {
        const char* row;
        std::string sentName;  // "" sends nothing
        std::string opens;
        const char* toast;
    };
    const Case cases[] = {
        {"M10", "M10", "EleStationViewController", ""},
        {" 高峰专线36\t", "高峰专线36", "StationListViewController", ""},
        // Two lines match: their directions to choose from.
        {"专线3", "专线3", "LineListViewController", ""},
        {"  ", "", "HomeViewController", "请输入公交线路"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        simulator.clearRequests();
        testing_support::clearToast();
        // &c - cases is the case's index, which is also the visible row to touch.
        touch(*home()->tableView()->visibleCells().at(size_t(&c - cases)));
        pass();
        auto calls = callsFor("getnearcarinfov3");
        // A blank name sends nothing; any other name sends exactly one request by name.
        ASSERT_EQ(calls.size(), c.sentName.empty() ? 0u : 1u);
        if (!c.sentName.empty()) {
            EXPECT_EQ(calls[0].param("line_name"), c.sentName);
        }
        // History rows always go by name and never by id.
        EXPECT_EQ(callsFor("getnearcarinfov4").size(), 0u);
        EXPECT_EQ(top()->className(), c.opens);
        EXPECT_EQ(testing_support::toast(), c.toast);
        // Runs only for the case that opens the list of matching lines.
        if (auto list = topAs<LineListViewController>()) {
            ASSERT_EQ(list->datas().size(), 2u);
            EXPECT_EQ(list->datas()[0]->name(), "高峰专线3");
            EXPECT_EQ(list->datas()[1]->name(), "高峰专线36");
        }
        linesTab()->popToRootViewController(false);
    }
}

TEST_F(HomeSearchTest, TheRiderPositionIsSentOnceTheCityIsSetAndAFixCame) {
    Public::setCityName("深圳", shenzhen);
    const kit::Location fix(22.5401, 114.0512);
    launchHome(Value::array({counted("M10", 1)}));
    // Every appearance starts the locator once the city is known.
    kit::LocationSource::deliverFix(fix);
    // A short pass lets the position reach the screen before the tap that sends it.
    pass(0.1);

    tap("M10");
    pass();
    auto calls = callsFor("getnearcarinfov3");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].param("lat"), expectedPosition(fix.coordinate(), true));
    EXPECT_EQ(calls[0].param("lng"), expectedPosition(fix.coordinate(), false));
}

TEST_F(HomeSearchTest, ShowAllListsEveryRealTimeDirectionOfTheCity) {
    launchHome();
    size_t openDirections = 0;
    // Counts every direction of every real-time line in the simulator's Shenzhen, which is the
    // number of rows the list must show.
    for (const sim::Line* line : simulator.city().linesOf(shenzhen))
        if (line->open) openDirections += line->directions.size();

    tap("查看全部实时公交线路");
    pass();
    auto list = topAs<LineListViewController>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->navigationItem()->title(), "实时公交列表");
    EXPECT_EQ(list->datas().size(), openDirections);
    for (const auto& line : list->datas()) EXPECT_TRUE(line->isOpen()) << line->name();
    EXPECT_TRUE(list->searchBar());
    EXPECT_TRUE(list->hidesBottomBarWhenPushed());
}

TEST_F(HomeSearchTest, ShowAllWithoutAnyLinesLeavesTheScreenAsItIs) {
    // No stored lines: the city's lines never arrived.
    simulator.setFault("get_all_lines", fault(sim::Fault::Kind::Status));
    launchHome();
    EXPECT_TRUE(home()->lines().empty());
    tap("查看全部实时公交线路");
    pass();
    EXPECT_EQ(top(), home());
    EXPECT_FALSE(home()->progressHUD()->isShowing());
    EXPECT_EQ(testing_support::toast(), "");
}

TEST_F(HomeSearchTest, AFailedFetchKeepsTheScreenAndShowsWhatWentWrong) {
    launchHome(Value::array({counted("M10", 1)}));
    auto expectFailed = [&](const Failure& f, const std::string& operation) {
        EXPECT_EQ(callsFor(operation).size(), 1u);
        EXPECT_EQ(top(), home());
        EXPECT_FALSE(home()->progressHUD()->isShowing());
        // A failure with no message of its own expects the default "not found" text.
        EXPECT_EQ(testing_support::toast(), f.clientToast.empty() ? "没有找到线路，请重新搜索" : f.clientToast);
    };
    // A history row, asked by name.
    for (const Failure& f : failures()) {
        SCOPED_TRACE(std::string("history: ") + f.name);
        testing_support::clearToast();
        simulator.clearRequests();
        simulator.setFault("getnearcarinfov3", f.fault);
        tap("M10");
        awaitFailure(f);
        expectFailed(f, "getnearcarinfov3");
        // A failed fetch must not count a use of the line.
        EXPECT_EQ(history(shenzhen), Value::array({counted("M10", 1)}));
        simulator.clearFaults();
    }
    // A search result, asked by id: the search stays as the rider left it.
    typeSearch("M10");
    for (const Failure& f : failures()) {
        SCOPED_TRACE(std::string("search: ") + f.name);
        testing_support::clearToast();
        simulator.clearRequests();
        simulator.setFault("getnearcarinfov4", f.fault);
        tap(rowsOf("M10")[0]);
        awaitFailure(f);
        expectFailed(f, "getnearcarinfov4");
        // After a failure the search stays active and keeps the text the rider typed.
        EXPECT_TRUE(home()->searchDisplay()->isActive());
        EXPECT_EQ(home()->searchBar()->text(), "M10");
        simulator.clearFaults();
    }
    // A refused connection is the client's failure too.
    ASSERT_TRUE(simulator.setRefusing("busApi", true));
    testing_support::clearToast();
    tap(rowsOf("M10")[0]);
    pass();
    EXPECT_EQ(top(), home());
    EXPECT_EQ(testing_support::toast(), "查询失败");
}

TEST_F(HomeSearchTest, ALateOrOddlyEncodedAnswerStillOpensTheLine) {
    launchHome();
    sim::Fault late = fault(sim::Fault::Kind::Delay);
    // An answer delayed by 0.2 s must still open the board.
    late.delay = 0.2;
    const std::pair<const char*, sim::Fault> cases[] = {
        {"late", late},
        {"numbers as text", fault(sim::Fault::Kind::NumbersAsText)},
        {"gzip", fault(sim::Fault::Kind::Gzip)},
    };
    // Each case opens the search again, because the one before ended with a cancel.
    for (const auto& [name, f] : cases) {
        SCOPED_TRACE(name);
        simulator.setFault("getnearcarinfov4", f);
        typeSearch("M10");
        tap(rowsOf("M10")[0]);
        pass();
        auto board = topAs<EleStationViewController>();
        ASSERT_TRUE(board);
        EXPECT_EQ(board->sub()->key(), simLine("M10").directions[0].id);
        simulator.clearFaults();
        linesTab()->popToRootViewController(false);
        tap("取消");
    }
}
