#pragma once
// A stack of controllers under a navigation bar. The model (stack, bar items) is final
// as soon as a push or pop returns; an animated transition only delays the removal of
// the old view and the "did" appearance calls until it has run on the Clock.

#include <memory>
#include <vector>

#include "kit/ui/NavigationBar.h"
#include "kit/ui/ViewController.h"

namespace kit {

class NavigationController;

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void willShowViewController(NavigationController& nav, ViewController& vc, bool animated) {}
    virtual void didShowViewController(NavigationController& nav, ViewController& vc, bool animated) {}
};

class NavigationController : public ViewController, public NavigationBarDelegate {
    KIT_OBJECT;

public:
    // Showing or hiding the bar animated takes this long.
    static constexpr double barHideDuration = 0.2;

protected:
    NavigationController();
    explicit NavigationController(std::shared_ptr<ViewController> root);

public:
    void didInit() override;

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
    void pushViewController(std::shared_ptr<ViewController> vc, bool animated);
    // The popped controller; nothing when only the root is left.
    std::shared_ptr<ViewController> popViewController(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);
    // Empty when vc is not in the stack.
    std::vector<std::shared_ptr<ViewController>> popToViewController(const std::shared_ptr<ViewController>& vc,
                                                                     bool animated);
    std::shared_ptr<ViewController> topViewController() const;
    // As on the phone, a screen pushed with the bottom bar hidden keeps it hidden for
    // every screen pushed above it, until it is popped.
    bool hidesBottomBar() const;
    // As on the phone, a stack shows its root's tab item, so a root screen can carry its own.
    std::shared_ptr<TabBarItem> tabBarItem() override;
    // What the rider sees: a presented controller, if any, else the top one.
    std::shared_ptr<ViewController> visibleViewController() const;

    const std::shared_ptr<NavigationBar>& navigationBar() const { return navigationBar_; }
    bool isNavigationBarHidden() const { return navigationBarHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);

    void setDelegate(std::weak_ptr<NavigationControllerDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }

    // The frame a controller's view gets in this container, by its layout settings.
    Rect contentFrame(const ViewController& vc) const;

    void loadView() override;
    void viewWillLayoutSubviews() override;
    bool shouldPopItem(NavigationBar& bar, NavigationItem& item) override;

protected:
    std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;

private:
    enum class Direction { Push, Pop };
    // Replaces the stack and moves from the old top to the new one.
    void replaceStack(std::vector<std::shared_ptr<ViewController>> stack, Direction direction, bool animated);
    void transition(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                     Direction direction, bool animated);
    void updateBottomBar(bool animated);
    Rect barFrame() const;

    std::vector<std::shared_ptr<ViewController>> stack_;
    std::shared_ptr<ViewController> pendingRoot_;
    std::shared_ptr<NavigationBar> navigationBar_;
    bool navigationBarHidden_ = false;
    std::weak_ptr<NavigationControllerDelegate> delegate_;
};

}  // namespace kit
