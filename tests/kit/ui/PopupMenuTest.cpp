/*
 * Tests the popup menu: where its panel and arrow go relative to the anchor rectangle, and that
 * empty items or a null parent show nothing. Through a driven board screen it also checks that
 * items are tapped by title, outside taps only dismiss, a tap on the arrow keeps the menu up, one
 * menu exists at a time, and an item whose target has gone does nothing. PopupMenu::current tracks
 * the shown menu: showing again replaces it, and dismissCurrent, an item tap or an outside tap
 * clears it.
 */
#include "kit/ui/PopupMenu.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DriverTesting.h"
#include "kit/foundation/Text.h"
#include "kit/ui/Button.h"
#include "kit/ui/Window.h"

using namespace kit;
using namespace kit::testing;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Any 20x20 image serves, since icons are never checked.
ImagePtr icon() { return Image::filled({20, 20}, Color::white()); }

// The arrival board's menu in outline: four items whose action compares the trimmed title.
class BoardScreen : public ViewController {
public:
    void loadView() override {
        auto root = make<View>(Rect(0, 0, 320, 568));
        root->setBackgroundColor(Color::white());
        setView(root);
        auto below = make<Button>(ButtonType::System, Rect(20, 300, 120, 44));
        below->setTitle("下面的按钮");
        below->addTarget(weakSelf(), [this](Control&) { log.push_back("button below"); }, ControlEventTouchUpInside);
        root->addSubview(below);
    }
    void showMenu() {
        std::vector<PopupMenuItem> items;
        // The last title is padded with spaces, and the action trims it. Tests tap the padded
        // title and expect the trimmed one in the log.
        for (const char* title : {"地图", "评价", "纠错", " 分享 "})
            items.push_back({title, icon(), weakSelf(), [this](const PopupMenuItem& item) { onMenu(item); }});
        // The anchor is the board's menu button near the top right; it runs past the 320-wide
        // screen (230 + 100).
        menu = PopupMenu::show(view()->window(), Rect(230, 5, 100, 54), std::move(items));
    }
    void onMenu(const PopupMenuItem& item) { log.push_back(text::trim(item.title)); }

    std::vector<std::string> log;
    std::shared_ptr<PopupMenu> menu;
};

TEST(PopupMenuPlacement, BelowTheRectangleWhenThereIsRoomElseAbove) {
    auto view = make<View>(Rect(0, 0, 320, 568));
    // Three identical items with no target or action, since placement does not depend on them.
    std::vector<PopupMenuItem> items(3, PopupMenuItem{"地图", icon(), {}, nullptr});
    // Worked cases on a 568-tall view: the board button ends at 59 with lots of room below, so the
    // arrow points up with its tip at (280, 59). A rect at 500 to 540 leaves 28 below and 500
    // above, so it points down with its tip at (40, 500). A rect at 60 to 440 has 128 below
    // against 60 above, so it goes below. A rect at 300 to 540 has 28 below against 300 above, so
    // it goes above.
    struct Case {
        const char* what;
        Rect rect;
        PopupMenu::ArrowDirection direction;
        Point tip;
    } cases[] = {
        {"the board's menu button", {230, 5, 100, 54}, PopupMenu::ArrowDirection::Up, {280, 59}},
        {"a button at the bottom", {10, 500, 60, 40}, PopupMenu::ArrowDirection::Down, {40, 500}},
        {"little room either way: the more", {0, 60, 320, 380}, PopupMenu::ArrowDirection::Up, {160, 440}},
        {"less room below than above", {0, 300, 320, 240}, PopupMenu::ArrowDirection::Down, {160, 300}},
    };
    for (const auto& c : cases) {
        auto menu = PopupMenu::show(view, c.rect, items);
        ASSERT_TRUE(menu) << c.what;
        EXPECT_EQ(menu->arrowDirection(), c.direction) << c.what;
        const Rect& panel = menu->panelFrame();
        bool up = c.direction == PopupMenu::ArrowDirection::Up;
        // The tip at the rectangle's edge, or as near as the panel's straight edge allows.
        double edge = PopupMenu::cornerRadius + PopupMenu::arrowSize;
        EXPECT_NEAR(menu->arrowTip().x, std::clamp(c.tip.x, panel.minX() + edge, panel.maxX() - edge), 0.01) << c.what;
        EXPECT_EQ(menu->arrowTip().y, c.tip.y) << c.what;
        // The panel starts arrowSize beyond the tip: below it when the arrow points up, above it
        // when it points down.
        EXPECT_EQ(up ? panel.minY() : panel.maxY(), c.tip.y + (up ? 1 : -1) * PopupMenu::arrowSize) << c.what;
        EXPECT_GE(panel.minX(), PopupMenu::screenMargin) << c.what;
        EXPECT_LE(panel.maxX(), 320 - PopupMenu::screenMargin) << c.what;
        // Items stacked in the panel, in order.
        ASSERT_EQ(menu->itemButtons().size(), 3u);
        // The first item starts at the panel's top and the last ends at its bottom, so the items
        // fill the panel height.
        EXPECT_EQ(menu->itemButtons()[0]->frame().minY(), panel.minY());
        EXPECT_EQ(menu->itemButtons()[2]->frame().maxY(), panel.maxY());
    }
    // The board's button at the right edge: the panel stays on screen and the arrow on
    // the button.
    auto menu = PopupMenu::show(view, {230, 5, 100, 54}, items);
    // The panel is pushed in to the right margin, yet the tip stays at 280, the anchor's middle.
    EXPECT_EQ(menu->panelFrame().maxX(), 320 - PopupMenu::screenMargin);
    EXPECT_EQ(menu->arrowTip().x, 280);
}

TEST(PopupMenuPlacement, NothingToShowShowsNothing) {
    auto view = make<View>(Rect(0, 0, 320, 568));
    // No items, or no view to show in, returns null and adds no subviews.
    EXPECT_FALSE(PopupMenu::show(view, {0, 0, 10, 10}, {}));
    EXPECT_FALSE(PopupMenu::show(nullptr, {0, 0, 10, 10}, {{"地图", nullptr, {}, nullptr}}));
    EXPECT_TRUE(view->subviews().empty());
}

class PopupMenuTest : public DriverFixture {
protected:
    void SetUp() override {
        DriverFixture::SetUp();
        launch(board);
        board->showMenu();
    }
    std::shared_ptr<BoardScreen> board = make<BoardScreen>();
};

TEST_F(PopupMenuTest, ItsItemsAreOnScreenAndTappedByTitle) {
    auto lines = screenLines();
    // The menu is a full-window overlay whose items are buttons.
    EXPECT_THAT(lines, Contains(HasSubstr("PopupMenu (0, 0, 320, 568)")));
    EXPECT_THAT(lines, Contains(HasSubstr("Button (")));
    for (const char* title : {"\"地图\"", "\"评价\"", "\"纠错\"", "\" 分享 \""})
        EXPECT_THAT(lines, Contains(HasSubstr(title))) << title;

    // Tapping an item runs its action with the untrimmed item and takes the whole menu off screen.
    tap(" 分享 ");
    EXPECT_THAT(board->log, ElementsAre("分享"));
    EXPECT_FALSE(PopupMenu::current());
    EXPECT_FALSE(board->menu->superview());
    EXPECT_THAT(screenLines(), Not(Contains(HasSubstr("评价"))));
}

TEST_F(PopupMenuTest, ATapOutsideThePanelOnlyTakesItAway) {
    // Over the screen's own button: the menu takes the touch, the button does not see it.
    EXPECT_FALSE(driver.tap("下面的按钮").ok);
    driver.touchDown({80, 322});
    driver.touchUp({80, 322});
    EXPECT_FALSE(PopupMenu::current());
    EXPECT_TRUE(board->log.empty());
    tap("下面的按钮");
    EXPECT_THAT(board->log, ElementsAre("button below"));
}

TEST_F(PopupMenuTest, ATapOnTheArrowKeepsItUp) {
    Point tip = board->menu->arrowTip();
    // Half an arrow below the tip lands inside the arrow of an up-pointing menu, which counts as
    // part of the menu.
    driver.touchDown({tip.x, tip.y + PopupMenu::arrowSize / 2});
    driver.touchUp({tip.x, tip.y + PopupMenu::arrowSize / 2});
    EXPECT_EQ(PopupMenu::current(), board->menu);
}

TEST_F(PopupMenuTest, OneMenuAtATime) {
    auto first = board->menu;
    board->showMenu();
    EXPECT_NE(board->menu, first);
    EXPECT_EQ(PopupMenu::current(), board->menu);
    EXPECT_FALSE(first->superview());
    auto lines = screenLines();
    // After showing again, exactly one menu is in the view tree.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return text::contains(line, "PopupMenu"); }),
              1);
    PopupMenu::dismissCurrent();
    EXPECT_FALSE(board->menu->superview());
}

TEST_F(PopupMenuTest, AnItemWhoseTargetHasGoneDoesNothing) {
    int runs = 0;
    auto gone = make<View>();
    auto menu = PopupMenu::show(Application::shared().keyWindow(), {0, 0, 50, 50},
                                {{"分享", nullptr, gone, [&](const PopupMenuItem&) { ++runs; }}});
    // Releasing the target's only owner leaves the item with no target. The tap still dismisses
    // the menu, but the action does not run.
    gone.reset();
    tap("分享");
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(PopupMenu::current());
}

}  // namespace
