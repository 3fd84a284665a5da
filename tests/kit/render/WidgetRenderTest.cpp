// The kit widgets of the line screens as the renderer draws them over a white screen:
// where their pixels lie and in what colours.

#include <gtest/gtest.h>

#include <memory>

#include "RenderTesting.h"
#include "support/TestWorld.h"
#include "support/UiState.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Text.h"
#include "kit/render/Renderer.h"
#include "kit/ui/ActionSheetStringPicker.h"
#include "kit/ui/Application.h"
#include "kit/ui/AttributedLabel.h"
#include "kit/ui/Button.h"
#include "kit/ui/Device.h"
#include "kit/ui/Drawing.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/PopupMenu.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/SearchDisplayController.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TableViewController.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

namespace {

using namespace kit;
using render_testing::countPixels;
using render_testing::isNear;
using render_testing::Rgb;
using render_testing::rgbAt;

// Passed to renderWindow explicitly, and used by at and count to turn points into pixels.
constexpr int widgetScale = 2;
const Rgb widgetWhite{255, 255, 255};

// Blue is allowed up to 100, so a blue-tinted dark panel still counts as dark.
bool dark(const Rgb& p) { return p.r < 90 && p.g < 90 && p.b < 100; }
bool reddish(const Rgb& p) { return p.r > 150 && p.g < 110 && p.b < 110; }
// Red and green must be within 20 of each other, so dark red or dark blue text does not count as
// blackish.
bool blackish(const Rgb& p) { return p.r < 110 && p.g < 110 && p.b < 110 && std::abs(p.r - p.g) < 20; }

class WidgetRenderTest : public testing_support::WorldTest<testing_support::UiState> {
protected:
    // Each test draws over a new window whose root is an empty view controller.
    void SetUp() override {
        screen = make<ViewController>();
        window = make<Window>();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
    }
    // Dismissing the menu on the way out keeps a menu shown by one test from carrying into the
    // next.
    void TearDown() override { PopupMenu::dismissCurrent(); }

    std::shared_ptr<Image> render() { return renderer.renderWindow(*window, widgetScale); }
    static Rgb at(const Image& image, double x, double y) {
        return rgbAt(image, int(x * widgetScale), int(y * widgetScale));
    }
    // Pixels of a rect given in points that pass the test.
    static int count(const Image& image, const Rect& r, const std::function<bool(const Rgb&)>& test) {
        return countPixels(image, int(r.minX() * widgetScale), int(r.minY() * widgetScale), int(r.maxX() * widgetScale),
                           int(r.maxY() * widgetScale), test);
    }

    std::shared_ptr<ViewController> screen;
    std::shared_ptr<Window> window;
    render::Renderer renderer;
};

TEST_F(WidgetRenderTest, TheMenuArrowPointsAtTheRectangleBelowOrAbove) {
    std::vector<PopupMenuItem> items;
    for (const char* title : {"地图", "评价", "纠错", "分享"}) items.push_back({title, nullptr, {}, nullptr});
    struct Case {
        const char* what;
        Rect rect;
    } cases[] = {{"below the menu button", {230, 5, 100, 54}}, {"above a button at the bottom", {20, 500, 80, 40}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto menu = PopupMenu::show(window, c.rect, items);
        auto image = render();
        Point tip = menu->arrowTip();
        // +1 when the arrow points up, with the panel below the tip, and -1 otherwise, so offsets
        // times toward move from the tip toward the panel; for an up arrow at y 59, y 56 must be
        // white and y 62 lies inside the arrow.
        double toward = menu->arrowDirection() == PopupMenu::ArrowDirection::Up ? 1 : -1;
        // The arrow's point at the rectangle's edge, widening toward the panel.
        EXPECT_TRUE(isNear(at(*image, tip.x, tip.y - 3 * toward), widgetWhite));
        // A 40-point strip half a point high around tip.x, which at scale 2 is one row of pixels.
        auto rowWidth = [&](double y) { return count(*image, {tip.x - 20, y, 40, 0.5}, dark); };
        double nearTip = tip.y + 3 * toward, nearPanel = tip.y + (PopupMenu::arrowSize - 2) * toward;
        EXPECT_GT(rowWidth(nearTip), 0);
        // Nearer the panel the arrow must be more than 10 pixels wider than just below the tip.
        EXPECT_GT(rowWidth(nearPanel), rowWidth(nearTip) + 10);
        // The dark panel, white titles on it, and the screen untouched beside it.
        const Rect& panel = menu->panelFrame();
        EXPECT_TRUE(dark(at(*image, panel.minX() + 4, panel.midY())));
        // The first item's title shows as over 30 light pixels, with both red and green above 200.
        EXPECT_GT(count(*image, menu->itemButtons()[0]->frame(), [](const Rgb& p) { return p.r > 200 && p.g > 200; }),
                  30);
        // Three points left of the panel the screen is untouched white.
        EXPECT_TRUE(isNear(at(*image, panel.minX() - 3, panel.midY()), widgetWhite));
    }
}

TEST_F(WidgetRenderTest, ThePickerSheetDimsTheScreenAndShowsTheChosenRow) {
    // No title, three rows, row 1 chosen at the start, and no callbacks.
    auto picker = ActionSheetStringPicker::showPicker("", {"提前1分钟", "提前2分钟", "提前3分钟"}, 1, nullptr, nullptr,
                                                      window.get());
    auto image = render();
    // The screen above the sheet dimmed to 60 %.
    EXPECT_TRUE(isNear(at(*image, 160, 200), {153, 153, 153}, 2));
    // The bar: its grey, 完成 in the tint at the right, 取消 at the left.
    double barTop = 568 - ActionSheetStringPicker::toolbarHeight - PickerView::defaultHeight;
    EXPECT_TRUE(isNear(at(*image, 160, barTop + 4), {247, 247, 247}));
    Rgb tint{0, 122, 255};
    auto tinted = [&](const Rgb& p) { return isNear(p, tint, 40); };
    // The right and left 80 points of the toolbar each need over 40 pixels within 40 of the tint.
    EXPECT_GT(count(*image, {240, barTop, 80, 44}, tinted), 40);
    EXPECT_GT(count(*image, {0, barTop, 80, 44}, tinted), 40);
    // The selected row black in the middle band; the rows around it fainter.
    double middle = barTop + ActionSheetStringPicker::toolbarHeight + PickerView::defaultHeight / 2;
    // Over 60 blackish pixels in the 24-point band around the middle, none in the 40 points
    // starting 20 below it, yet over 30 pixels with red below 220 there, the fainter neighbouring
    // rows.
    EXPECT_GT(count(*image, {0, middle - 12, 320, 24}, blackish), 60);
    EXPECT_EQ(count(*image, {0, middle + 20, 320, 40}, blackish), 0);
    EXPECT_GT(count(*image, {0, middle + 20, 320, 40}, [](const Rgb& p) { return p.r < 220; }), 30);
    // Cancelling dismisses the sheet so it does not stay on the window.
    picker->cancel();
}

TEST_F(WidgetRenderTest, AnAttributedLabelDrawsItsRangeInItsColourWithinItsMeasuredSize) {
    auto label = make<AttributedLabel>(Rect(10, 100, 300, 44));
    label->setFont(Font::systemFont(14));
    std::string text = "候车站点：火车站";
    label->setText(text);
    // The range {5, 3} covers the last three characters, 火车站: the split below is the width of the
    // first five characters, 候车站点：, and everything after it has to be red.
    label->setTextColor(Color::red(), {5, 3});
    screen->view()->addSubview(label);
    auto image = render();

    // Screen x where the red range begins.
    double split = 10 + Font::systemFont(14).measure("候车站点：").width;
    Rect before(10, 100, split - 10, 44), after(split, 100, 310 - split, 44);
    EXPECT_GT(count(*image, before, blackish), 100);
    EXPECT_EQ(count(*image, before, reddish), 0);
    EXPECT_GT(count(*image, after, reddish), 100);
    EXPECT_EQ(count(*image, after, blackish), 0);
    // Nothing drawn beyond the size the label measures.
    double width = label->sizeThatFits({}).width;
    // Beyond the measured width, no pixel with red below 250 may appear.
    EXPECT_EQ(count(*image, {10 + width, 100, 300 - width, 44}, [](const Rgb& p) { return p.r < 250; }), 0);
}

TEST_F(WidgetRenderTest, TheSearchDisplayDimsBelowTheBarThenShowsItsNoResultsLabel) {
    auto bar = make<SearchBar>(Rect(0, 20, 320, 44));
    screen->view()->addSubview(bar);
    auto display = make<SearchDisplayController>(bar, screen);
    bar->becomeFirstResponder();
    // The dimming fades in.
    EXPECT_TRUE(isNear(at(*render(), 160, 300), widgetWhite));
    RunLoop::main().runFor(1);
    auto image = render();
    EXPECT_TRUE(isNear(at(*image, 160, 300), {153, 153, 153}, 2));
    EXPECT_FALSE(isNear(at(*image, 4, 40), {153, 153, 153}, 2));  // the bar stays bright

    // Typing starts a search; the front subview of the results table is taken as its no-results
    // label.
    bar->textField()->insertText("9");
    auto label = display->searchResultsTableView()->subviews().front();
    image = render();
    // The results table covers the dimming, so (160, 500) is white again.
    EXPECT_TRUE(isNear(at(*image, 160, 500), widgetWhite));
    Rect words = label->convertRectTo(label->bounds(), nullptr);
    // The label's words are mid grey, with red between 80 and 200.
    EXPECT_GT(count(*image, words, [](const Rgb& p) { return p.r < 200 && p.r > 80; }), 50);
    // The empty table draws no row lines around it.
    EXPECT_EQ(count(*image, {0, words.maxY(), 320, 568 - words.maxY()}, [](const Rgb& p) { return p.r < 250; }), 0);
    // Resigning ends the search display before teardown.
    bar->resignFirstResponder();
}

TEST_F(WidgetRenderTest, ATableViewControllerDrawsTheRowsItAnswers) {
    // A grouped table answering two Value1 rows with different titles in section 0.
    class Settings : public TableViewController {
    public:
        Settings() : TableViewController(TableViewStyle::Grouped) {}
        int numberOfRowsInSection(TableView&, int) override { return 2; }
        std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath& ip) override {
            auto cell = make<TableViewCell>(TableViewCellStyle::Value1, "Cell");
            cell->textLabel()->setText(ip.row == 0 ? "定时提醒" : "距离提醒");
            return cell;
        }
    };
    auto settings = make<Settings>();
    window->setRootViewController(settings);
    auto image = render();
    // Every visible cell needs over 50 blackish pixels of title; the size check after the loop
    // keeps it from passing with no cells.
    for (const auto& cell : settings->tableView()->visibleCells()) {
        Rect row = cell->convertRectTo(cell->bounds(), nullptr);
        EXPECT_GT(count(*image, row, blackish), 50) << cell->textLabel()->text();
    }
    EXPECT_EQ(settings->tableView()->visibleCells().size(), 2u);
}

}  // namespace
