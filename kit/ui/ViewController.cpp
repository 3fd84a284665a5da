/*
 * Implements the screen controller: lazy loading of its view, parent and child links, modal
 * presentation and the appearance calls. view() loads through loadView() and then viewDidLoad(),
 * and setView() points the view back at its owner, which is how LayoutContainerView passes size
 * changes on to the controller. Presentation is anchored at the top of the parent chain:
 * presented_ is a strong link down and presenting_ a weak link back up, and dismissal walks the
 * presented_ chain. Appearance runs through a begin/end pair that tracks four states and forwards
 * to appearanceChildren(). runTransition() orders the frame changes before the completion, so the
 * did-calls come once the frames are final.
 */
#include "kit/ui/ViewController.h"

#include <algorithm>

#include "kit/ui/Application.h"
#include "kit/ui/Device.h"
#include "kit/ui/LayoutLoader.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

namespace kit {

namespace {

// A container's root view: tells its controller when its size changes, so the
// children's frames follow.
class LayoutContainerView : public View {
    KIT_OBJECT;

protected:
    using View::View;
    LayoutContainerView() = default;

public:
    // The size is compared before the base call, so only a resize triggers layout; a move from
    // origin (0,0) to (0,20) at the same size calls nothing.
    void setFrame(const Rect& frame) override {
        bool resized = frame.size != this->frame().size;
        View::setFrame(frame);
        if (resized) layoutSubviews();
    }
    // Replaces the base layout with a call to the owning controller; a view with no owner set by
    // setView() does nothing here.
    void layoutSubviews() override {
        if (auto owner = viewControllerOwner()) owner->viewWillLayoutSubviews();
    }
};

// Walks from vc up the parent links and returns the first controller that casts to T, or nullptr
// when none does.
template <class T>
std::shared_ptr<T> enclosing(std::shared_ptr<ViewController> vc) {
    for (; vc; vc = vc->parentViewController())
        if (auto found = std::dynamic_pointer_cast<T>(vc)) return found;
    return nullptr;
}

}  // namespace

ViewController::ViewController() = default;
ViewController::~ViewController() = default;

std::shared_ptr<View> ViewController::view() {
    // Loading happens again whenever view_ is null, for example after setView(nullptr), and
    // viewDidLoad() runs after each load.
    if (!view_) {
        loadView();
        // The qualified call skips virtual dispatch, so an override that sets no view still ends
        // with the default one before viewDidLoad().
        if (!view_) ViewController::loadView();
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
    // The owner link is cleared only when it names this controller, so a view handed to another
    // controller keeps that controller as its owner.
    if (view_ && view_->viewControllerOwner().get() == this) view_->setViewControllerOwner(nullptr);
    view_ = std::move(view);
    if (view_) view_->setViewControllerOwner(self<ViewController>());
}

void ViewController::loadView() {
    std::shared_ptr<View> loaded;
    if (!nibName_.empty()) loaded = LayoutLoader::load(nibName_, this);
    // Falls back to a white, screen-sized view when there is no nib name or the load returns
    // nothing.
    if (!loaded) {
        loaded = make<View>(Device::current().screenBounds());
        loaded->setBackgroundColor(Color::white());
    }
    setView(std::move(loaded));
}

std::shared_ptr<View> ViewController::findNamedView(const std::string& name) { return view()->viewNamed(name); }

std::shared_ptr<View> ViewController::makeContainerView(const Rect& frame) { return make<LayoutContainerView>(frame); }

// Goes through the accessors, so both items are created here if they do not exist yet.
void ViewController::setTitle(const std::string& title) {
    title_ = title;
    navigationItem()->setTitle(title);
    tabBarItem()->setTitle(title);
}

std::shared_ptr<NavigationItem> ViewController::navigationItem() {
    // Created on first use with the current title, so a title set earlier still shows on the item.
    if (!navigationItem_) navigationItem_ = make<NavigationItem>(title_);
    return navigationItem_;
}

std::shared_ptr<TabBarItem> ViewController::tabBarItem() {
    if (!tabBarItem_) tabBarItem_ = make<TabBarItem>(title_, nullptr);
    return tabBarItem_;
}

void ViewController::setTabBarItem(std::shared_ptr<TabBarItem> item) { tabBarItem_ = std::move(item); }

// Containment follows the phone: adding calls willMove, removing calls didMove; the
// container sends the other one when its transition is done.
void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
    // Ignores null, this controller itself and a controller that is already a child. A child of
    // another parent is removed from it first, which sends it didMove(nullptr) before
    // willMove(this).
    if (!child || child.get() == this || child->parentViewController().get() == this) return;
    if (child->parentViewController()) child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    children_.push_back(child);
    child->parent_ = weakSelf<ViewController>();
}

void ViewController::removeFromParentViewController() {
    auto parent = parentViewController();
    if (!parent) return;
    // The strong reference keeps this controller alive while it is erased from the parent's
    // vector, which may hold the last owner.
    auto keep = self<ViewController>();
    std::erase(parent->children_, keep);
    parent_.reset();
    didMoveToParentViewController(nullptr);
}

// The search starts at the parent, so a navigation controller asking this gets an enclosing one,
// not itself.
std::shared_ptr<NavigationController> ViewController::navigationController() const {
    return enclosing<NavigationController>(parentViewController());
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
    return enclosing<TabBarController>(parentViewController());
}

// Presentation belongs to the top of a container tree: a screen inside a navigation
// controller presents (and is dismissed) through that controller's tree.
std::shared_ptr<ViewController> ViewController::presentationContext() {
    // Returns this controller itself when it has no parent.
    auto context = self<ViewController>();
    while (auto parent = context->parentViewController()) context = parent;
    return context;
}

// Checks this controller and then each ancestor, so a child inside a presented container reports
// the controller that presented the container.
std::shared_ptr<ViewController> ViewController::presentingViewController() const {
    for (auto vc = this; vc; vc = vc->parent_.lock().get())
        if (auto presenting = vc->presenting_.lock()) return presenting;
    return nullptr;
}

std::shared_ptr<ViewController> ViewController::presentedViewController() const {
    for (auto vc = this; vc; vc = vc->parent_.lock().get())
        if (vc->presented_) return vc->presented_;
    return nullptr;
}

void ViewController::runTransition(bool animated, const std::function<void()>& animations,
                                   std::function<void()> completion) {
    // Unanimated, both closures run before the method returns. Animated, the completion runs
    // whatever finished flag the animation passes.
    if (!animated) {
        animations();
        completion();
        return;
    }
    View::animate(transitionDuration, animations, [completion = std::move(completion)](bool) { completion(); });
}

void ViewController::presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                                           std::function<void()> completion) {
    auto presenter = presentationContext();
    // As on the phone, a controller presents one at a time and a controller shows in one place.
    if (!controller || presenter->presented_ || controller->presenting_.lock() || controller->parentViewController())
        return;
    // The links are set before the view is loaded, so the presented controller's viewDidLoad()
    // already sees its presenter.
    presenter->presented_ = controller;
    controller->presenting_ = presenter;

    // Uses the presenter's window, else the key window. With neither, the view is not added
    // anywhere, the frame comes from the screen bounds, and the appearance calls still run.
    auto window = presenter->view_ ? presenter->view_->window() : nullptr;
    if (!window) window = Application::shared().keyWindow();
    auto shown = controller->view();
    Rect final = window ? window->bounds() : Device::current().screenBounds();
    if (window) window->addSubview(shown);

    // Both will-calls come now and both did-calls in the completion, presenter first each time.
    presenter->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
    bool fades = controller->modalTransitionStyle_ == ModalTransitionStyle::CrossDissolve;
    // Only unanimated presentation skips the starting state. Every style other than CrossDissolve
    // slides up: with bounds of height 480 the view starts at y 480 and ends at y 0.
    if (animated) {
        // Start where the transition starts, so the recorded animation runs from there.
        if (fades) shown->setAlpha(0);
        else shown->setFrame(final.offsetBy(0, final.height()));
    }
    runTransition(
        animated,
        [shown, final, fades] {
            if (fades) shown->setAlpha(1);
            // A fading view is also given its final frame.
            shown->setFrame(final);
        },
        [presenter, controller, completion = std::move(completion)] {
            presenter->endAppearanceTransition();
            controller->endAppearanceTransition();
            if (completion) completion();
        });
}

// The first controller in this chain that presents something does the dismissing. If none does,
// the controller that presented this one dismisses.
void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
    for (auto vc = self<ViewController>(); vc; vc = vc->parentViewController()) {
        if (vc->presented_) return vc->dismissPresented(animated, std::move(completion));
    }
    if (auto presenter = presentingViewController()) presenter->dismissPresented(animated, std::move(completion));
}

// Dismisses everything presented from here, however deep; only the top one is seen going.
void ViewController::dismissPresented(bool animated, std::function<void()> completion) {
    std::vector<std::shared_ptr<ViewController>> chain;
    for (auto vc = presented_; vc; vc = vc->presented_) chain.push_back(vc);
    if (chain.empty()) return;
    for (auto& vc : chain) {
        vc->presenting_.reset();
        vc->presented_.reset();
    }
    presented_.reset();

    auto top = chain.back();
    // Captured so this controller outlives the animation until its completion runs.
    auto self = this->self<ViewController>();
    top->beginAppearanceTransition(false, animated);
    beginAppearanceTransition(true, animated);
    auto gone = top->view();
    bool fades = top->modalTransitionStyle_ == ModalTransitionStyle::CrossDissolve;
    runTransition(
        animated,
        [gone, fades] {
            if (fades) gone->setAlpha(0);
            else gone->setFrame(gone->frame().offsetBy(0, gone->frame().height()));
        },
        [self, chain, completion = std::move(completion)] {
            // Every view in the chain leaves its superview only after the animation, so the lower
            // ones stay hidden beneath the top one until then.
            for (auto& vc : chain)
                if (vc->view_) vc->view_->removeFromSuperview();
            chain.back()->endAppearanceTransition();
            self->endAppearanceTransition();
            if (completion) completion();
        });
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    Appearance target = appearing ? Appearance::Appearing : Appearance::Disappearing;
    Appearance settled = appearing ? Appearance::Appeared : Appearance::Disappeared;
    // A call toward the state already reached or under way does nothing and reaches no child; an
    // Appearing controller can still turn to Disappearing.
    if (appearance_ == target || appearance_ == settled) return;
    appearance_ = target;
    // Stored so the matching did-call gets the same flag as the will-call.
    appearanceAnimated_ = animated;
    if (appearing) viewWillAppear(animated);
    else viewWillDisappear(animated);
    // The parent's will-call comes before its children's.
    for (auto& child : appearanceChildren()) child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(appearanceAnimated_);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(appearanceAnimated_);
    } else {
        // With no transition under way, the end is ignored and does not reach the children.
        return;
    }
    for (auto& child : appearanceChildren()) child->endAppearanceTransition();
}

bool ViewController::isAppearing() const {
    return appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared;
}

std::shared_ptr<Responder> ViewController::nextResponder() const {
    // A presented controller's view sits in the window, but what it leaves unhandled
    // belongs to the screens it covers.
    if (auto presenting = presenting_.lock()) return presenting;
    if (view_)
        if (auto superview = view_->superview()) return superview;
    return parentViewController();
}

}  // namespace kit
