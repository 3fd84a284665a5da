// The lines through a station, opened from the stations tab as a rider does, against
// the in-process simulator: order, wait texts, the refresh cycle, opening a line.

#include <gtest/gtest.h>

#include "app/ASTableViewController.h"
#include "bus/EleStationViewController.h"
#include "bus/LineByStationViewController.h"
#include "bus/StationListViewController.h"
#include "bus/StationViewController.h"
#include "core/LocationManager.h"
#include "core/PublicDevice.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Text.h"
#include "kit/location/LocationSource.h"
#include "kit/services/Statistics.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableViewCell.h"
#include "support/AppTesting.h"
#include "transfer/StationTransferViewController.h"
#include "util/StringHelpers.h"
#include "support/Shots.h"

using kit::Value;
using sim::Fault;
using testing_support::AppTest;
using testing_support::clearToast;
using testing_support::toast;

namespace {

Fault reply(const Value& data) {
    Fault f;
    f.kind = Fault::Kind::Body;
    f.body = Value::dictionary({{"success", true}, {"data", data}}).toJSON();
    return f;
}

Value line(const char* name, Value isopen, Value waitTime = 120) {
    Value entry = Value::dictionary({{"id", 1}, {"line_name", name}, {"end_station", "终点站"}, {"wait_time", waitTime}});
    if (!isopen.isNull()) entry.set("isopen", isopen);
    return entry;
}

struct Row {
    std::string name, detail, time;
    kit::Color timeColor;
    bool clockShown = false;
    double clockX = 0;
    // Between the end of the wait text and the place of the row's chevron, in points.
    double roomBeforeChevron = 0;
};

Row rowOf(kit::TableViewCell& cell) {
    Row row;
    row.name = cell.textLabel()->text();
    row.detail = cell.detailTextLabel()->text();
    auto time = std::dynamic_pointer_cast<kit::Label>(
        cell.contentView()->viewWithTag(LineByStationViewController::timeLabelTag));
    auto clock = cell.contentView()->viewWithTag(LineByStationViewController::clockTag);
    if (time) {
        row.time = time->isHidden() ? "" : time->text();
        row.timeColor = time->textColor();
        cell.layoutSubviews();
        row.roomBeforeChevron = cell.accessoryRect().minX() - time->convertRectTo(time->bounds(), &cell).maxX();
    }
    if (clock) {
        row.clockShown = !clock->isHidden();
        row.clockX = clock->frame().x();
    }
    return row;
}

std::vector<std::string> lineNames(const kit::TableView& table) {
    std::vector<std::string> names;
    for (const auto& cell : table.visibleCells()) names.push_back(cell->textLabel()->text());
    return names;
}

const char* const kShenzhen = "860515";

}  // namespace

class LineByStationTest : public AppTest {
protected:
    std::shared_ptr<kit::NavigationController> navigation() {
        return std::dynamic_pointer_cast<kit::NavigationController>(
            delegate()->tabBarController()->viewControllers().at(1));
    }
    std::shared_ptr<StationViewController> tab() {
        return std::dynamic_pointer_cast<StationViewController>(navigation()->viewControllers().front());
    }

    // Launches, finds the station by typing its name and picks it; the first answer
    // about its lines is the given one when there is one.
    std::shared_ptr<LineByStationViewController> openLines(const std::string& station,
                                                           std::optional<Value> firstAnswer = std::nullopt) {
        if (!driver) {
            launch();
            guideAlreadySeen();
            settle();
            EXPECT_TRUE(driver->tap("站点").ok);
        }
        EXPECT_TRUE(driver->tap("@searchBar").ok);
        EXPECT_TRUE(driver->type(station));
        settle();
        if (firstAnswer) simulator.setFault("get_line_by_station", reply(*firstAnswer));
        EXPECT_TRUE(driver->tap(station).ok);
        settle();
        // The slide in.
        kit::RunLoop::main().runFor(0.5);
        return std::dynamic_pointer_cast<LineByStationViewController>(navigation()->topViewController());
    }

    size_t calls(const std::string& operation) {
        size_t n = 0;
        for (const auto& call : simulator.requests()) n += call.operation() == operation;
        return n;
    }
    std::vector<sim::Call> callsOf(const std::string& operation) {
        std::vector<sim::Call> found;
        for (const auto& call : simulator.requests())
            if (call.operation() == operation) found.push_back(call);
        return found;
    }
    // A touch on the row, as the rider's finger.
    void tapRow(const kit::TableView& table, int row) {
        auto cell = table.cellForRowAtIndexPath({0, row});
        ASSERT_TRUE(cell);
        const kit::Point center = cell->convertPointTo(cell->bounds().center(), nullptr);
        driver->touchDown(center);
        driver->touchUp(center);
    }
    // Lets the clock run and the refresh it may start be answered.
    void pass(double seconds) {
        kit::RunLoop::main().runFor(seconds);
        settle();
    }

    // A station of a line without real-time service, where the line does not end.
    const sim::Station& stationOfAClosedLine() {
        for (const sim::Line* l : simulator.city().linesOf(kShenzhen))
            if (!l->open && l->directions[0].stations.size() > 3) return l->directions[0].stations[1];
        ADD_FAILURE() << "no line without real-time service";
        return simulator.city().lines().front().directions[0].stations[0];
    }
};

TEST_F(LineByStationTest, LinesWithServiceComeFirstThenByNameCharacterByCharacter) {
    auto screen = openLines("华强站", Value::array({line("2路", true), line("B2", false), line("10路", 1),
                                                    line("M1", Value()), line("高峰专线3", true), line("1路", 0)}));
    ASSERT_TRUE(screen);
    EXPECT_EQ(lineNames(*screen->tableView()),
              (std::vector<std::string>{"10路", "2路", "高峰专线3", "1路", "B2", "M1"}));
    EXPECT_EQ(screen->titleLabel()->text(), "共 6 条线路");
    EXPECT_EQ(screen->datas(), screen->alls());
}

TEST_F(LineByStationTest, WaitTextsColoursAndTheClock) {
    struct Case {
        const char* name;
        Value isopen, wait;
        const char* text;
    };
    const Case cases[] = {
        {"A1", true, 60, "即将到站"},   {"A2", true, 61, "1分钟"},        {"A3", true, 119, "1分钟"},
        {"A4", true, 120, "2分钟"},     {"A5", true, 99999, "还没发车"}, {"A6", true, Value(), "即将到站"},
        {"A7", true, 0, "即将到站"},    {"A8", false, 61, "未开通"},     {"A9", Value(), 99999, "未开通"},
    };
    Value entries = Value::array();
    for (const Case& c : cases) {
        Value entry = line(c.name, c.isopen, c.wait);
        if (c.wait.isNull()) entry.remove("wait_time");
        entries.append(entry);
    }
    auto screen = openLines("华强站", entries);
    ASSERT_TRUE(screen);
    const auto cells = screen->tableView()->visibleCells();
    ASSERT_EQ(cells.size(), std::size(cases));
    const kit::Font timeFont = kit::Font::systemFont(kit::Font::smallSystemFontSize());
    for (size_t i = 0; i < cells.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        Row row = rowOf(*cells[i]);
        EXPECT_EQ(row.name, c.name);
        EXPECT_EQ(row.detail, "开往 终点站");
        EXPECT_EQ(row.time, c.text);
        const bool open = c.isopen.asBool();
        EXPECT_EQ(row.timeColor, open ? LineByStationViewController::waitColor() : kit::Color::gray());
        EXPECT_EQ(row.clockShown, open);
        if (open) {
            EXPECT_DOUBLE_EQ(row.clockX, 320 - 50 - widthWithFont(c.text, timeFont, 12));
        }
        EXPECT_GE(row.roomBeforeChevron, 0) << "the right-aligned text stays out of the chevron's place";
        EXPECT_EQ(cells[i]->backgroundColor(), kit::Color::white());
    }
    testing_support::keepShot(*driver, "lines-through-station");
}

TEST_F(LineByStationTest, RefreshesTenSecondsAfterEachAnswer) {
    auto screen = openLines("华强站");
    ASSERT_TRUE(screen);
    const Value first = screen->alls();
    EXPECT_EQ(calls("get_line_by_station"), 1u);
    pass(9.4);
    EXPECT_EQ(calls("get_line_by_station"), 1u);
    pass(0.1);
    ASSERT_EQ(calls("get_line_by_station"), 2u);
    EXPECT_EQ(callsOf("get_line_by_station")[1].param("station_name"), "华强站");
    EXPECT_FALSE(screen->hud()->isShowing()) << "automatic refreshes show no overlay";

    // An empty answer and a failed one keep the list; the cycle goes on after each.
    simulator.setFault("get_line_by_station", reply(Value::array()));
    pass(10);
    EXPECT_EQ(calls("get_line_by_station"), 3u);
    EXPECT_EQ(screen->alls().size(), first.size());
    EXPECT_EQ(toast(), "");
    Fault failure;
    failure.status = 500;
    simulator.setFault("get_line_by_station", failure);
    pass(10);
    EXPECT_EQ(calls("get_line_by_station"), 4u);
    EXPECT_EQ(toast(), "查询失败");
    EXPECT_EQ(screen->alls().size(), first.size());
    pass(10);
    EXPECT_EQ(calls("get_line_by_station"), 5u);
    // The buses have moved on: the list follows the latest answer.
    simulator.setFault("get_line_by_station", reply(Value::array({line("9路", true, 300)})));
    pass(10);
    EXPECT_EQ(lineNames(*screen->tableView()), std::vector<std::string>{"9路"});
    EXPECT_EQ(screen->titleLabel()->text(), "共 1 条线路");
    // One timer only: a request every ten seconds, no more.
    const size_t before = calls("get_line_by_station");
    for (int i = 0; i < 3; ++i) pass(10);
    pass(9.9);
    EXPECT_EQ(calls("get_line_by_station"), before + 3);
}

TEST_F(LineByStationTest, ADirectionTapStopsTheAutomaticRefreshUntilShakenOrShownAgain) {
    auto screen = openLines("华强站");
    ASSERT_TRUE(screen);
    auto right = screen->outlet<kit::Button>("rightButton");
    auto left = screen->outlet<kit::Button>("leftButton");
    ASSERT_TRUE(right && left);
    screen->changeDirection(*right);
    EXPECT_EQ(screen->currentDirection(), LineByStationViewController::rightDirection);
    EXPECT_EQ(screen->outlet<kit::ImageView>("selectedImageView")->center().x, right->center().x);
    pass(30);
    EXPECT_EQ(calls("get_line_by_station"), 1u);

    // A shake asks at once, with the overlay, and the cycle starts again.
    driver->shake();
    EXPECT_EQ(kit::Application::shared().playedSystemSounds().back(), 1307);
    EXPECT_TRUE(screen->hud()->isShowing());
    settle();
    EXPECT_EQ(calls("get_line_by_station"), 2u);
    pass(1);
    EXPECT_FALSE(screen->hud()->isShowing());
    pass(9);
    EXPECT_EQ(calls("get_line_by_station"), 3u);

    // The same direction again changes nothing; the other stops the cycle again.
    screen->changeDirection(*right);
    pass(10);
    EXPECT_EQ(calls("get_line_by_station"), 4u);
    screen->changeDirection(*left);
    pass(30);
    EXPECT_EQ(calls("get_line_by_station"), 4u);

    // A screen on top and back again: shown again, it refreshes once more, and keeps
    // refreshing while a screen lies over it.
    navigation()->pushViewController(kit::make<kit::ViewController>(), false);
    pass(10);
    EXPECT_EQ(calls("get_line_by_station"), 4u);
    navigation()->popViewController(false);
    pass(10);
    EXPECT_EQ(calls("get_line_by_station"), 5u);
    navigation()->pushViewController(kit::make<kit::ViewController>(), false);
    pass(10);
    EXPECT_EQ(calls("get_line_by_station"), 6u);
}

TEST_F(LineByStationTest, OpensALineWithRealTimeOnItsBoardAndOneWithoutOnItsStations) {
    auto screen = openLines("华强站");
    ASSERT_TRUE(screen);
    const Value entry = screen->datas()[0];
    ASSERT_TRUE(entry["isopen"].asBool());
    tapRow(*screen->tableView(), 0);
    EXPECT_TRUE(screen->hud()->isShowing());
    settle();
    kit::RunLoop::main().runFor(0.5);
    auto sent = callsOf("getnearcarinfov4");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].param("sublineid"), entry["id"].description());
    EXPECT_EQ(sent[0].param("lat"), kit::text::format("%.6f", entry["station"]["lat"].asDouble()));
    EXPECT_EQ(sent[0].param("lng"), kit::text::format("%.6f", entry["station"]["lng"].asDouble()));
    auto board = std::dynamic_pointer_cast<EleStationViewController>(navigation()->topViewController());
    ASSERT_TRUE(board);
    ASSERT_TRUE(board->sub());
    EXPECT_EQ(board->sub()->key(), entry["id"].asInt64());
    EXPECT_TRUE(board->sub()->isOpen());
    // The station handed over became the board's waiting station.
    ASSERT_TRUE(board->sub()->referStation());
    EXPECT_EQ(board->sub()->referStation()->name(), "华强站");
    EXPECT_TRUE(board->hidesBottomBarWhenPushed());
    EXPECT_FALSE(screen->hud()->isShowing());

    // A line without real-time service opens on its stations.
    navigation()->popToRootViewController(false);
    kit::RunLoop::main().runFor(1);
    ASSERT_TRUE(driver->tap("取消").ok);
    const sim::Station& station = stationOfAClosedLine();
    auto closed = openLines(station.name);
    ASSERT_TRUE(closed);
    const Value last = closed->datas()[closed->datas().size() - 1];
    ASSERT_FALSE(last["isopen"].asBool());
    tapRow(*closed->tableView(), int(closed->datas().size()) - 1);
    settle();
    kit::RunLoop::main().runFor(0.5);
    auto stations = std::dynamic_pointer_cast<StationListViewController>(navigation()->topViewController());
    ASSERT_TRUE(stations);
    EXPECT_EQ(stations->sub()->key(), last["id"].asInt64());
    EXPECT_FALSE(stations->sub()->isOpen());
    EXPECT_TRUE(stations->hidesBottomBarWhenPushed());
}

TEST_F(LineByStationTest, ALineThatCannotBeOpenedSaysSoAndAnUnknownPlaceGoesAsZeros) {
    // No station position in the entry and no device position either.
    auto screen = openLines("华强站", Value::array({line("26路", true)}));
    ASSERT_TRUE(screen);
    Fault candidates;
    candidates.kind = Fault::Kind::Body;
    candidates.body = R"({"success": true, "tm": 0, "data": {"lines": [{"id": 1, "name": "26路"}, {"id": 2, "name": "26路"}]}})";
    simulator.setFault("getnearcarinfov4", candidates);
    ASSERT_TRUE(driver->tap("26路").ok);
    settle();
    kit::RunLoop::main().runFor(0.5);
    EXPECT_EQ(toast(), "没有找到线路，请重新搜索");
    EXPECT_EQ(navigation()->topViewController(), screen);
    EXPECT_FALSE(screen->hud()->isShowing());
    auto sent = callsOf("getnearcarinfov4");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].param("lat"), "0.000000");
    EXPECT_EQ(sent[0].param("lng"), "0.000000");
    kit::RunLoop::main().runFor(0.5);  // the overlay fades out

    // A reply whose data came as text, with no file of the line stored, builds a
    // direction without an id: no line to open either.
    clearToast();
    Fault asText;
    asText.kind = Fault::Kind::Body;
    asText.body = R"({"success": true, "tm": 0, "data": "{\"id\": 1}"})";
    simulator.setFault("getnearcarinfov4", asText);
    ASSERT_TRUE(driver->tap("26路").ok);
    settle();
    kit::RunLoop::main().runFor(0.5);
    EXPECT_EQ(toast(), "没有找到线路，请重新搜索");
    EXPECT_EQ(navigation()->topViewController(), screen);
    kit::RunLoop::main().runFor(0.5);

    // With a device position, the converted position goes instead.
    const kit::Location fix(22.55, 114.06);
    kit::LocationSource::deliverFix(fix);
    kit::RunLoop::main().runFor(0);
    LocationManager::sharedManager()->startUpdatingLocation();
    kit::RunLoop::main().runFor(0);
    ASSERT_TRUE(LocationManager::sharedManager()->location());
    clearToast();
    Fault failure;
    failure.status = 500;
    simulator.setFault("getnearcarinfov4", failure);
    ASSERT_TRUE(driver->tap("26路").ok);
    settle();
    kit::RunLoop::main().runFor(0.5);
    const kit::Coordinate2D position = Public::baiduCoorForWgs84(fix.coordinate());
    sent = callsOf("getnearcarinfov4");
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2].param("lat"), kit::text::format("%.6f", position.latitude));
    EXPECT_EQ(sent[2].param("lng"), kit::text::format("%.6f", position.longitude));
    // A failure shows only the client's toast and stays.
    EXPECT_EQ(toast(), "查询失败");
    EXPECT_EQ(navigation()->topViewController(), screen);
}

// The sound form: the cycle ends with the screen, and an answer on its way then
// reaches nobody.
TEST_F(LineByStationTest, LeavingEndsTheRefreshCycle) {
    std::weak_ptr<LineByStationViewController> weak = openLines("华强站");
    ASSERT_TRUE(weak.lock());
    // A refresh still on its way when the rider leaves, and one that fails: the
    // simulator holds it until the rider has left, then drops its connection.
    Fault silent;
    silent.kind = Fault::Kind::Timeout;
    simulator.setFault("get_line_by_station", silent);
    kit::RunLoop::main().runFor(10);
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return calls("get_line_by_station") == 2; }));
    ASSERT_TRUE(driver->tap("nav_back.png").ok);
    simulator.clearFaults();
    settle();
    pass(60);
    EXPECT_EQ(calls("get_line_by_station"), 2u);
    EXPECT_EQ(toast(), "") << "the failure reached nobody";
    EXPECT_TRUE(weak.expired()) << "nothing keeps the screen alive";
}

TEST_F(LineByStationTest, StartAndEndOpenTheStationToStationFormWithThisStation) {
    auto screen = openLines("华强站");
    ASSERT_TRUE(screen);
    // Through the link the launch fills, the form opens with this station as start or end.
    const std::pair<const char*, bool> cases[] = {{"设为起点", true}, {"设为终点", false}};
    for (const auto& [button, asStart] : cases) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(driver->tap(button).ok);
        kit::RunLoop::main().runFor(0.5);
        auto form = std::dynamic_pointer_cast<StationTransferViewController>(navigation()->topViewController());
        ASSERT_TRUE(form);
        EXPECT_EQ(form->startNode(), asStart ? "华强站" : "");
        EXPECT_EQ(form->endNode(), asStart ? "" : "华强站");
        navigation()->popViewController(false);
        kit::RunLoop::main().runFor(0.5);
    }
    const std::string events = kit::paths::readFile(kit::services::Statistics::logPath()).value_or("");
    EXPECT_NE(events.find("startTransfer"), std::string::npos);
    EXPECT_NE(events.find("endTransfer"), std::string::npos);
    EXPECT_NE(events.find("stationSearch"), std::string::npos);
}
