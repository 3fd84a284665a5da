/*
 * Tests an ASTableViewController that, the first time it is shown, hides the system tab bar and
 * lays its own bar over the same frame. The bar holds a background view, one slide marker and one
 * button per tab, and a "more" marker. The fixture builds tab roots in navigation controllers,
 * hands them to the shell and makes a window key so the shell appears. Tests then act through
 * window touches and default-center notifications and read back the bar's views, the selection and
 * the navigation stacks. A separate test renders a UIBadgeView on its own to check its width and
 * fill.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ASTableViewController.h"
#include "app/UIBadgeView.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Device.h"
#include "kit/ui/GraphicsContext.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/Window.h"
#include "support/TestWorld.h"
#include "support/UiState.h"

namespace {

// Every unselected tab title must have exactly this colour, while the selected title is white;
// expectSelected compares with exact equality.
const kit::Color unselectedTitle = kit::Color::rgb255(184, 212, 230);

// Compares only the red, green and blue channels, within 0.03 each, because a rendered pixel need
// not match the nominal colour exactly; alpha is not checked.
void expectNear(const kit::Color& actual, const kit::Color& expected) {
    EXPECT_NEAR(actual.r, expected.r, 0.03);
    EXPECT_NEAR(actual.g, expected.g, 0.03);
    EXPECT_NEAR(actual.b, expected.b, 0.03);
}

// The shell and window are members so they stay alive across each step of a test;
// AGoneShellHearsNothing resets the shell to check that it gets released.
class ShellTest : public testing_support::WorldTest<testing_support::UiState> {
protected:

    // Tab roots with a title and a distinct image each, in navigation controllers.
    void makeShell(int tabs) {
        shell = kit::make<ASTableViewController>();
        std::vector<std::shared_ptr<kit::ViewController>> controllers;
        for (int i = 0; i < tabs; ++i) {
            auto root = kit::make<kit::ViewController>();
            // The blue channel rises by 0.1 per tab, so four tabs get 0, 0.1, 0.2 and 0.3 and no
            // two item images are alike.
            auto image = kit::Image::filled({30, 30}, kit::Color(0, 0, 0.1 * i));
            root->setTabBarItem(kit::make<kit::TabBarItem>("tab" + std::to_string(i), image));
            controllers.push_back(kit::make<kit::NavigationController>(root));
        }
        // Only hands over the controllers; the first test shows that the custom bar does not exist
        // until the shell is shown.
        shell->setViewControllers(controllers);
    }

    void show() {
        window = kit::make<kit::Window>();
        window->setRootViewController(shell);
        // Making the window key and visible is what makes the shell appear, and that is when it
        // builds its bar.
        window->makeKeyAndVisible();
    }

    void showShell(int tabs = 4) {
        makeShell(tabs);
        show();
    }

    // Passing a null view converts the centre into window coordinates, which the window's touch
    // calls expect.
    kit::Point centerOf(const kit::View& view) const { return view.convertPointTo(view.bounds().center(), nullptr); }

    std::shared_ptr<kit::Label> titleLabel(size_t tab) const {
        // Returns null when the tagged view is missing or is not a Label; the first test asserts
        // it is not null.
        return std::dynamic_pointer_cast<kit::Label>(
            shell->buttons()[tab]->viewWithTag(ASTableViewController::titleLabelTag));
    }

    std::shared_ptr<kit::NavigationController> navigation(size_t tab) const {
        return std::dynamic_pointer_cast<kit::NavigationController>(shell->viewControllers()[tab]);
    }

    // The selected tab has a white title, a selected button and a visible slide; every other tab
    // has the unselected colour, an unselected button and a hidden slide.
    void expectSelected(size_t selected) const {
        for (size_t i = 0; i < shell->buttons().size(); ++i) {
            SCOPED_TRACE("tab " + std::to_string(i));
            bool isSelected = i == selected;
            EXPECT_EQ(titleLabel(i)->textColor(), isSelected ? kit::Color::white() : unselectedTitle);
            EXPECT_EQ(shell->buttons()[i]->isSelected(), isSelected);
            EXPECT_EQ(shell->slides()[i]->isHidden(), !isSelected);
        }
    }

    // An empty std::any serves the notifications that carry no object, such as hideCustomTabBar.
    static void post(const std::string& name, std::any object = {}) {
        kit::NotificationCenter::defaultCenter().post(name, std::move(object));
    }

    std::shared_ptr<ASTableViewController> shell;
    std::shared_ptr<kit::Window> window;
};

TEST_F(ShellTest, BuildsItsBarInPlaceOfTheSystemBarWhenFirstShown) {
    makeShell(4);
    EXPECT_EQ(shell->customTabBarView(), nullptr);
    show();

    auto bar = shell->customTabBarView();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(shell->tabBar()->isHidden());
    EXPECT_EQ(bar->frame(), shell->tabBar()->frame());
    // Four 49-point-high tabs on a 320-point screen: the bar sits at the bottom, at y = 548 + 20 -
    // 49 = 519.
    EXPECT_EQ(bar->frame(), kit::Rect(0, 519, 320, 49));
    EXPECT_EQ(bar->superview(), shell->view());
    // Being the last subview keeps the bar above the selected child's view.
    EXPECT_EQ(shell->view()->subviews().back(), bar);
    EXPECT_EQ(bar->backgroundColor(), kit::Color::rgb255(165, 165, 165));
    // As the bar's first subview, the background view lies behind the slides and buttons.
    EXPECT_EQ(bar->subviews().front(), shell->backGroundImageView());
    EXPECT_EQ(shell->backGroundImageView()->frame(), kit::Rect(0, 0, 320, 49));
    EXPECT_EQ(shell->backGroundImageView()->backgroundColor(), kit::Color::rgb255(133, 189, 231));

    ASSERT_EQ(shell->buttons().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE("tab " + std::to_string(i));
        const auto& button = shell->buttons()[i];
        // The 320 points are split evenly: each button is 80 wide and tab i starts at x = 80 * i,
        // so tab 3 starts at 240. Each tag is the tab's index.
        EXPECT_EQ(button->frame(), kit::Rect(80.0 * i, 0, 80, 49));
        EXPECT_EQ(button->tag(), int(i));
        EXPECT_EQ(shell->slides()[i]->frame(), button->frame());
        auto label = titleLabel(i);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->frame(), kit::Rect(0, 29, 80, 19));
        EXPECT_EQ(label->text(), "tab" + std::to_string(i));
        // The title font is bold, two points larger than the small system size.
        EXPECT_EQ(label->font(), kit::Font::boldSystemFont(kit::Font::smallSystemFontSize() + 2));
        // Each marker lies just behind its button.
        const auto& barViews = bar->subviews();
        auto at = std::find(barViews.begin(), barViews.end(), button);
        // Without this check, at - 1 would be invalid if the button were the bar's first subview.
        ASSERT_NE(at, barViews.begin());
        EXPECT_EQ(*(at - 1), shell->slides()[i]);
    }
    expectSelected(0);
    EXPECT_EQ(shell->currentSelectedIndex(), 0);

    EXPECT_EQ(bar->subviews().back(), shell->moreBadgeView());
    EXPECT_TRUE(shell->moreBadgeView()->isHidden());
    kit::Size badgeSize = shell->moreBadgeView()->image() ? shell->moreBadgeView()->image()->size() : kit::Size();
    // Placed 28 points in from the right end of a 320-point strip at y 5. With no image its size
    // is zero, so x is 292.
    EXPECT_EQ(shell->moreBadgeView()->frame(),
              kit::Rect(320 - badgeSize.width - 28, 5, badgeSize.width, badgeSize.height));
}

TEST_F(ShellTest, BuildsTheBarOnlyOnce) {
    showShell();
    auto bar = shell->customTabBarView();
    // A disappear and reappear cycle must reuse the bar; the count of 1 shows it was not added to
    // the shell's view a second time.
    shell->beginAppearanceTransition(false, false);
    shell->endAppearanceTransition();
    shell->beginAppearanceTransition(true, false);
    shell->endAppearanceTransition();
    EXPECT_EQ(shell->customTabBarView(), bar);
    EXPECT_EQ(std::count(shell->view()->subviews().begin(), shell->view()->subviews().end(), bar), 1);
}

TEST_F(ShellTest, TouchDownSwitchesTheTabBeforeTheFingerLifts) {
    showShell();
    // Only the touch down is sent here, and the selection must already have changed.
    ASSERT_TRUE(window->touchDown(centerOf(*shell->buttons()[2])));
    EXPECT_EQ(shell->selectedIndex(), 2);
    EXPECT_EQ(shell->currentSelectedIndex(), 2);
    expectSelected(2);
    window->touchUp(centerOf(*shell->buttons()[2]));
    EXPECT_EQ(shell->selectedIndex(), 2);
    // The selected tab's child shows beneath the bar.
    EXPECT_EQ(shell->view()->subviews().back(), shell->customTabBarView());
}

TEST_F(ShellTest, SelectedButtonShowsItsSelectedPicture) {
    showShell();
    const auto& buttons = shell->buttons();
    auto itemImage = [&](size_t tab) { return shell->viewControllers()[tab]->tabBarItem()->image(); };
    // Stands in for the "_selected" picture, which may not be drawn yet.
    auto selectedPicture = kit::Image::filled({30, 30}, kit::Color::red());
    // The highlighted image serves as the selected picture: the selected button takes it as its
    // normal image, and the other buttons keep their item images.
    buttons[1]->setImage(selectedPicture, kit::ControlStateHighlighted);

    window->tap(centerOf(*buttons[1]));
    EXPECT_EQ(buttons[1]->image(kit::ControlStateNormal), selectedPicture);
    for (size_t i : {0u, 2u, 3u}) EXPECT_EQ(buttons[i]->image(kit::ControlStateNormal), itemImage(i));

    window->tap(centerOf(*buttons[2]));
    // Once another tab is chosen, button 1 gets its item image back.
    EXPECT_EQ(buttons[1]->image(kit::ControlStateNormal), itemImage(1));
}

TEST_F(ShellTest, TouchingTheSelectedTabPopsItsStackToTheRoot) {
    showShell();
    window->tap(centerOf(*shell->buttons()[1]));
    navigation(1)->pushViewController(kit::make<kit::ViewController>(), false);
    navigation(1)->pushViewController(kit::make<kit::ViewController>(), false);

    window->tap(centerOf(*shell->buttons()[1]));
    // Gives the pop time to finish before the stack is counted.
    kit::RunLoop::main().runFor(1);
    EXPECT_EQ(navigation(1)->viewControllers().size(), 1u);
    EXPECT_EQ(shell->selectedIndex(), 1);
    EXPECT_EQ(shell->currentSelectedIndex(), 1);
    expectSelected(1);
}

TEST_F(ShellTest, ABadgeActsLikeTheTabButtonItSitsOn) {
    showShell();
    navigation(0)->pushViewController(kit::make<kit::ViewController>(), false);
    // Each setBadge post adds a new badge to tab 0's button rather than replacing the old one, so
    // two badges result, and the later one says "4".
    post("setBadge", std::string("3"));
    post("setBadge", std::string("4"));

    std::vector<std::shared_ptr<UIBadgeView>> badges;
    for (const auto& subview : shell->buttons()[0]->subviews())
        if (auto badge = std::dynamic_pointer_cast<UIBadgeView>(subview)) badges.push_back(badge);
    ASSERT_EQ(badges.size(), 2u);
    EXPECT_EQ(badges[1]->badgeString(), "4");
    EXPECT_EQ(badges[1]->frame(), kit::Rect(40, 0, 30, 20));
    EXPECT_EQ(badges[1]->badgeColor(), kit::Color::blue());

    // From another tab, a touch on the badge switches back to its tab and nothing more.
    window->tap(centerOf(*shell->buttons()[2]));
    // Tab 2 is selected, so this tap only returns to tab 0, and its stack keeps both controllers.
    window->tap(centerOf(*badges[1]));
    kit::RunLoop::main().runFor(1);
    EXPECT_EQ(shell->selectedIndex(), 0);
    expectSelected(0);
    EXPECT_EQ(navigation(0)->viewControllers().size(), 2u);

    // With tab 0 now selected, a tap on the badge pops its stack to the root, just as a touch on
    // the selected button does.
    window->tap(centerOf(*badges[1]));
    kit::RunLoop::main().runFor(1);
    EXPECT_EQ(navigation(0)->viewControllers().size(), 1u);
}

TEST_F(ShellTest, OnlyTheFirstFiveControllersGetButtons) {
    showShell(6);
    // Six controllers get only five buttons and five slides.
    ASSERT_EQ(shell->buttons().size(), 5u);
    ASSERT_EQ(shell->slides().size(), 5u);
    // The width is 320 / 5 = 64, so the fifth button starts at 4 * 64 = 256.
    EXPECT_EQ(shell->buttons()[4]->frame(), kit::Rect(256, 0, 64, 49));
    EXPECT_EQ(titleLabel(4)->frame(), kit::Rect(0, 29, 64, 19));
}

TEST_F(ShellTest, AnItemBadgeValueGetsAnOrangeBadge) {
    makeShell(4);
    // The badge value is set before the bar is built, so the bar reads it when the shell is first
    // shown.
    shell->viewControllers()[2]->tabBarItem()->setBadgeValue("new");
    show();
    std::shared_ptr<UIBadgeView> badge;
    for (const auto& subview : shell->buttons()[2]->subviews())
        if (auto found = std::dynamic_pointer_cast<UIBadgeView>(subview)) badge = found;
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->badgeString(), "new");
    EXPECT_EQ(badge->frame(), kit::Rect(40, 0, 30, 20));
    // Same frame as the notification badges, but orange instead of blue.
    EXPECT_EQ(badge->badgeColor(), kit::Color::orange());
}

TEST_F(ShellTest, MoreMarkerFollowsSetMoreBadge) {
    struct Case {
        kit::Value object;
        bool hidden;
    };
    // The object decides visibility: false and 0 show the marker, true and 1 hide it.
    const Case cases[] = {{kit::Value(false), false}, {kit::Value(true), true}, {kit::Value(0), false},
                          {kit::Value(1), true}};
    showShell();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object.description());
        post("setMoreBadge", c.object);
        EXPECT_EQ(shell->moreBadgeView()->isHidden(), c.hidden);
    }
}

TEST_F(ShellTest, MoreMarkerFollowsSetMoreBadgeBeforeTheBarExists) {
    makeShell(4);
    // Posted before the bar exists, yet the marker built later is still shown.
    post("setMoreBadge", kit::Value(false));
    show();
    EXPECT_FALSE(shell->moreBadgeView()->isHidden());
}

TEST_F(ShellTest, OnAWiderScreenTheStripAndMarkerStayPlacedFor320Points) {
    // On a 375-point screen the buttons share the full width, 375 / 4 = 93.75 each, so tab 1
    // starts at 93.75. The background strip and the more marker keep their 320-based placement.
    kit::Device::current().screenSize = {375, 667};
    showShell();
    EXPECT_EQ(shell->buttons()[1]->frame(), kit::Rect(93.75, 0, 93.75, 49));
    EXPECT_EQ(shell->backGroundImageView()->frame(), kit::Rect(0, 0, 320, 49));
    EXPECT_EQ(shell->moreBadgeView()->frame().x(), 320 - shell->moreBadgeView()->frame().width() - 28);
}

TEST_F(ShellTest, HideSlidesTheBarOutAndBringPutsItBackAtOnce) {
    showShell();
    auto bar = shell->customTabBarView();
    // A = 548 (the screen less the status bar): y = A + 20 - 49.
    post("hideCustomTabBar");
    // Hiding moves the bar one width to the left, to x = -320, and keeps y at 519.
    EXPECT_EQ(bar->frame(), kit::Rect(-320, 519, 320, 49));
    auto running = bar->runningAnimations();
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0].property, "frame");
    EXPECT_EQ(running[0].name, "Animation");
    EXPECT_EQ(running[0].curve, kit::AnimationCurve::EaseIn);
    EXPECT_DOUBLE_EQ(running[0].duration, 0.3);

    // Even inside an outer 0.5 s animation block, bringing the bar back puts it at x 0 at once.
    // Every animation still on the bar carries the shell's own name.
    kit::View::animate(0.5, [] { post("bringCustomTabBarToFront"); });
    EXPECT_EQ(bar->frame(), kit::Rect(0, 519, 320, 49));
    for (const auto& animation : bar->runningAnimations()) EXPECT_EQ(animation.name, "Animation");
    // Bringing the bar back also raises it to the top of the shell's view.
    EXPECT_EQ(shell->view()->subviews().back(), bar);
    kit::RunLoop::main().runFor(1);
    EXPECT_EQ(bar->frame(), kit::Rect(0, 519, 320, 49));
    // The system bar stays hidden after the hide and bring cycle.
    EXPECT_TRUE(shell->tabBar()->isHidden());
}

TEST_F(ShellTest, HideAndBringDoNothingBeforeTheBarExists) {
    makeShell(4);
    post("hideCustomTabBar");
    post("bringCustomTabBarToFront");
    // Both posts came before any bar existed, so none was made, and the bar built later is in its
    // normal place.
    EXPECT_EQ(shell->customTabBarView(), nullptr);
    show();
    EXPECT_EQ(shell->customTabBarView()->frame(), kit::Rect(0, 519, 320, 49));
}

TEST_F(ShellTest, AGoneShellHearsNothing) {
    makeShell(4);
    std::weak_ptr<ASTableViewController> weak = shell;
    shell.reset();
    // The shell is never shown here, and the expired weak pointer proves nothing else keeps it
    // alive.
    EXPECT_TRUE(weak.expired());
    for (const char* name : {"hideCustomTabBar", "bringCustomTabBarToFront", "setBadge", "setMoreBadge"})
        EXPECT_EQ(kit::NotificationCenter::defaultCenter().observerCount(name), 0u) << name;
}

// The badge's pill: the text width plus margins, filled with the badge colour, or
// with the highlighted colour while its cell is selected.
TEST(BadgeDrawingTest, WidthFollowsTheTextAndFillFollowsTheCell) {
    // Rendered on its own with no parent at first, so its fill is the plain badge colour.
    auto badge = kit::make<UIBadgeView>(kit::Rect(0, 0, 60, 22));
    badge->setBadgeString("128");
    double textWidth = badge->font().measure("128").width;
    auto draw = [&] {
        return kit::GraphicsContext::render({60, 22}, 1, [&](kit::GraphicsContext& c) { badge->drawRect(c, badge->bounds()); });
    };
    auto image = draw();
    // The width is the text width plus 16, cut to an integer; if "128" measured 20.5 points, the
    // width would be 36.
    EXPECT_EQ(badge->width(), static_cast<unsigned>(textWidth + 16));
    // Inside the pill, left of the text and below the gloss.
    expectNear(image->pixel(6, 14), kit::Color::rgb255(31, 41, 255));

    auto cell = kit::make<kit::TableViewCell>();
    // With its parent a selected cell, the same pixel is drawn in the highlighted colour, white.
    badge->setParent(cell);
    cell->setSelected(true);
    expectNear(draw()->pixel(6, 14), kit::Color::white());

    badge->setBadgeString("");
    draw();
    // An empty string leaves only the 16 points of margin.
    EXPECT_EQ(badge->width(), 16u);
}

}  // namespace
