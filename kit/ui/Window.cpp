/*
 * Installs the root controller's view with its appearance calls and routes each touch. The touch
 * state is touchedView_, the gestures_ and recognized_ lists, scrollers_ and dragged_: touchDown()
 * fills it, touchMove() and touchUp() read it, and cancelTouch() and endGestures() clear it. At
 * each step the recognizers get the touches first, then the view, and settleGestures() lets the
 * recognizers that have just recognized act. A scroll view that starts dragging cancels all of
 * that and then gets the finger alone.
 */
#include "kit/ui/Window.h"

#include <algorithm>

#include "kit/ui/Application.h"
#include "kit/ui/Control.h"
#include "kit/ui/Device.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/ViewController.h"

namespace kit {

Window::Window(Rect frame) : View(frame) { setHidden(true); }

Window::Window() : Window(Device::current().screenBounds()) {}

// The new controller's view is loaded before any appearance call. The calls go out only while the
// window is visible and are never animated; a hidden window leaves them to makeKeyAndVisible().
void Window::setRootViewController(std::shared_ptr<ViewController> vc) {
    if (vc == rootViewController_) return;
    auto old = std::move(rootViewController_);
    rootViewController_ = vc;
    auto content = vc ? vc->view() : nullptr;
    bool visible = !isHidden();
    if (visible) {
        if (old) old->beginAppearanceTransition(false, false);
        if (vc) vc->beginAppearanceTransition(true, false);
    }
    // The old view is removed only when loaded and still a direct subview, so it is not loaded
    // just to be removed.
    if (old && old->isViewLoaded() && old->view()->superview().get() == this) old->view()->removeFromSuperview();
    if (content) {
        content->setFrame(bounds());
        // Index 0 keeps presented views, which are added on top, above the root.
        insertSubview(content, 0);  // beneath anything presented
    }
    if (visible) {
        if (old) old->endAppearanceTransition();
        if (vc) vc->endAppearanceTransition();
    }
}

void Window::makeKeyAndVisible() {
    setHidden(false);
    Application::shared().makeKeyWindow(self<Window>());
    if (rootViewController_) {
        // Being already Appeared, a second call sends no second viewWillAppear.
        rootViewController_->beginAppearanceTransition(true, false);
        rootViewController_->endAppearanceTransition();
    }
}

bool Window::isKeyWindow() const { return Application::shared().keyWindow().get() == this; }

// Always a single touch, carrying the current touched view, which is empty once the touch is
// cancelled or the view is gone.
std::vector<Touch> Window::touchAt(Point windowPoint) const {
    Touch touch;
    touch.windowLocation = windowPoint;
    touch.view = touchedView_;
    return {touch};
}

namespace {

using Phase = void (GestureRecognizer::*)(const std::vector<Touch>&);

// Those of the touched view and of its ancestors that take the touch, nearest first.
// Recognizers above a control are left out: as on the phone, a control's own tracking
// wins over the gestures of its superviews.
std::vector<std::shared_ptr<GestureRecognizer>> recognizersFor(const std::shared_ptr<View>& hit, const Touch& touch) {
    // For a label inside a control inside a scroll view, the label's and the control's recognizers
    // are collected and the scroll view's are not. The check comes after a view's own recognizers,
    // so a control's own recognizers are kept.
    std::vector<std::shared_ptr<GestureRecognizer>> found;
    for (auto view = hit; view; view = view->superview()) {
        for (const auto& recognizer : view->gestureRecognizers())
            if (recognizer->receivesTouch(touch)) found.push_back(recognizer);
        if (dynamic_cast<const Control*>(view.get())) break;
    }
    return found;
}

void deliver(const std::vector<std::shared_ptr<GestureRecognizer>>& recognizers, Phase phase,
             const std::vector<Touch>& touches) {
    // Disabled recognizers are skipped at every phase.
    for (const auto& recognizer : recognizers)
        if (recognizer->isEnabled()) ((*recognizer).*phase)(touches);
}

bool together(GestureRecognizer& a, GestureRecognizer& b) {
    auto da = a.delegate(), db = b.delegate();
    // Either recognizer's delegate may allow the pair, and each delegate is asked with its own
    // recognizer first.
    return (da && da->shouldRecognizeSimultaneously(a, b)) || (db && db->shouldRecognizeSimultaneously(b, a));
}

}  // namespace

void Window::settleGestures(const std::vector<Touch>& touches) {
    std::vector<std::shared_ptr<GestureRecognizer>> acting;
    // gestures_ runs nearest-first, so when two recognize at the same step and cannot go together,
    // the nearer one acts and the farther one fails.
    for (const auto& recognizer : gestures_) {
        if (!recognizer->isEnabled() || recognizer->state() != GestureRecognizerState::Recognized ||
            std::ranges::count(recognized_, recognizer))
            continue;
        if (std::ranges::any_of(recognized_, [&](const auto& other) { return !together(*other, *recognizer); })) {
            recognizer->fail();
            continue;
        }
        recognized_.push_back(recognizer);
        acting.push_back(recognizer);
    }
    bool takesTouch = std::ranges::any_of(acting, [](const auto& r) { return r->cancelsTouchesInView(); });
    // The view loses the touch before any actions are sent, and touchedView_ is cleared first so
    // it gets nothing further.
    if (auto view = touchedView_.lock(); view && takesTouch) {
        touchedView_.reset();
        view->touchesCancelled(touches);
    }
    for (const auto& recognizer : acting) recognizer->sendActions();
}

void Window::cancelTouch(const std::vector<Touch>& touches) {
    auto view = touchedView_.lock();
    touchedView_.reset();
    scrollers_.clear();
    // dragged_ is emptied before fingerCancelled(), so the state is clear by the time the scroll
    // view runs.
    if (auto dragged = std::exchange(dragged_, {}).lock()) dragged->fingerCancelled();
    deliver(gestures_, &GestureRecognizer::touchesCancelled, touches);
    endGestures();
    // The view is told last, after all state is cleared.
    if (view) view->touchesCancelled(touches);
}

void Window::endGestures() {
    for (const auto& recognizer : gestures_) recognizer->resetIfFinished();
    gestures_.clear();
    recognized_.clear();
}

bool Window::startDrag(Point windowPoint, const std::vector<Touch>& touches) {
    std::shared_ptr<ScrollView> dragging;
    // scrollers_ runs innermost first, so the innermost scroll view that starts a drag wins.
    for (const auto& weak : scrollers_)
        if (auto scroller = weak.lock(); scroller && scroller->fingerStartsDrag(windowPoint)) {
            dragging = scroller;
            break;
        }
    if (!dragging) return false;
    // The drag takes the touch from the view and from every recognizer following it.
    cancelTouch(touches);
    // Set after cancelTouch(), which clears dragged_.
    dragged_ = dragging;
    dragging->fingerMoved(windowPoint);
    return true;
}

bool Window::touchDown(Point windowPoint) {
    if (!Application::shared().visibleAlerts().empty()) return false;
    auto hit = hitTest(convertPointFrom(windowPoint, nullptr));
    if (!hit) return false;
    // Clears whatever a touch that never ended left behind before the new touch begins.
    endGestures();  // of a touch that never ended
    touchedView_.reset();
    dragged_.reset();
    scrollers_.clear();
    for (auto view = hit; view; view = view->superview())
        if (auto scroller = std::dynamic_pointer_cast<ScrollView>(view); scroller && scroller->isScrollEnabled())
            scrollers_.push_back(scroller);
    // A finger on a gliding list stops it, and the touch is the list's alone.
    for (const auto& weak : std::vector(scrollers_)) {
        auto scroller = weak.lock();
        // Every scroll view gets fingerDown, but only the first to claim the touch is kept.
        if (scroller && scroller->fingerDown(windowPoint) && dragged_.expired()) dragged_ = scroller;
    }
    if (!dragged_.expired()) {
        // A touch that stopped a glide reaches no view and no recognizer.
        scrollers_.clear();
        return true;
    }
    touchedView_ = hit;
    auto touches = touchAt(windowPoint);
    gestures_ = recognizersFor(hit, touches.front());
    deliver(gestures_, &GestureRecognizer::touchesBegan, touches);
    hit->touchesBegan(touches);
    settleGestures(touches);
    return true;
}

// An alert that comes up while a finger is down takes the touch away from the view.
bool Window::touchMove(Point windowPoint) {
    // An alert that comes up during the touch cancels it.
    if (!isTouchDown()) return false;
    auto touches = touchAt(windowPoint);
    if (!Application::shared().visibleAlerts().empty()) {
        cancelTouch(touches);
        return false;
    }
    if (auto dragged = dragged_.lock()) {
        dragged->fingerMoved(windowPoint);
        return true;
    }
    // Once a drag starts, neither the recognizers nor the view see this move.
    if (startDrag(windowPoint, touches)) return true;
    deliver(gestures_, &GestureRecognizer::touchesMoved, touches);
    settleGestures(touches);
    // The view hears the move after settling, so a recognizer that cancels touches keeps the view
    // from seeing it.
    if (auto view = touchedView_.lock()) view->touchesMoved(touches);
    return true;
}

bool Window::touchUp(Point windowPoint) {
    if (!isTouchDown()) return false;
    auto touches = touchAt(windowPoint);
    if (!Application::shared().visibleAlerts().empty()) {
        cancelTouch(touches);
        return false;
    }
    scrollers_.clear();
    // A drag ends with fingerUp() alone; its recognizers were already cancelled when it started,
    // or never set when the touch stopped a glide.
    if (auto dragged = std::exchange(dragged_, {}).lock()) {
        dragged->fingerUp(windowPoint);
        return true;
    }
    deliver(gestures_, &GestureRecognizer::touchesEnded, touches);
    settleGestures(touches);
    auto view = touchedView_.lock();  // held: the touch may remove the view from the tree
    touchedView_.reset();
    // The state is cleared before the view hears the end, so isTouchDown() is already false in its
    // handler.
    endGestures();
    if (view) view->touchesEnded(touches);
    return true;
}

// touchUp() runs only when touchDown() took the touch.
bool Window::tap(Point windowPoint) { return touchDown(windowPoint) && touchUp(windowPoint); }

std::shared_ptr<Responder> Window::nextResponder() const { return Application::shared().self<Responder>(); }

}  // namespace kit
