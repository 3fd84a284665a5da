#include "kit/ui/Window.h"

#include "kit/ui/Application.h"
#include "kit/ui/Device.h"
#include "kit/ui/ViewController.h"

namespace kit {

Window::Window(Rect frame) : View(frame) { setHidden(true); }

Window::Window() : Window(Device::current().screenBounds()) {}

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
    if (old && old->isViewLoaded() && old->view()->superview().get() == this) old->view()->removeFromSuperview();
    if (content) {
        content->setFrame(bounds());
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
        rootViewController_->beginAppearanceTransition(true, false);
        rootViewController_->endAppearanceTransition();
    }
}

bool Window::isKeyWindow() const { return Application::shared().keyWindow().get() == this; }

std::vector<Touch> Window::touchAt(Point windowPoint) const {
    Touch touch;
    touch.windowLocation = windowPoint;
    touch.view = touchedView_;
    return {touch};
}

bool Window::touchDown(Point windowPoint) {
    if (!Application::shared().visibleAlerts().empty()) return false;
    auto hit = hitTest(convertPointFrom(windowPoint, nullptr));
    if (!hit) return false;
    touchedView_ = hit;
    hit->touchesBegan(touchAt(windowPoint));
    return true;
}

// An alert that comes up while a finger is down takes the touch away from the view.
bool Window::touchMove(Point windowPoint) {
    auto view = touchedView_.lock();
    if (!view) return false;
    if (!Application::shared().visibleAlerts().empty()) {
        view->touchesCancelled(touchAt(windowPoint));
        touchedView_.reset();
        return false;
    }
    view->touchesMoved(touchAt(windowPoint));
    return true;
}

bool Window::touchUp(Point windowPoint) {
    auto view = touchedView_.lock();  // held: the touch may remove the view from the tree
    if (!view) return false;
    auto touches = touchAt(windowPoint);
    touchedView_.reset();
    if (!Application::shared().visibleAlerts().empty()) {
        view->touchesCancelled(touches);
        return false;
    }
    view->touchesEnded(touches);
    return true;
}

bool Window::tap(Point windowPoint) { return touchDown(windowPoint) && touchUp(windowPoint); }

std::shared_ptr<Responder> Window::nextResponder() const { return Application::shared().self<Responder>(); }

}  // namespace kit
