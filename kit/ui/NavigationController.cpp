/*
 * Manages a stack of child controllers under one navigation bar. Every change to the stack goes
 * through replaceStack, which detaches the controllers that left, adopts the new ones, copies
 * their navigation items into the bar and then runs transition from the old top to the new one.
 * transition puts the new view into the container at once and slides it in with a parallax offset.
 * Its completion removes the old view and ends the appearance calls. The controller is also the
 * bar's delegate, so a back tap pops through this code rather than inside the bar.
 */
#include "kit/ui/NavigationController.h"

#include <algorithm>

#include "kit/ui/Application.h"
#include "kit/ui/Device.h"
#include "kit/ui/TabBarController.h"

namespace kit {

namespace {

// How far the view underneath moves while the new one slides over it, as on the phone.
const double parallaxFraction = 0.3;

// Linear search by pointer identity. The stack never holds nullptr, because setViewControllers
// strips nulls and pushViewController rejects them.
bool contains(const std::vector<std::shared_ptr<ViewController>>& list, const std::shared_ptr<ViewController>& vc) {
    return std::find(list.begin(), list.end(), vc) != list.end();
}

}  // namespace

NavigationController::NavigationController() : NavigationController(nullptr) {}

// The root is only held here; didInit installs it once the object is fully set up. The bar is
// created now so barFrame and loadView can use it.
NavigationController::NavigationController(std::shared_ptr<ViewController> root)
    : pendingRoot_(std::move(root)), navigationBar_(make<NavigationBar>()) {}

// Moving pendingRoot_ into the call leaves it empty, so the root is owned only through the stack
// afterwards. The root is installed without animation.
void NavigationController::didInit() {
    ViewController::didInit();
    navigationBar_->setFrame(barFrame());
    navigationBar_->setDelegate(std::static_pointer_cast<NavigationBarDelegate>(self<NavigationController>()));
    if (pendingRoot_) setViewControllers({std::move(pendingRoot_)}, false);
}

// Width comes from the loaded view, else from the screen. The bar sits just below the status bar
// unless that is hidden. Example: a 320-wide screen, a 20-high status bar and a 44-high bar give
// {0, 20, 320, 44}.
Rect NavigationController::barFrame() const {
    double width = isViewLoaded() ? viewIfLoaded()->bounds().width() : Device::current().screenSize.width;
    double top = Application::shared().isStatusBarHidden() ? 0 : Device::current().statusBarHeight;
    return {0, top, width, Device::current().navigationBarHeight};
}

// The bar is added first and the top view is inserted below it, so the bar stays in front; the
// closing layout pass sizes both.
void NavigationController::loadView() {
    setView(makeContainerView(Device::current().screenBounds()));
    auto container = viewIfLoaded();
    container->addSubview(navigationBar_);
    if (auto top = topViewController()) container->insertSubviewBelow(top->view(), navigationBar_.get());
    viewWillLayoutSubviews();
}

// Also run from setNavigationBarHidden, inside an animation block when animated.
void NavigationController::viewWillLayoutSubviews() {
    navigationBar_->setFrame(barFrame());
    navigationBar_->setHidden(navigationBarHidden_);
    if (auto top = topViewController(); top && top->isViewLoaded()) top->view()->setFrame(contentFrame(*top));
}

// Content goes under the bar when the controller extends its top edge, unless the bar
// is opaque and the controller does not reach under opaque bars.
Rect NavigationController::contentFrame(const ViewController& vc) const {
    // Example: bounds 320x480 with the bar at {0, 20, 320, 44} give maxY 64, so a controller not
    // under the bar gets {0, 64, 320, 416}. A hidden bar always gives the full bounds.
    Rect bounds = isViewLoaded() ? viewIfLoaded()->bounds() : Device::current().screenBounds();
    if (navigationBarHidden_) return bounds;
    bool underBar = (vc.edgesForExtendedLayout() & RectEdgeTop) &&
                    (!navigationBar_->isOpaqueForLayout() || vc.extendedLayoutIncludesOpaqueBars());
    if (underBar) return bounds;
    double barBottom = barFrame().maxY();
    return {0, barBottom, bounds.width(), bounds.height() - barBottom};
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
    return stack_.empty() ? nullptr : stack_.back();
}

std::shared_ptr<TabBarItem> NavigationController::tabBarItem() {
    // An empty stack falls back to this controller's own item.
    return stack_.empty() ? ViewController::tabBarItem() : stack_.front()->tabBarItem();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
    if (auto presented = presentedViewController()) return presented;
    return topViewController();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::appearanceChildren() const {
    // Only the top controller gets appearance calls forwarded.
    if (auto top = topViewController()) return {top};
    return {};
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers,
                                              bool animated) {
    // An empty result leaves newTop null and direction Push, and replaceStack then removes every
    // child.
    std::erase(controllers, nullptr);
    auto newTop = controllers.empty() ? nullptr : controllers.back();
    // Returning to a controller that is already in the stack slides like a pop.
    auto direction = contains(stack_, newTop) ? Direction::Pop : Direction::Push;
    replaceStack(std::move(controllers), direction, animated);
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> vc, bool animated) {
    // Pushing nullptr or a controller already in the stack does nothing.
    if (!vc || contains(stack_, vc)) return;
    auto stack = stack_;
    stack.push_back(std::move(vc));
    replaceStack(std::move(stack), Direction::Push, animated);
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
    if (stack_.size() < 2) return nullptr;
    // With two or more controllers the one below the top is always found, so popped holds at least
    // the old top and front() is that top.
    auto popped = popToViewController(stack_[stack_.size() - 2], animated);
    return popped.front();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated) {
    if (stack_.empty()) return {};
    return popToViewController(stack_.front(), animated);
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(
    const std::shared_ptr<ViewController>& vc, bool animated) {
    auto found = std::find(stack_.begin(), stack_.end(), vc);
    if (found == stack_.end()) return {};
    // Everything above vc is popped; if vc is already the top this is empty and the stack is left
    // untouched.
    std::vector<std::shared_ptr<ViewController>> popped(found + 1, stack_.end());
    if (!popped.empty()) replaceStack({stack_.begin(), found + 1}, Direction::Pop, animated);
    return popped;
}

void NavigationController::replaceStack(std::vector<std::shared_ptr<ViewController>> stack, Direction direction,
                                        bool animated) {
    // oldTop is read before anything changes. The order is: removals get willMove(nullptr), the
    // new children are added, the stack and bar items are replaced, then the transition runs, and
    // only then do the added controllers get didMove.
    auto oldTop = topViewController();
    for (auto& vc : stack_) {
        if (contains(stack, vc)) continue;
        vc->willMoveToParentViewController(nullptr);
        vc->removeFromParentViewController();
    }
    std::vector<std::shared_ptr<ViewController>> added;
    for (auto& vc : stack) {
        // Controllers kept from the old stack are already children and are not added or notified
        // again.
        if (vc->parentViewController().get() == this) continue;
        addChildViewController(vc);
        added.push_back(vc);
    }
    stack_ = std::move(stack);

    std::vector<std::shared_ptr<NavigationItem>> items;
    for (auto& vc : stack_) items.push_back(vc->navigationItem());
    navigationBar_->setItems(std::move(items), animated);

    auto newTop = topViewController();
    // Only a change of top moves views; reordering or inserting below the top just updates the
    // bar.
    if (newTop != oldTop) transition(oldTop, newTop, direction, animated);
    for (auto& vc : added) vc->didMoveToParentViewController(this);
    updateBottomBar(animated);
}

// Only the top controller's view is in the container. The new view goes in at once;
// the old one leaves, and the "did" calls come, when the slide has run.
void NavigationController::transition(const std::shared_ptr<ViewController>& from,
                                      const std::shared_ptr<ViewController>& to, Direction direction,
                                      bool animated) {
    // With no view loaded only the model changes; loadView later inserts whatever is then on top.
    if (!isViewLoaded()) return;
    auto container = view();
    // The old view counts only while it is actually in this container.
    auto fromView = from && from->isViewLoaded() && from->view()->superview() == container ? from->view() : nullptr;
    auto toView = to ? to->view() : nullptr;
    bool visible = isAppearing();
    // The slide runs only when the container is appearing, an old view is on screen and there is a
    // new controller.
    animated = animated && visible && fromView && to;
    auto delegate = this->delegate();
    if (to && delegate) delegate->willShowViewController(*this, *to, animated);
    if (visible) {
        if (from) from->beginAppearanceTransition(false, animated);
        if (to) to->beginAppearanceTransition(true, animated);
    }

    Rect final;
    if (to) {
        final = contentFrame(*to);
        // On a pop the new view goes below the old one so the old view slides off over it; on a
        // push it goes just below the bar, above the old view.
        if (direction == Direction::Pop && fromView) container->insertSubviewBelow(toView, fromView.get());
        else container->insertSubviewBelow(toView, navigationBar_.get());
        double width = container->bounds().width();
        // Example at width 320: a pushed view starts at x = 320, and a view revealed by a pop
        // starts at x = -96.
        double offset = direction == Direction::Push ? width : -width * parallaxFraction;
        toView->setFrame(animated ? final.offsetBy(offset, 0) : final);
    }

    auto weak = weakSelf<NavigationController>();
    runTransition(
        animated,
        [&] {
            if (!animated) return;
            double width = container->bounds().width();
            // The old view moves by -96 on a push and by +320 on a pop, matching the start offsets
            // above.
            double offset = direction == Direction::Push ? -width * parallaxFraction : width;
            toView->setFrame(final);
            fromView->setFrame(fromView->frame().offsetBy(offset, 0));
        },
        [weak, from, to, fromView, visible, animated] {
            auto self = weak.lock();
            if (!self) return;
            // The view stays if its controller became the top again before the slide ended, or if
            // it has already left this container.
            if (fromView && from != self->topViewController() && fromView->superview() == self->viewIfLoaded())
                fromView->removeFromSuperview();
            if (visible) {
                if (from) from->endAppearanceTransition();
                if (to) to->endAppearanceTransition();
            }
            if (auto delegate = self->delegate(); to && delegate) delegate->didShowViewController(*self, *to, animated);
        });
}

bool NavigationController::hidesBottomBar() const {
    // Any controller in the stack that hides the bottom bar keeps it hidden.
    return std::any_of(stack_.begin(), stack_.end(), [](const auto& vc) { return vc->hidesBottomBarWhenPushed(); });
}

void NavigationController::updateBottomBar(bool animated) {
    auto tabs = tabBarController();
    // Only the selected tab's stack may change the tab bar.
    if (!tabs || tabs->selectedViewController().get() != this) return;
    tabs->setBottomBarHidden(hidesBottomBar(), animated);
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    // The flag is stored even before the view loads; loadView applies it through
    // viewWillLayoutSubviews.
    if (hidden == navigationBarHidden_) return;
    navigationBarHidden_ = hidden;
    if (!isViewLoaded()) return;
    if (animated && isAppearing()) View::animate(barHideDuration, [this] { viewWillLayoutSubviews(); });
    else viewWillLayoutSubviews();
}

bool NavigationController::shouldPopItem(NavigationBar&, NavigationItem&) {
    // Popping the controller resets the bar's items itself, so false stops the bar from popping
    // its item a second time.
    popViewController(true);
    return false;
}

}  // namespace kit
