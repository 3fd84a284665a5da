#pragma once
// Tabs of controllers above the system tab bar. The selected child fills the area
// above the bar; a pushed controller that hides the bottom bar gives it the whole view.

#include <memory>
#include <vector>

#include "kit/ui/TabBar.h"
#include "kit/ui/ViewController.h"

namespace kit {

class TabBarController;

class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    // Asked only for the rider's touches, not for setSelectedIndex.
    virtual bool shouldSelectViewController(TabBarController& tbc, ViewController& vc) { return true; }
    virtual void didSelectViewController(TabBarController& tbc, ViewController& vc) {}
};

class TabBarController : public ViewController, public TabBarDelegate {
    KIT_OBJECT;

protected:
    TabBarController();

public:
    void didInit() override;

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return tabs_; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
    // -1 when there are no tabs.
    int selectedIndex() const { return selectedIndex_; }
    // Out-of-range indexes are ignored.
    void setSelectedIndex(int index);
    std::shared_ptr<ViewController> selectedViewController() const;
    void setSelectedViewController(const std::shared_ptr<ViewController>& vc);
    // What a touch on a tab does: asks the delegate, selects, tells the delegate. A
    // touch on the selected navigation tab pops it to its root.
    void selectByTouch(int index);

    const std::shared_ptr<TabBar>& tabBar() const { return tabBar_; }
    void setDelegate(std::weak_ptr<TabBarControllerDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<TabBarControllerDelegate> delegate() const { return delegate_.lock(); }

    // Set by a navigation controller whose top controller hides the bottom bar. The
    // system tab bar leaves the view meanwhile; a shell drawing its own bar overrides
    // this to hide that one too (and calls the base).
    virtual void setBottomBarHidden(bool hidden, bool animated);
    bool isBottomBarHidden() const { return bottomBarHidden_; }

    // The selected child's frame.
    Rect contentFrame() const;

    void loadView() override;
    void viewWillLayoutSubviews() override;
    void didSelectItem(TabBar& bar, TabBarItem& item) override;

protected:
    std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;

private:
    void showSelected(const std::shared_ptr<ViewController>& previous);

    std::vector<std::shared_ptr<ViewController>> tabs_;
    std::shared_ptr<TabBar> tabBar_;
    int selectedIndex_ = -1;
    bool bottomBarHidden_ = false;
    std::weak_ptr<TabBarControllerDelegate> delegate_;
};

}  // namespace kit
