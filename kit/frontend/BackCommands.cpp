/*
 * Takes the back step in a fixed order: the alert on top, then the pop-up menu, then the visible
 * screen's bar button or pop. The first case that applies decides the outcome, including a
 * refusal. Each action pumps the main run loop once with runFor(0), so its effects have run before
 * the step reports. Taps go through the driver's touch path, so hit testing decides which view
 * receives them, as with a real finger.
 */
#include "kit/frontend/BackCommands.h"

#include "kit/foundation/RunLoop.h"
#include "kit/frontend/Driver.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ButtonSheet.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/PopupMenu.h"
#include "kit/ui/ViewController.h"

namespace kit {

namespace {

// Shown: in a window, and neither it nor a view above it hidden or transparent.
bool shown(const View& view) {
    // A chain that ends without reaching a window (a detached view) counts as not shown.
    for (const View* v = &view; v; v = v->superview().get()) {
        if (v->isHidden() || v->alpha() <= 0) return false;
        if (v->isWindow()) return true;
    }
    return false;
}

// A finger's tap at the middle of the view, which the view gets only when nothing
// covers it there.
void tapMiddle(Driver& driver, const View& view) {
    // A nullptr target converts to window coordinates, where the driver's touches land.
    const Point middle = view.convertRectTo(view.bounds(), nullptr).center();
    driver.touchDown(middle);
    driver.touchUp(middle);
    RunLoop::main().runFor(0);
}

}  // namespace

BackStep stepBack(Driver& driver) {
    auto& application = Application::shared();
    // Only the topmost alert is tried; if it has no cancel button, the step refuses rather than
    // falling through to the menu or screen.
    if (const auto& alerts = application.visibleAlerts(); !alerts.empty()) {
        auto sheet = std::dynamic_pointer_cast<ButtonSheet>(alerts.back());
        auto cancel = sheet ? sheet->buttonAtIndex(sheet->cancelButtonIndex()) : nullptr;
        if (!cancel) return {false, "the alert on top has no cancel button"};
        // The title is copied before the tap, which can dismiss the sheet.
        const std::string title = cancel->currentTitle();
        tapMiddle(driver, *cancel);
        return {true, "tapped " + title};
    }
    if (auto menu = PopupMenu::current()) {
        menu->dismiss();
        RunLoop::main().runFor(0);
        return {true, "closed the menu"};
    }
    auto screen = application.visibleScreen();
    if (!screen) return {false, "no screen"};
    auto stack = screen->navigationController();
    // A tab's root screen is neither pushed nor presented, so it stops here.
    const bool pushed = stack && stack->viewControllers().size() >= 2 && stack->topViewController() == screen;
    const bool presented = screen->presentingViewController() || (stack && stack->presentingViewController());
    if (!pushed && !presented) return {false, "nothing to go back from"};
    // The bar's own button is preferred so that the screen's back or close action runs. If it is
    // hidden, a presented screen has no way back, and only a pushed one is popped directly.
    if (stack && !stack->isNavigationBarHidden()) {
        auto left = stack->navigationBar()->leftItemView();
        if (left && shown(*left)) {
            tapMiddle(driver, *left);
            return {true, "tapped the bar's left button"};
        }
    }
    if (!pushed) return {false, "the screen has no way back"};
    stack->popViewController(true);
    RunLoop::main().runFor(0);
    return {true, "popped the screen"};
}

void registerBackCommands(Driver& driver) {
    driver.registerCommand("back", [&driver](const std::string& args) -> std::string {
        // Arguments are refused so that a typo cannot pass as a bare back.
        if (!args.empty()) return "error: back takes nothing";
        const BackStep step = stepBack(driver);
        return step.taken ? step.what : "error: " + step.what;
    });
}

}  // namespace kit
