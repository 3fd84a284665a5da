#pragma once
// A screen: owns one view, loaded lazily (from a layout file when it has a nib name),
// takes part in containers (navigation, tab bar, custom children) and in modal
// presentation, and hears the appearance calls in the phone's order.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/foundation/Geometry.h"
#include "kit/ui/Responder.h"

namespace kit {

class Control;
class NavigationController;
class NavigationItem;
class TabBarController;
class TabBarItem;
class View;

enum RectEdge : unsigned {
    RectEdgeNone = 0,
    RectEdgeTop = 1 << 0,
    RectEdgeLeft = 1 << 1,
    RectEdgeBottom = 1 << 2,
    RectEdgeRight = 1 << 3,
    RectEdgeAll = RectEdgeTop | RectEdgeLeft | RectEdgeBottom | RectEdgeRight,
};

enum class ModalPresentationStyle { FullScreen, PageSheet, FormSheet, CurrentContext, OverFullScreen };
enum class ModalTransitionStyle { CoverVertical, FlipHorizontal, CrossDissolve, PartialCurl };

class ViewController : public Responder {
    KIT_OBJECT;

public:
    // Push, pop, present and dismiss take this long when animated.
    static constexpr double transitionDuration = 0.35;

protected:
    ViewController();

public:
    ~ViewController() override;

    // The view. view() loads it on first use: loadView() then viewDidLoad(), once.
    std::shared_ptr<View> view();
    void setView(std::shared_ptr<View> view);
    bool isViewLoaded() const { return view_ != nullptr; }
    std::shared_ptr<View> viewIfLoaded() const { return view_; }
    // Loads the layout file named nibName() when set, else a white view of screen size.
    virtual void loadView();
    virtual void viewDidLoad() {}
    // Containers lay out their children here; called when the view's size changes.
    virtual void viewWillLayoutSubviews() {}
    const std::string& nibName() const { return nibName_; }
    void setNibName(std::string name) { nibName_ = std::move(name); }

    // A named view of the loaded view (a layout file's outlet), or nullptr when it is
    // missing or of another class.
    template <class T>
    std::shared_ptr<T> outlet(const std::string& name) {
        return std::dynamic_pointer_cast<T>(findNamedView(name));
    }
    // The action a layout file names; screens override with a small table.
    virtual std::function<void(Control&)> actionNamed(const std::string& name) { return nullptr; }

    // Setting the title also titles the navigation item and the tab bar item.
    const std::string& title() const { return title_; }
    virtual void setTitle(const std::string& title);
    std::shared_ptr<NavigationItem> navigationItem();
    virtual std::shared_ptr<TabBarItem> tabBarItem();
    void setTabBarItem(std::shared_ptr<TabBarItem> item);

    // Containment. The parent link is weak; the parent owns its children.
    std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
    void addChildViewController(const std::shared_ptr<ViewController>& child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController* parent) {}
    virtual void didMoveToParentViewController(ViewController* parent) {}
    // The nearest enclosing container of that kind.
    std::shared_ptr<NavigationController> navigationController() const;
    std::shared_ptr<TabBarController> tabBarController() const;

    // Modal presentation. A controller presents from the top of its container tree;
    // the presented controller covers the whole window.
    std::shared_ptr<ViewController> presentingViewController() const;
    std::shared_ptr<ViewController> presentedViewController() const;
    void presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                               std::function<void()> completion = nullptr);
    // Dismisses what this controller (or its container tree) presents; when it
    // presents nothing, the controller that presented it (or its container) dismisses it.
    void dismissViewController(bool animated, std::function<void()> completion = nullptr);
    ModalPresentationStyle modalPresentationStyle() const { return modalPresentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle s) { modalPresentationStyle_ = s; }
    ModalTransitionStyle modalTransitionStyle() const { return modalTransitionStyle_; }
    void setModalTransitionStyle(ModalTransitionStyle s) { modalTransitionStyle_ = s; }

    // Appearance, called by containers, the window and presentation: will-disappear of
    // the old, will-appear of the new, then did-disappear and did-appear when the
    // transition has finished.
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}
    // For containers: starts or finishes an appearance change of this controller and
    // of the children that show with it. Repeated calls in the same direction are ignored.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    // Between viewWillAppear and viewWillDisappear.
    bool isAppearing() const;

    // Layout under bars.
    unsigned edgesForExtendedLayout() const { return edgesForExtendedLayout_; }
    void setEdgesForExtendedLayout(unsigned edges) { edgesForExtendedLayout_ = edges; }
    bool extendedLayoutIncludesOpaqueBars() const { return extendedLayoutIncludesOpaqueBars_; }
    void setExtendedLayoutIncludesOpaqueBars(bool b) { extendedLayoutIncludesOpaqueBars_ = b; }
    bool automaticallyAdjustsScrollViewInsets() const { return automaticallyAdjustsScrollViewInsets_; }
    void setAutomaticallyAdjustsScrollViewInsets(bool b) { automaticallyAdjustsScrollViewInsets_ = b; }
    bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
    void setHidesBottomBarWhenPushed(bool b) { hidesBottomBarWhenPushed_ = b; }
    bool wantsFullScreenLayout() const { return wantsFullScreenLayout_; }
    void setWantsFullScreenLayout(bool b) { wantsFullScreenLayout_ = b; }

    virtual void didReceiveMemoryWarning() {}

    bool canBecomeFirstResponder() const override { return false; }
    // The controller that presented this one; else the view's superview, or the parent
    // when the view is not in a tree.
    std::shared_ptr<Responder> nextResponder() const override;

protected:
    // A view that calls viewWillLayoutSubviews() whenever its frame changes, for
    // containers whose children's frames follow their own.
    std::shared_ptr<View> makeContainerView(const Rect& frame);
    // The children that appear and disappear with this controller (all by default;
    // containers: the one they show).
    virtual std::vector<std::shared_ptr<ViewController>> appearanceChildren() const { return children_; }
    // Sets the final state in `animations`: animated, over transitionDuration on the
    // Clock with `completion` at the end; otherwise both at once.
    static void runTransition(bool animated, const std::function<void()>& animations,
                              std::function<void()> completion);

private:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

    std::shared_ptr<View> findNamedView(const std::string& name);
    std::shared_ptr<ViewController> presentationContext();
    void dismissPresented(bool animated, std::function<void()> completion);

    std::shared_ptr<View> view_;
    std::string nibName_;
    std::string title_;
    std::shared_ptr<NavigationItem> navigationItem_;
    std::shared_ptr<TabBarItem> tabBarItem_;
    std::weak_ptr<ViewController> parent_;
    std::vector<std::shared_ptr<ViewController>> children_;
    std::weak_ptr<ViewController> presenting_;
    std::shared_ptr<ViewController> presented_;
    ModalPresentationStyle modalPresentationStyle_ = ModalPresentationStyle::FullScreen;
    ModalTransitionStyle modalTransitionStyle_ = ModalTransitionStyle::CoverVertical;
    Appearance appearance_ = Appearance::Disappeared;
    bool appearanceAnimated_ = false;
    unsigned edgesForExtendedLayout_ = RectEdgeAll;
    bool extendedLayoutIncludesOpaqueBars_ = false;
    bool automaticallyAdjustsScrollViewInsets_ = true;
    bool hidesBottomBarWhenPushed_ = false;
    bool wantsFullScreenLayout_ = false;
};

}  // namespace kit
