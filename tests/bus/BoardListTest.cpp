// What the rider sees of the arrival board: the title and the direction header, the
// list with its nearest-bus row that unfolds, the table under the header with or
// without the position message, the one-time guide, the menu and the shared wait.

#include <gtest/gtest.h>

#include "BoardTesting.h"
#include "app/ASApp.h"
#include "app/ScreenLinks.h"
#include "bus/BusViewController.h"
#include "core/LocationManager.h"
#include "kit/foundation/Text.h"
#include "kit/location/LocationSource.h"
#include "kit/ui/AttributedLabel.h"
#include "kit/ui/Button.h"
#include "kit/ui/Device.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/PopupMenu.h"
#include "kit/ui/Window.h"

using board_testing::BoardTest;
using board_testing::madeCar;
using board_testing::madeLine;
using kit::Value;

namespace {

// The colour of the chosen direction's label in the header, and of both end labels of a one-way
// line.
const kit::Color kChosen = kit::Color::rgb255(44, 181, 253);
// The colour of the direction label that is not chosen.
const kit::Color kOther = kit::Color::white(0.6);
// The 18 spaces that start each extra bus row when the nearest-bus row is unfolded.
const std::string kIndent(18, ' ');

// The links are the process's own: a test that fills one empties it again.
struct LinksGuard {
    // The links are process-wide statics, and tests put in closures that capture their own locals
    // by reference; clearing them keeps those closures from outliving the test.
    ~LinksGuard() {
        ScreenLinks::comments() = nullptr;
        ScreenLinks::corrections() = nullptr;
        ScreenLinks::share() = nullptr;
    }
};

}  // namespace

class BoardListTest : public BoardTest {
protected:
    // The text of every row as the board gives it; "" for the title and diagram rows.
    std::vector<std::string> rows(EleStationViewController& board) {
        // Asks the board, as data source, for every row's cell, so rows outside the visible area
        // are read as well.
        auto table = board.outlet<kit::TableView>("tableView");
        std::vector<std::string> texts;
        for (int row = 0; row < table->numberOfRowsInSection(0); ++row)
            texts.push_back(board.cellForRowAtIndexPath(*table, kit::IndexPath::forRow(row, 0))->textLabel()->text());
        return texts;
    }
    std::string accessoryImage(EleStationViewController& board, int row) {
        // Reads the cell the table itself holds, so a row without a cell, or a cell without an
        // image accessory, gives "".
        auto cell = board.outlet<kit::TableView>("tableView")->cellForRowAtIndexPath(kit::IndexPath::forRow(row, 0));
        auto image = cell ? std::dynamic_pointer_cast<kit::ImageView>(cell->accessoryView()) : nullptr;
        return image && image->image() ? image->image()->name() : "";
    }
};

TEST_F(BoardListTest, TheNearestBusRowUnfoldsIntoOneRowPerBus) {
    auto sub = madeLine(10, 6);
    auto board = open(sub);
    // The rider reads the rows on the screen, the diagram's row among them.
    auto showsRow = [&](const std::string& text) {
        // Wraps the text in double quotes, so it matches a whole quoted entry in the screen text
        // rather than part of a longer one.
        return driver->screenText().find("\"" + text + "\"") != std::string::npos;
    };

    struct Case {
        const char* name;
        std::string serviceTime;
        std::vector<std::shared_ptr<Car>> buses;
        std::vector<std::string> folded;
        std::vector<std::string> unfolded;
        bool foldArrow = false;
    };
    // Folded, the rows are the title, the nearest-bus row and the diagram. Unfolding inserts one
    // indented row for each further bus, so in the three-bus case the bus two stations back reads
    // as 4 stations away and the one past the stop reads as having passed.
    const std::vector<Case> cases = {
        {"out of service", "05:00-06:00", {}, {"", "最近的车：不在服务时间", ""}, {"", "最近的车：不在服务时间", ""}},
        // Inside the service hours the diagram puts its placeholder bus on the line, which
        // reads as not yet departed and gives the row its fold arrow.
        {"no bus in service", "00:00-23:59", {}, {"", "最近的车：还没发车", ""}, {"", "最近的车：还没发车", ""}, true},
        {"one bus",
         "00:00-23:59",
         {madeCar(*sub, 31, 3, 1, 125, "粤B 1234")},
         {"", "最近的车：粤B1234还有3站,约2分5秒", ""},
         {"", "最近的车：粤B1234还有3站,约2分5秒", ""},
         true},
        {"three buses",
         "00:00-23:59",
         {madeCar(*sub, 31, 5, 2, 45, "粤B 1234"), madeCar(*sub, 32, 2, 1, 240, "粤B 5678"),
          madeCar(*sub, 33, 8, 1, 0, "粤B 9012")},
         {"", "最近的车：粤B1234即将到站，请做好准备", ""},
         {"", "最近的车：粤B1234即将到站，请做好准备", kIndent + "粤B 5678还有4站,约4分", kIndent + "粤B 9012已经过站", ""},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sub->setService_time(c.serviceTime);
        sub->setCars(c.buses);
        // Service time and cars are replaced for each case, so a reload is needed before the rows
        // show them.
        board->reloadEleView(nullptr);
        EXPECT_EQ(rows(*board), c.folded);
        EXPECT_TRUE(showsRow(c.folded[1]));
        // When the row can fold it shows plan_bottom.png while folded and plan_top.png while open;
        // the out-of-service row shows neither.
        EXPECT_EQ(accessoryImage(*board, 1), c.foldArrow ? "plan_bottom.png" : "");

        ASSERT_TRUE(driver->tap(c.folded[1]).ok);
        EXPECT_TRUE(board->isOpen());
        EXPECT_EQ(rows(*board), c.unfolded);
        for (const auto& text : c.unfolded) EXPECT_TRUE(text.empty() || showsRow(text)) << text;
        EXPECT_EQ(accessoryImage(*board, 1), c.foldArrow ? "plan_top.png" : "");

        // A second tap on the same row folds it again.
        ASSERT_TRUE(driver->tap(c.folded[1]).ok);
        EXPECT_FALSE(board->isOpen());
        EXPECT_EQ(rows(*board), c.folded);
    }

    // The diagram lives in the last row, the title label and the refresh button in the first.
    sub->setCars(cases[3].buses);
    // The last case left the list folded, so this tap unfolds three buses into five rows, with the
    // diagram at row 4.
    ASSERT_TRUE(driver->tap(cases[3].folded[1]).ok);
    auto table = board->outlet<kit::TableView>("tableView");
    auto diagramCell = board->cellForRowAtIndexPath(*table, kit::IndexPath::forRow(4, 0));
    ASSERT_TRUE(diagramCell);
    EXPECT_TRUE(board->stationView()->isDescendantOf(diagramCell.get()));
    // The diagram's row is exactly as tall as the station view's frame.
    EXPECT_EQ(table->rectForRowAtIndexPath(kit::IndexPath::forRow(4, 0)).height(),
              board->stationView()->frame().height());
    auto titleCell = table->cellForRowAtIndexPath(kit::IndexPath::forRow(0, 0));
    EXPECT_TRUE(board->titleLabel()->isDescendantOf(titleCell.get()));
    EXPECT_TRUE(board->refreshButton()->isDescendantOf(titleCell.get()));
    // The point (300, 22) puts the button halfway down the 44-point title row, near its right end.
    EXPECT_EQ(board->refreshButton()->center(), (kit::Point{300, 22}));
    // A change of waiting station folds the list again.
    board->reloadEleView(sub->stations()[4]);
    // The open state is reset even though the same cars remain.
    EXPECT_FALSE(board->isOpen());
}

// Cells are taken again as the list is redrawn every refresh; the title row's views and
// the diagram must never show in another row, also while their own row is out of view.
TEST_F(BoardListTest, TheTitleAndTheDiagramStayInTheirOwnRows) {
    auto sub = madeLine(12, 11);
    std::vector<std::shared_ptr<Car>> cars;
    // Car i stands at station index i and has a wait of 60 * (11 - i) seconds, so car 50, at index
    // 0, is 660 s away, which matches the 11 stations and 11 minutes in the row tapped below.
    for (int i = 0; i < 11; ++i) cars.push_back(madeCar(*sub, 50 + i, i, 1, 60.0 * (11 - i)));
    sub->setCars(cars);
    auto board = open(sub);
    auto table = board->outlet<kit::TableView>("tableView");
    // As tall as the diagram draws itself.
    board->stationView()->setFrame({0, 0, 320, 280});
    // The reload is needed after resizing so that the diagram row takes on the new height.
    board->reloadTableView();
    auto check = [&] {
        // Only visible rows are checked, so at offset 200 the title and the diagram rows can be
        // out of view while their reused cells show other rows.
        for (const auto& path : table->indexPathsForVisibleRows()) {
            auto cell = table->cellForRowAtIndexPath(path);
            EXPECT_EQ(board->titleLabel()->isDescendantOf(cell.get()), path.row == 0) << path.row;
            EXPECT_EQ(board->refreshButton()->isDescendantOf(cell.get()), path.row == 0) << path.row;
            EXPECT_EQ(board->stationView()->isDescendantOf(cell.get()), path.row == 12) << path.row;
        }
    };
    // Unfolded, the diagram's row is out of view.
    ASSERT_TRUE(driver->tap("最近的车：粤B12345还有11站,约11分").ok);
    // Title, the nearest-bus row, ten indented rows and the diagram make 13 rows, with the diagram
    // at row 12.
    ASSERT_EQ(table->numberOfRowsInSection(0), 13);
    check();
    // The rider scrolls down and back, and refreshes come in between.
    for (double offset : {200.0, 0.0, 200.0}) {
        SCOPED_TRACE(offset);
        table->setContentOffset({0, offset});
        table->layoutIfNeeded();
        check();
        // A refresh between scrolls hands the cells out again, which is where a stray title or
        // diagram would show up.
        board->reloadTableView();
        check();
    }
}

TEST_F(BoardListTest, TheTitleRowShowsTheWaitingStationInRed) {
    auto sub = madeLine(10, 3);
    auto board = open(sub);
    auto label = board->titleLabel();
    EXPECT_EQ(label->text(), "候车站点：大冲");
    EXPECT_EQ(label->frame(), (kit::Rect{14, 0, 250, 44}));
    // The five-character prefix, indices 0 to 4, stays black; the station name from index 5 on is
    // red.
    EXPECT_EQ(label->textColorAt(0), kit::Color::black());
    EXPECT_EQ(label->textColorAt(4), kit::Color::black());
    EXPECT_EQ(label->textColorAt(5), kit::Color::red());
    EXPECT_EQ(label->textColorAt(6), kit::Color::red());

    sub->setReferStation(nullptr);
    board->reloadTableView();
    // With no waiting station the label keeps only the prefix.
    EXPECT_EQ(label->text(), "候车站点：");
}

TEST_F(BoardListTest, TheHeaderShowsBothDirectionsOrTheEndsOfAOneWayLine) {
    struct Case {
        const char* name;
        int direction;
        int64_t returnKey;
        std::string returnEnd;
        std::string originalName;
        std::string left, right;
        int chosen;
    };
    // Direction 0 selects 98 and direction 1 selects 99. A return key of 0 makes the line one-way.
    // With no return terminal, the right label falls back to the name the one-way view shows at
    // its left end.
    const Case cases[] = {
        {"outward", 0, 9002, "蛇口港", "", "开往 购物公园", "开往 蛇口港", 98},
        {"no terminal of the way back", 0, 9002, "", "", "开往 购物公园", "开往 南头古城", 98},
        {"the way back", 1, 9002, "蛇口港", "101", "开往 蛇口港", "开往 购物公园", 99},
        {"one way", 0, 0, "", "", "", "", 98},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sub = madeLine(12, 4);
        sub->setDirection(c.direction);
        sub->setReturnKey(c.returnKey);
        sub->setReturnEndStation(c.returnEnd);
        sub->setOriginal_name(c.originalName);
        auto board = open(sub);
        // The title gets the "(原…)" suffix only when an original name is set.
        EXPECT_EQ(board->title(), c.originalName.empty() ? "12路" : "12路(原101)");
        EXPECT_EQ(board->currentDirection(), c.chosen);
        EXPECT_EQ(board->selectedDirection(), c.chosen);
        auto oneWay = board->outlet<kit::View>("oneWayView");
        auto left = board->outlet<kit::Label>("leftLabel"), right = board->outlet<kit::Label>("rightLabel");
        if (c.returnKey == 0) {
            EXPECT_FALSE(oneWay->isHidden());
            for (auto [outlet, text] : {std::pair{"oneWayLeftLabel", "南头古城"}, std::pair{"oneWayRightLabel", "购物公园"}}) {
                auto label = board->outlet<kit::Label>(outlet);
                EXPECT_EQ(label->text(), text);
                EXPECT_EQ(label->textColor(), kChosen);
            }
        } else {
            EXPECT_TRUE(oneWay->isHidden());
            EXPECT_EQ(left->text(), c.left);
            EXPECT_EQ(right->text(), c.right);
            // With 99 the marker image is centred under the right label, otherwise under the left
            // one.
            auto chosen = c.chosen == 99 ? right : left, other = c.chosen == 99 ? left : right;
            EXPECT_EQ(board->outlet<kit::View>("selectedImageView")->center().x, chosen->center().x);
            EXPECT_EQ(chosen->textColor(), kChosen);
            EXPECT_EQ(other->textColor(), kOther);
        }
        // Popping back lets the next case open a new board on a fresh line.
        lineTab()->popToRootViewController(false);
    }
}

TEST_F(BoardListTest, TheMessageUnderTheListShowsWhileNoPositionIsKnown) {
    const kit::Device& device = kit::Device::current();
    // The table starts at y 47; its height without the message is the application frame height
    // less 44, 53 and 47.
    const double full = device.applicationFrame().height() - 44 - 53 - 47;
    for (bool located : {false, true}) {
        SCOPED_TRACE(located ? "position known" : "no position");
        if (located) {
            // A fix is delivered and updates are started, and wait(0) lets the manager take the
            // fix before the board opens.
            kit::LocationSource::deliverFix(kit::Location(22.54, 113.95));
            LocationManager::sharedManager()->startUpdatingLocation();
            driver->wait(0);
            ASSERT_TRUE(LocationManager::sharedManager()->location());
        }
        auto board = openLine();
        auto table = board->outlet<kit::TableView>("tableView");
        auto message = board->outlet<kit::View>("msgView");
        waitAnswered(0.5);
        if (located) {
            EXPECT_EQ(table->frame(), (kit::Rect{0, 47, device.screenSize.width, full}));
            EXPECT_FALSE(message->superview());
        } else {
            const double height = message->frame().height();
            // Without a position the message takes its own height from the table and sits right
            // below it, so the two together fill the full height.
            EXPECT_EQ(table->frame(), (kit::Rect{0, 47, device.screenSize.width, full - height}));
            EXPECT_EQ(message->frame(), (kit::Rect{0, table->frame().maxY(), device.screenSize.width, height}));
            EXPECT_EQ(message->superview(), board->view());
            // A change of waiting station answered lays the table out again without it.
            board->changeStation(board->sub()->stations()[7]);
            // Once the station change is answered, the message is removed and the table grows back
            // to the full height.
            waitAnswered(0.3);
            EXPECT_FALSE(message->superview());
            EXPECT_EQ(table->frame().height(), full);
        }
        lineTab()->popToRootViewController(false);
    }
}

TEST_F(BoardListTest, TheGuideShowsUntilItIsTappedOnce) {
    auto& defaults = kit::UserDefaults::standard();
    for (double height : {568.0, 480.0}) {
        SCOPED_TRACE(height);
        kit::Device::current().screenSize.height = height;
        // The flag is turned on before every open so the guide shows on each screen size.
        defaults.setBool(true, "kUDGuideEle");
        auto board = open(madeLine(10, 4));
        // Screens taller than 500 points use the "-h" picture.
        const std::string image = height > 500 ? "guide_ele-h.png" : "guide_ele.png";
        auto guide = driver->find(image);
        ASSERT_TRUE(guide) << "over the whole screen";
        EXPECT_EQ(guide->superview(), kit::Application::shared().keyWindow());
        EXPECT_EQ(guide->frame(), (kit::Rect{0, 0, 320, height}));
        EXPECT_EQ(guide->alpha(), 1);
        driver->wait(1);  // faded in
        ASSERT_TRUE(driver->tap(image).ok);
        // The tap clears the flag, and the reload shows that it was also written to storage.
        EXPECT_FALSE(defaults.boolForKey("kUDGuideEle"));
        defaults.reload();
        EXPECT_FALSE(defaults.boolForKey("kUDGuideEle")) << "synchronized";
        driver->wait(0.9);
        // Still attached 0.9 s after the tap and gone 0.2 s later, so the fade-out ends between
        // 0.9 and 1.1 s.
        EXPECT_TRUE(guide->superview()) << "fading out";
        driver->wait(0.2);
        EXPECT_FALSE(guide->superview());

        lineTab()->popToRootViewController(false);
        open(madeLine(10, 4));
        // The cleared flag keeps the guide from showing when the board is opened again.
        EXPECT_FALSE(driver->find(image)) << "once only";
        lineTab()->popToRootViewController(false);
    }
}

TEST_F(BoardListTest, TheMenuOpensTheBusMapAndTheLinkedScreens) {
    LinksGuard links;
    auto sub = madeLine(10, 4);
    auto board = open(sub);

    auto tapped = driver->tap("nav_list.png");
    ASSERT_TRUE(tapped.ok) << tapped.message;
    auto menu = kit::PopupMenu::current();
    ASSERT_TRUE(menu);
    std::vector<std::string> titles, images;
    for (const auto& item : menu->items()) {
        titles.push_back(item.title);
        images.push_back(item.image ? item.image->name() : "");
    }
    // Four entries in a fixed order, each with its own icon.
    EXPECT_EQ(titles, (std::vector<std::string>{"地图", "评价", "纠错", "分享"}));
    EXPECT_EQ(images, (std::vector<std::string>{"ele_icon_map.png", "ele_icon_comment.png",
                                                "ele_icon_correction.png", "ele_icon_share.png"}));
    EXPECT_EQ(menu->superview(), kit::Application::shared().keyWindow());
    kit::PopupMenu::dismissCurrent();

    // Entries whose links are empty do nothing.
    ScreenLinks::comments() = nullptr;
    ScreenLinks::corrections() = nullptr;
    ScreenLinks::share() = nullptr;
    // With all three links empty, each of those entries leaves the board on top.
    for (const char* title : {"评价", "纠错", "分享"}) {
        ASSERT_TRUE(driver->tap("nav_list.png").ok);
        ASSERT_TRUE(driver->tap(title).ok);
        driver->wait(1);
        EXPECT_EQ(lineTab()->topViewController(), board) << title;
    }

    std::shared_ptr<SubBus> commented;
    // The comments link gets the board's line and returns a screen, which is then pushed above the
    // board.
    ScreenLinks::comments() = [&](const std::shared_ptr<SubBus>& line) {
        commented = line;
        return kit::make<kit::ViewController>();
    };
    ASSERT_TRUE(driver->tap("nav_list.png").ok);
    ASSERT_TRUE(driver->tap("评价").ok);
    driver->wait(1);
    EXPECT_EQ(commented, sub);
    EXPECT_NE(lineTab()->topViewController(), board);
    // Returns to the board so the map entry is opened from it.
    lineTab()->popToViewController(board, false);

    ASSERT_TRUE(driver->tap("nav_list.png").ok);
    ASSERT_TRUE(driver->tap("地图").ok);
    driver->wait(1);
    auto map = std::dynamic_pointer_cast<BusViewController>(lineTab()->topViewController());
    ASSERT_TRUE(map);
    // The map entry pushes a BusViewController for the board's own line direction.
    EXPECT_EQ(map->sub(), sub) << "the board's own line direction";
}

TEST_F(BoardListTest, SharingAWaitTellsTheFirstBusesTime) {
    LinksGuard links;
    // Named as the operator names it; the text adds the "路".
    auto sub = madeLine(10, 4, "12");
    auto board = open(sub);
    struct Case {
        std::vector<double> waits;
        std::string text;
    };
    // Only the first car's wait counts: 125 s gives minutes and seconds, exactly 120 s gives
    // minutes only, and 45 s gives seconds only. A first wait of 0, even with a 60 s car behind
    // it, or no car at all gives "".
    const Case cases[] = {
        {{125, 30}, "还有2分5秒"}, {{120}, "还有2分"}, {{45}, "还有45秒"}, {{0, 60}, ""}, {{}, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::shared_ptr<Car>> cars;
        // Car ids run 40, 41, and so on, all at station index 1.
        for (double wait : c.waits) cars.push_back(madeCar(*sub, 40 + int64_t(cars.size()), 1, 1, wait));
        sub->setCars(cars);
        EXPECT_EQ(board->waitText(), c.text) << c.waits.size();
    }

    std::string body;
    kit::Size picture;
    kit::ViewController* presenter = nullptr;
    // The share link records the text, the image's size and the presenting controller, so each can
    // be checked after the tap.
    ScreenLinks::share() = [&](const std::string& text, const std::shared_ptr<kit::Image>& image,
                               kit::ViewController& from) {
        body = text;
        picture = image ? image->size() : kit::Size{};
        presenter = &from;
    };
    // A single car 125 s away, so the shared text says 2 minutes 5 seconds.
    sub->setCars({madeCar(*sub, 41, 1, 1, 125)});
    ASSERT_TRUE(driver->tap("nav_list.png").ok);
    ASSERT_TRUE(driver->tap("分享").ok);
    auto app = ASApp::shareApp();
    // The body joins the operator's name "12" with "路", the wait text, and both download URLs
    // taken from the app.
    EXPECT_EQ(body, "我在等12路公交车,还有2分5秒车就来啦! @朗途公交 查公交到站时间,上班准点不迟到,亲测很准!"
                    "下载应用分享到微博送iPad. 安卓 " +
                        app->androidDownloadURL() + " iPhone " + app->downloadURL() + " ");
    // The image is a snapshot of the board, as large as its view's frame.
    EXPECT_EQ(picture, board->view()->frame().size) << "a snapshot of the board";
    EXPECT_EQ(presenter, board.get());
}
