/*
 * Gives every screen the same bar layout, back button, background and bar buttons, and a shared
 * way out. back() is where these meet: the uniform back button calls either it or a BackOverride's
 * back(), and it first runs the request canceller. setRequestCanceller stores that canceller in a
 * function-local static, the only state kept here. The bounds helpers subtract bar heights from
 * the screen size, and visibleTabStack finds the navigation stack that a pushed screen should
 * join.
 */
#include "util/ViewControllerHelpers.h"

#include "kit/ui/Application.h"
#include "kit/ui/Device.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/Window.h"
#include "util/ViewHelpers.h"

namespace {

// The static is made on first use, so it exists before any caller installs a canceller. It stays
// empty until setRequestCanceller runs.
std::function<void(const kit::Object&)>& requestCanceller() {
    static std::function<void(const kit::Object&)> cancel;
    return cancel;
}

std::shared_ptr<kit::BarButtonItem> barButtonItem(kit::ViewController& vc, kit::ImagePtr image,
                                                  kit::Control::Action action) {
    // An empty frame makes buttonWithFrame size the button to its image. The screen is handed over
    // only as a weak target.
    auto button = buttonWithFrame({}, vc.weakSelf(), std::move(action), std::move(image));
    return kit::make<kit::BarButtonItem>(button);
}

}  // namespace

void configureStatusBar(kit::ViewController& vc) {
    if (systemVersion() < 7.0) return;
    vc.setExtendedLayoutIncludesOpaqueBars(false);
    vc.setEdgesForExtendedLayout(kit::RectEdgeNone);
}

void configureLeftBarButtonUniformly(kit::ViewController& vc) {
    configureStatusBar(vc);
    // Weak: the screen owns the button through its navigation item.
    std::weak_ptr<kit::ViewController> screen = vc.weakSelf<kit::ViewController>();
    configureLeftBarButtonItemImage(vc, kit::Image::named("nav_back.png"), [screen](kit::Control&) {
        // The screen may already be gone when the tap arrives, and in that case the tap does
        // nothing.
        auto strong = screen.lock();
        if (!strong) return;
        // dynamic_cast crosses from ViewController to BackOverride, so it finds the interface on
        // screens that derive from both.
        if (auto* own = dynamic_cast<BackOverride*>(strong.get())) own->back();
        else back(*strong);
    });
}

void configureBackground(kit::ViewController& vc) {
    configureStatusBar(vc);
    vc.view()->setBackgroundColor(kit::Color::patternImage(kit::Image::named("home_bg.png")));
}

void configureRightBarButtonItemImage(kit::ViewController& vc, kit::ImagePtr image, kit::Control::Action action) {
    vc.navigationItem()->setRightBarButtonItem(barButtonItem(vc, std::move(image), std::move(action)));
}

void configureLeftBarButtonItemImage(kit::ViewController& vc, kit::ImagePtr image, kit::Control::Action action) {
    vc.navigationItem()->setLeftBarButtonItem(barButtonItem(vc, std::move(image), std::move(action)));
}

void back(kit::ViewController& vc) {
    // No reply may arrive for a screen that is gone.
    if (auto& cancel = requestCanceller()) cancel(vc);
    // When there is no navigation controller, or only one screen in its stack, there is nothing to
    // pop back to, so the screen's presentation is dismissed instead.
    auto navigation = vc.navigationController();
    if (navigation && navigation->viewControllers().size() >= 2) navigation->popViewController(true);
    else vc.dismissViewController(true);
}

void setRequestCanceller(std::function<void(const kit::Object&)> cancel) { requestCanceller() = std::move(cancel); }

void presentViewController(kit::ViewController& vc, std::shared_ptr<kit::ViewController> controller,
                           std::function<void()> completion, bool animated) {
    // On older systems the completion is dropped rather than run, so callers cannot rely on it
    // there.
    vc.presentViewController(std::move(controller), animated, systemVersion() >= 5.0 ? std::move(completion) : nullptr);
}

void dismissViewControllerCompletion(kit::ViewController& vc, std::function<void()> completion, bool animated) {
    vc.dismissViewController(animated, systemVersion() >= 5.0 ? std::move(completion) : nullptr);
}

// Passing 0 keeps a single formula for both bounds helpers.
kit::Rect mainBounds(const kit::ViewController& vc) { return mainBoundsMinusHeight(vc, 0); }

kit::Rect mainBoundsMinusHeight(const kit::ViewController& vc, double height) {
    const kit::Device& device = kit::Device::current();
    auto navigation = vc.navigationController();
    const bool navigationBarShown = navigation && !navigation->isNavigationBarHidden();
    // The tab bar height is always subtracted, whether or not a tab bar shows. Example: status 20
    // + navigation 44 + tab 49 on a screen 480 tall leaves a height of 367.
    const double bars = kit::Application::shared().statusBarFrame().height() +
                        (navigationBarShown ? device.navigationBarHeight : 0) + device.tabBarHeight;
    return {0, 0, device.screenSize.width, device.screenSize.height - bars - height};
}

std::shared_ptr<kit::NavigationController> visibleTabStack() {
    auto window = kit::Application::shared().keyWindow();
    if (!window) return nullptr;
    auto root = window->rootViewController();
    // A tab bar root is replaced by its selected tab. A root or tab that is not a navigation
    // controller fails the cast and gives null.
    if (auto tabs = std::dynamic_pointer_cast<kit::TabBarController>(root)) root = tabs->selectedViewController();
    return std::dynamic_pointer_cast<kit::NavigationController>(root);
}
