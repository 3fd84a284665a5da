#pragma once
// The root of a view tree on screen. It holds the root controller's view (and the
// views of presented controllers above it), sends the root its appearance calls once
// visible, and routes touches from the driver and the front ends to the hit-tested view,
// to the gesture recognizers of that view and its ancestors, and to the scroll views
// under the finger, one of which takes the touch once the finger drags it.

#include <memory>
#include <vector>

#include "kit/ui/View.h"

namespace kit {

class ScrollView;

class Window : public View {
    KIT_OBJECT;

protected:
    // Hidden until made key and visible, as on the phone.
    explicit Window(Rect frame);
    Window();  // the screen's bounds

public:
    bool isWindow() const override { return true; }

    const std::shared_ptr<ViewController>& rootViewController() const { return rootViewController_; }
    void setRootViewController(std::shared_ptr<ViewController> vc);
    void makeKeyAndVisible();
    bool isKeyWindow() const;

    // Touches in window coordinates. A touch goes to the view hit at touch-down until
    // it ends, or until a recognizer that cancels touches in the view recognizes its
    // gesture, or until it has moved ScrollView::dragThreshold along an axis a scroll view
    // under it scrolls (the innermost such one), which then follows the finger alone; a
    // touch on a gliding scroll view only stops the glide. The recognizers see each step
    // first. They return false when
    // nothing received them: no view was hit, no touch is down, or an alert is up
    // (alerts take all touches while visible).
    bool touchDown(Point windowPoint);
    bool touchMove(Point windowPoint);
    bool touchUp(Point windowPoint);
    bool tap(Point windowPoint);

    // On to the application.
    std::shared_ptr<Responder> nextResponder() const override;

private:
    std::vector<Touch> touchAt(Point windowPoint) const;
    bool isTouchDown() const { return !touchedView_.expired() || !gestures_.empty() || !dragged_.expired(); }
    // Lets the recognizers that have just recognized act; one that cancels touches in
    // the view takes the touch from it first.
    void settleGestures(const std::vector<Touch>& touches);
    void cancelTouch(const std::vector<Touch>& touches);
    void endGestures();
    // The scroll view the finger now drags, when one of those under it starts to.
    bool startDrag(Point windowPoint, const std::vector<Touch>& touches);

    std::shared_ptr<ViewController> rootViewController_;
    std::weak_ptr<View> touchedView_;
    // The recognizers following the touch, nearest the touched view first, and those
    // of them that have acted on it.
    std::vector<std::shared_ptr<GestureRecognizer>> gestures_, recognized_;
    // The scroll views under the finger, innermost first, and the one it drags.
    std::vector<std::weak_ptr<ScrollView>> scrollers_;
    std::weak_ptr<ScrollView> dragged_;
};

}  // namespace kit
