/*
 * Finds the scroll view that a console command or a wheel turn acts on, and moves it. The commands
 * go through scrollViewOnScreen, which walks up from the view under the window's middle and
 * otherwise falls back to a depth-first walk of the window. The wheel walks up from the view under
 * the given point instead. Both do nothing while an alert is up, and the commands answer with the
 * content offset the view ends at.
 */
#include "kit/frontend/ScrollCommands.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "kit/foundation/Text.h"
#include "kit/frontend/Driver.h"
#include "kit/ui/Application.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextView.h"
#include "kit/ui/Window.h"

namespace kit {

namespace {

// Points that `pull` drags when it is given no distance.
constexpr double kDefaultPull = 80;

bool scrollable(const std::shared_ptr<View>& view) {
    auto scroll = std::dynamic_pointer_cast<ScrollView>(view);
    // A text view is left out even when its scrolling is enabled.
    return scroll && scroll->isScrollEnabled() && !dynamic_cast<TextView*>(scroll.get());
}

// The last visible scroll view in drawing order, text views left out (their text is
// typed, not scrolled).
void frontMost(const std::shared_ptr<View>& view, std::shared_ptr<ScrollView>& found) {
    // A hidden or fully transparent view hides its whole subtree, so the walk does not go into its
    // children.
    if (view->isHidden() || view->alpha() <= 0) return;
    // A view is recorded before its children, so a later or deeper match overwrites it.
    if (scrollable(view)) found = std::static_pointer_cast<ScrollView>(view);
    for (const auto& child : view->subviews()) frontMost(child, found);
}

// The innermost scroll view under the window's middle, as a finger would touch it; else
// the front-most one on screen. Nothing while an alert covers the screen.
std::shared_ptr<ScrollView> scrollViewOnScreen() {
    auto window = Application::shared().keyWindow();
    if (!window || !Application::shared().visibleAlerts().empty()) return nullptr;
    // The walk goes up the superview chain, so the first match is the innermost view.
    for (auto view = window->hitTest(window->bounds().center()); view; view = view->superview())
        if (scrollable(view)) return std::static_pointer_cast<ScrollView>(view);
    std::shared_ptr<ScrollView> found;
    frontMost(window, found);
    return found;
}

std::string offsetOf(const ScrollView& scroll) {
    const Point offset = scroll.contentOffset();
    // Adding 0 turns the -0 of an offset at a zero inset into 0.
    return text::format("offset (%g, %g)", offset.x + 0.0, offset.y + 0.0);
}

}  // namespace

bool scrollWheelAt(Point windowPoint, double dx, double dy) {
    auto window = Application::shared().keyWindow();
    if (!window || !Application::shared().visibleAlerts().empty()) return false;
    std::vector<std::shared_ptr<ScrollView>> under;
    // Unlike scrollable(), this keeps text views, ordered from the innermost out.
    for (auto view = window->hitTest(window->convertPointFrom(windowPoint, nullptr)); view; view = view->superview())
        if (auto scroll = std::dynamic_pointer_cast<ScrollView>(view); scroll && scroll->isScrollEnabled())
            under.push_back(scroll);
    // The first view that actually moves takes the whole turn.
    for (const auto& scroll : under)
        if (scroll->wheelBy(dx, dy)) return true;
    // Only a purely vertical turn gets a second pass, offered sideways: dx 0 and dy -40 become
    // wheelBy(-40, 0).
    if (dx != 0) return false;
    for (const auto& scroll : under)
        if (scroll->wheelBy(dy, 0)) return true;
    return false;
}

void registerScrollCommands(Driver& driver) {
    driver.registerCommand("scroll", [](const std::string& args) -> std::string {
        double dx = 0, dy = 0;
        char extra = 0;
        // The trailing %c makes "10 20 x" count 3 and fail. "10" alone counts 1 and fails too.
        if (std::sscanf(args.c_str(), "%lf %lf %c", &dx, &dy, &extra) != 2) return "error: scroll DX DY";
        auto scroll = scrollViewOnScreen();
        if (!scroll) return "error: no scroll view on screen";
        scroll->dragBy(dx, dy);
        return offsetOf(*scroll);
    });
    driver.registerCommand("pull", [](const std::string& args) -> std::string {
        double distance = kDefaultPull;
        char extra = 0;
        // With empty args the distance stays 80. "0", "-5" and "50 x" are refused.
        if (!args.empty() && (std::sscanf(args.c_str(), "%lf %c", &distance, &extra) != 1 || distance <= 0))
            return "error: pull [POINTS]";
        auto scroll = scrollViewOnScreen();
        if (!scroll) return "error: no scroll view on screen";
        scroll->pullDown(distance);
        return offsetOf(*scroll);
    });
}

}  // namespace kit
