/*
 * Owns the tab children and one TabBar, created with a screen-bottom frame and with this
 * controller as its delegate. Selection changes go through showSelected. It marks the bar item and
 * hides the bottom bar when the selected navigation child asks for it. Once the view is loaded, it
 * swaps the child views, wrapped in appearance calls while appearing. Bar touches arrive as
 * didSelectItem, which maps the item to a tab index and passes it to selectByTouch.
 */
#include "kit/ui/TabBarController.h"

#include <algorithm>

#include "kit/ui/Device.h"
#include "kit/ui/NavigationController.h"

namespace kit {

namespace {

// Pins the bar to the bottom: for bounds 320×568 and a bar height of 49 the frame is (0, 519, 320,
// 49).
Rect tabBarFrame(const Rect& bounds) {
    double height = Device::current().tabBarHeight;
    return {0, bounds.height() - height, bounds.width(), height};
}

}  // namespace

TabBarController::TabBarController() : tabBar_(make<TabBar>(tabBarFrame(Device::current().screenBounds()))) {}

void TabBarController::didInit() {
    ViewController::didInit();
    // The bar holds this controller only weakly as its delegate, so the bar does not keep its
    // controller alive.
    tabBar_->setDelegate(std::static_pointer_cast<TabBarDelegate>(self<TabBarController>()));
}

void TabBarController::loadView() {
    setView(makeContainerView(Device::current().screenBounds()));
    if (!bottomBarHidden_) viewIfLoaded()->addSubview(tabBar_);
    // Inserting at index 0 keeps the child's view beneath the tab bar.
    if (auto selected = selectedViewController()) viewIfLoaded()->insertSubview(selected->view(), 0);
    // Sizes the bar and the child once before first display.
    viewWillLayoutSubviews();
}

void TabBarController::viewWillLayoutSubviews() {
    tabBar_->setFrame(tabBarFrame(viewIfLoaded()->bounds()));
    // Only a child whose view is already loaded is resized.
    if (auto selected = selectedViewController(); selected && selected->isViewLoaded())
        selected->view()->setFrame(contentFrame());
}

// The child keeps the area above the bar even when a shell hides the system bar to
// draw its own in the same place; only a pushed controller hiding the bottom bar
// gets the whole height.
Rect TabBarController::contentFrame() const {
    // Before this view is loaded, the frame is taken from the screen bounds.
    Rect bounds = isViewLoaded() ? viewIfLoaded()->bounds() : Device::current().screenBounds();
    if (bottomBarHidden_) return bounds;
    return {0, 0, bounds.width(), bounds.height() - Device::current().tabBarHeight};
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
    // An index of -1 or past the end yields nullptr.
    return selectedIndex_ >= 0 && selectedIndex_ < int(tabs_.size()) ? tabs_[selectedIndex_] : nullptr;
}

std::vector<std::shared_ptr<ViewController>> TabBarController::appearanceChildren() const {
    if (auto selected = selectedViewController()) return {selected};
    return {};
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool) {
    // Null controllers are dropped first, so neither loop nor the item list ever sees one.
    std::erase(controllers, nullptr);
    auto previous = selectedViewController();
    // Only departing children are removed, and later only new ones are added, so a tab kept across
    // the call stays attached with no move calls.
    for (auto& vc : tabs_) {
        if (std::find(controllers.begin(), controllers.end(), vc) != controllers.end()) continue;
        vc->willMoveToParentViewController(nullptr);
        vc->removeFromParentViewController();
    }
    for (auto& vc : controllers) {
        if (vc->parentViewController().get() == this) continue;
        addChildViewController(vc);
        vc->didMoveToParentViewController(this);
    }
    tabs_ = std::move(controllers);

    std::vector<std::shared_ptr<TabBarItem>> items;
    for (auto& vc : tabs_) items.push_back(vc->tabBarItem());
    tabBar_->setItems(std::move(items));

    // A previous selection still present keeps its new index. Otherwise an in-range old index
    // stays, else 0. Tabs A,B,C with B selected, set to C,B, give index 1 (B); set to D,E, index 1
    // stays and shows E.
    auto kept = std::find(tabs_.begin(), tabs_.end(), previous);
    if (tabs_.empty()) selectedIndex_ = -1;
    else if (kept != tabs_.end()) selectedIndex_ = int(kept - tabs_.begin());
    else if (selectedIndex_ < 0 || selectedIndex_ >= int(tabs_.size())) selectedIndex_ = 0;
    // Called even when the controller is unchanged, so the bar item and bottom-bar state follow
    // the new items.
    showSelected(previous);
}

void TabBarController::setSelectedIndex(int index) {
    // Reselecting the current index does nothing here; only selectByTouch pops a navigation tab to
    // its root.
    if (index < 0 || index >= int(tabs_.size()) || index == selectedIndex_) return;
    auto previous = selectedViewController();
    selectedIndex_ = index;
    showSelected(previous);
}

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& vc) {
    auto found = std::find(tabs_.begin(), tabs_.end(), vc);
    if (found != tabs_.end()) setSelectedIndex(int(found - tabs_.begin()));
}

void TabBarController::selectByTouch(int index) {
    if (index < 0 || index >= int(tabs_.size())) return;
    auto vc = tabs_[index];
    auto delegate = this->delegate();
    // The TabBar has already moved its mark to the touched item, so a refusal sets the mark back
    // to the current tab's item.
    if (delegate && !delegate->shouldSelectViewController(*this, *vc)) {
        auto selected = selectedViewController();
        tabBar_->setSelectedItem(selected ? selected->tabBarItem() : nullptr);
        return;
    }
    if (index == selectedIndex_) {
        // Touching the current tab pops a navigation child to its root instead of selecting again.
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(vc)) nav->popToRootViewController(true);
    } else {
        setSelectedIndex(index);
    }
    // The delegate is told even when the touch reselected the current tab.
    if (delegate) delegate->didSelectViewController(*this, *vc);
}

void TabBarController::didSelectItem(TabBar&, TabBarItem& item) {
    // Matches by item identity; an item that belongs to no tab is ignored.
    for (size_t i = 0; i < tabs_.size(); ++i)
        if (tabs_[i]->tabBarItem().get() == &item) return selectByTouch(int(i));
}

void TabBarController::setBottomBarHidden(bool hidden, bool) {
    if (hidden == bottomBarHidden_) return;
    bottomBarHidden_ = hidden;
    // Before the view loads only the flag changes; loadView adds the bar according to it.
    if (!isViewLoaded()) return;
    if (hidden) tabBar_->removeFromSuperview();
    else viewIfLoaded()->addSubview(tabBar_);
    viewWillLayoutSubviews();
}

// Swaps the child views, with the appearance calls when this controller is on screen.
void TabBarController::showSelected(const std::shared_ptr<ViewController>& previous) {
    auto current = selectedViewController();
    tabBar_->setSelectedItem(current ? current->tabBarItem() : nullptr);
    auto nav = std::dynamic_pointer_cast<NavigationController>(current);
    // Each call recomputes the bottom-bar state from the new child, so leaving a navigation tab
    // that hid the bar shows it again.
    setBottomBarHidden(nav && nav->hidesBottomBar(), false);
    // The view swap is skipped when the child is unchanged or no view exists yet; loadView inserts
    // the selected child later.
    if (current == previous || !isViewLoaded()) return;

    auto currentView = current ? current->view() : nullptr;
    // Both begin calls come before the swap and both end calls after it, so the disappearing and
    // appearing transitions bracket the same change.
    bool visible = isAppearing();
    if (visible) {
        if (previous) previous->beginAppearanceTransition(false, false);
        if (current) current->beginAppearanceTransition(true, false);
    }
    auto container = viewIfLoaded();
    // The previous child's view is removed only while it is still inside this container.
    if (previous && previous->isViewLoaded() && previous->view()->superview() == container)
        previous->view()->removeFromSuperview();
    if (currentView) {
        container->insertSubview(currentView, 0);
        currentView->setFrame(contentFrame());
    }
    if (visible) {
        if (previous) previous->endAppearanceTransition();
        if (current) current->endAppearanceTransition();
    }
}

}  // namespace kit
