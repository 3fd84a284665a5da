// The stations of a line driven like a rider against the simulator: the numbered
// rows, the header for one and for two directions, the change of direction and its
// failures, and the menu.

#include <gtest/gtest.h>

#include "app/ScreenLinks.h"
#include "bus/StationListViewController.h"
#include "bus/StationMapViewController.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/PopupMenu.h"
#include "bus/LineScreensTesting.h"

using kit::Value;

namespace {

// A screen a link opens, keeping the line direction it was given.
class LinkedScreen : public kit::ViewController {
    KIT_OBJECT;

protected:
    explicit LinkedScreen(std::shared_ptr<SubBus> sub) : sub(std::move(sub)) {}

public:
    std::shared_ptr<SubBus> sub;
};

// The links of the screens this feature cannot see, empty again when the test ends.
struct StationLinksGuard {
    ~StationLinksGuard() {
        ScreenLinks::comments() = nullptr;
        ScreenLinks::corrections() = nullptr;
    }
};

}  // namespace

class StationListTest : public testing_support::LineScreensTest {
protected:
    // The stations screen of that direction of the line, opened as the openers do.
    std::shared_ptr<StationListViewController> openStations(const std::string& name, size_t direction = 0) {
        auto sub = fetchDirection(simLine(name).directions.at(direction).id, name);
        EXPECT_TRUE(sub);
        auto screen = kit::make<StationListViewController>();
        screen->setSub(sub);
        show(screen);
        return screen;
    }
    template <class T>
    std::shared_ptr<T> part(StationListViewController& screen, const std::string& name) {
        return screen.outlet<T>(name);
    }
    std::string label(StationListViewController& screen, const std::string& name) {
        auto found = part<kit::Label>(screen, name);
        return found ? found->text() : "(none)";
    }
    double markerX(StationListViewController& screen) {
        return part<kit::ImageView>(screen, "selectedImageView")->center().x;
    }
    // The centre of a direction label, where the marker stands under it.
    double labelX(StationListViewController& screen, const std::string& name) {
        auto l = part<kit::Label>(screen, name);
        auto marker = part<kit::ImageView>(screen, "selectedImageView");
        return l->convertPointTo(l->bounds().center(), marker->superview().get()).x;
    }
    std::string firstRow(StationListViewController& screen) {
        auto cell = screen.tableView()->cellForRowAtIndexPath({0, 0});
        return cell ? cell->textLabel()->text() : "(none)";
    }
    static std::string rowText(size_t index, const sim::Station& station) {
        return std::to_string(index + 1) + "." + station.name;
    }
};

TEST_F(StationListTest, NumberedRowsUnderTheServiceHoursAndBothDirections) {
    launchHome();
    const sim::Line& line = simLine("21");
    auto screen = openStations("21");
    const auto& stations = line.directions[0].stations;

    EXPECT_EQ(screen->navigationItem()->title(), "21");
    EXPECT_EQ(label(*screen, "timeLabel"), "首末班06:30-22:30 全程2元");
    EXPECT_TRUE(part<kit::View>(*screen, "oneWayView")->isHidden());
    EXPECT_EQ(label(*screen, "leftLabel"), "开往 " + stations.back().name);
    EXPECT_EQ(label(*screen, "rightLabel"), "开往 " + line.directions[1].stations.back().name);
    // The marker stands where the layout put it, under the first direction.
    EXPECT_EQ(markerX(*screen), labelX(*screen, "leftLabel"));

    auto table = screen->tableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), int(stations.size()));
    EXPECT_EQ(firstRow(*screen), rowText(0, stations[0]));
    const int last = int(stations.size()) - 1;
    table->scrollToRowAtIndexPath({0, last}, kit::TableViewScrollPosition::Bottom, false);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, last})->textLabel()->text(), rowText(size_t(last), stations.back()));
    // The console shows the rows as text.
    EXPECT_NE(driver->screenText().find("\"" + rowText(size_t(last), stations.back()) + "\""), std::string::npos);

    // Selecting a row only takes the selection away again.
    simulator.clearRequests();
    tap(rowText(size_t(last), stations.back()));
    pass();
    EXPECT_FALSE(table->indexPathForSelectedRow());
    EXPECT_EQ(top(), screen);
    EXPECT_EQ(simulator.requests().size(), 0u);
}

TEST_F(StationListTest, WithoutTheOppositeTerminalTheSecondButtonNamesTheFirstStation) {
    launchHome();
    auto sub = fetchDirection(simLine("21").directions[0].id, "21");
    ASSERT_TRUE(sub);
    sub->setReturnEndStation("");
    auto screen = kit::make<StationListViewController>();
    screen->setSub(sub);
    show(screen);
    EXPECT_EQ(label(*screen, "rightLabel"), "开往 " + sub->begin_station());
}

TEST_F(StationListTest, ALineRunningOneWayShowsItsEndsAndTheButtonsDoNothing) {
    launchHome();
    const auto& stations = simLine("高峰专线36").directions[0].stations;
    auto screen = openStations("高峰专线36");
    EXPECT_FALSE(part<kit::View>(*screen, "oneWayView")->isHidden());
    for (const char* name : {"oneWayLeftLabel", "oneWayRightLabel"})
        EXPECT_EQ(part<kit::Label>(*screen, name)->textColor(), kit::Color::rgb255(106, 179, 229)) << name;
    EXPECT_EQ(label(*screen, "oneWayLeftLabel"), stations.front().name);
    EXPECT_EQ(label(*screen, "oneWayRightLabel"), stations.back().name);

    simulator.clearRequests();
    auto other = std::dynamic_pointer_cast<kit::Control>(screen->view()->viewWithTag(99));
    ASSERT_TRUE(other);
    other->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    pass();
    EXPECT_EQ(simulator.requests().size(), 0u);
    EXPECT_EQ(screen->currentDirection(), 98);
    EXPECT_FALSE(screen->progressHUD()->isShowing());
}

TEST_F(StationListTest, ChangingDirectionShowsTheOtherOneFromTheTop) {
    launchHome();
    const sim::Line& line = simLine("21");
    auto screen = openStations("21");
    auto first = screen->sub();
    screen->tableView()->setContentOffset({0, 200});

    simulator.clearRequests();
    tap("#99");
    EXPECT_TRUE(screen->progressHUD()->isShowing());
    EXPECT_EQ(screen->selectedDirection(), 99);
    settle();
    auto calls = callsFor("getnearcarinfov4");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].param("sublineid"), std::to_string(line.directions[1].id));
    // Asked without the rider's position.
    EXPECT_FALSE(calls[0].has("lat"));
    EXPECT_FALSE(calls[0].has("lng"));

    pass(0.3);
    EXPECT_FALSE(screen->progressHUD()->isShowing());
    EXPECT_EQ(screen->sub()->key(), line.directions[1].id);
    EXPECT_EQ(screen->currentDirection(), 99);
    EXPECT_EQ(markerX(*screen), labelX(*screen, "rightLabel"));
    EXPECT_EQ(screen->tableView()->contentOffset().y, 0);
    EXPECT_EQ(firstRow(*screen), rowText(0, line.directions[1].stations[0]));
    // The title and the direction texts stay.
    EXPECT_EQ(screen->navigationItem()->title(), "21");
    EXPECT_EQ(label(*screen, "leftLabel"), "开往 " + line.directions[0].stations.back().name);

    // The chosen button again: nothing.
    simulator.clearRequests();
    tap("#99");
    pass();
    EXPECT_EQ(simulator.requests().size(), 0u);

    // And back.
    tap("#98");
    pass(0.3);
    EXPECT_EQ(screen->sub()->key(), first->key());
    EXPECT_EQ(markerX(*screen), labelX(*screen, "leftLabel"));
    EXPECT_EQ(firstRow(*screen), rowText(0, line.directions[0].stations[0]));
}

TEST_F(StationListTest, AFailedChangeKeepsTheDirectionAndTheMarker) {
    launchHome();
    auto screen = openStations("21");
    auto first = screen->sub();
    const double marker = markerX(*screen);
    for (const Failure& f : failures()) {
        if (f.fault.kind == sim::Fault::Kind::DataAsText) continue;  // see below
        SCOPED_TRACE(f.name);
        testing_support::clearToast();
        simulator.clearRequests();
        simulator.setFault("getnearcarinfov4", f.fault);
        tap("#99");
        awaitFailure(f);
        EXPECT_EQ(callsFor("getnearcarinfov4").size(), 1u);
        EXPECT_EQ(screen->sub(), first);
        EXPECT_EQ(screen->currentDirection(), 98);
        EXPECT_EQ(markerX(*screen), marker);
        EXPECT_EQ(firstRow(*screen), rowText(0, simLine("21").directions[0].stations[0]));
        EXPECT_FALSE(screen->progressHUD()->isShowing());
        // The client's toast; a reply without a line says nothing.
        EXPECT_EQ(testing_support::toast(), f.clientToast);
        simulator.clearFaults();
    }
    // The line's file is current, so a reply whose data came as text still brings the
    // other direction from the file: the change goes through.
    simulator.setFault("getnearcarinfov4", fault(sim::Fault::Kind::DataAsText));
    tap("#99");
    pass(0.3);
    EXPECT_EQ(screen->currentDirection(), 99);
    EXPECT_EQ(screen->sub()->key(), simLine("21").directions[1].id);
}

TEST_F(StationListTest, TheMenuOpensTheMapAndTheLinkedRatingsAndCorrections) {
    StationLinksGuard links;
    launchHome();
    auto screen = openStations("21");

    tap("nav_list.png");
    auto menu = kit::PopupMenu::current();
    ASSERT_TRUE(menu);
    std::vector<std::pair<std::string, std::string>> items;
    for (const auto& item : menu->items()) items.emplace_back(item.title, item.image ? item.image->name() : "");
    EXPECT_EQ(items, (std::vector<std::pair<std::string, std::string>>{{"地图", "ele_icon_map.png"},
                                                                      {"评价", "ele_icon_comment.png"},
                                                                      {"纠错", "ele_icon_correction.png"}}));
    // Below the menu button at the right of the bar.
    EXPECT_EQ(menu->arrowTip(), kit::Point(280, 59));
    tap("地图");
    driver->wait(1);
    auto map = topAs<StationMapViewController>();
    ASSERT_TRUE(map);
    EXPECT_EQ(map->sub(), screen->sub());
    linesTab()->popViewController(false);

    // Ratings are linked, corrections not: that entry does nothing.
    ScreenLinks::comments() = [](const std::shared_ptr<SubBus>& sub) { return kit::make<LinkedScreen>(sub); };
    ScreenLinks::corrections() = nullptr;
    tap("nav_list.png");
    tap("纠错");
    driver->wait(1);
    EXPECT_EQ(top(), screen);
    EXPECT_FALSE(kit::PopupMenu::current());
    tap("nav_list.png");
    tap("评价");
    driver->wait(1);
    auto ratings = topAs<LinkedScreen>();
    ASSERT_TRUE(ratings);
    EXPECT_EQ(ratings->sub, screen->sub());
}
