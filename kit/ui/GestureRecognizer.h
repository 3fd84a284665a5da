#pragma once
// Turns the touches on a view into a gesture and tells targets when it is recognized.
// The window shows each touch to the recognizers of the touched view and of its
// ancestors before the view itself sees it. Targets and the delegate are held weakly,
// as a control's targets are.

#include <functional>
#include <memory>
#include <vector>

#include "kit/foundation/Clock.h"
#include "kit/ui/Responder.h"

namespace kit {

class GestureRecognizer;

enum class GestureRecognizerState { Possible, Began, Changed, Ended, Cancelled, Failed, Recognized = Ended };

class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    // False keeps the touch from the recognizer (the view still gets it).
    virtual bool shouldReceiveTouch(GestureRecognizer& recognizer, const Touch& touch) { return true; }
    // Asked as the gesture is about to be recognized; false makes it fail.
    virtual bool shouldBegin(GestureRecognizer& recognizer) { return true; }
    // Whether both may act on one touch; by default the recognizer nearest the touched
    // view wins and the other fails.
    virtual bool shouldRecognizeSimultaneously(GestureRecognizer& recognizer, GestureRecognizer& other) {
        return false;
    }
};

class GestureRecognizer : public Object {
    KIT_OBJECT;

public:
    using Action = std::function<void(GestureRecognizer& sender)>;

protected:
    GestureRecognizer() = default;
    GestureRecognizer(std::weak_ptr<Object> target, Action action);

public:
    // The action runs only while the target is alive.
    void addTarget(std::weak_ptr<Object> target, Action action);
    // Drops the actions of one target (nullptr: of every target).
    void removeTarget(const Object* target);

    bool isEnabled() const { return enabled_; }
    // Disabling abandons a gesture under way.
    void setEnabled(bool enabled);
    std::shared_ptr<View> view() const { return view_.lock(); }
    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { delegate_ = std::move(delegate); }
    GestureRecognizerState state() const { return state_; }
    // When the gesture is recognized the view's touch is cancelled instead of ending.
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool b) { cancelsTouchesInView_ = b; }
    // Where the last touch seen was, in the view's coordinates (nullptr: the window's).
    Point locationInView(const View* view) const;

    // Touch delivery, driven by the window. Subclasses follow the touch and move the
    // state on; the window lets a recognized gesture act and resets finished ones.
    virtual void touchesBegan(const std::vector<Touch>& touches);
    virtual void touchesMoved(const std::vector<Touch>& touches);
    virtual void touchesEnded(const std::vector<Touch>& touches);
    virtual void touchesCancelled(const std::vector<Touch>& touches);
    // Enabled, and the delegate lets it see the touch.
    bool receivesTouch(const Touch& touch);
    void sendActions();
    // Another recognizer took the touch.
    void fail() { state_ = GestureRecognizerState::Failed; }
    // Back to Possible after a recognized, cancelled or failed gesture, once its touch is over.
    void resetIfFinished();

protected:
    // Leaving Possible for Began or Recognized asks the delegate first.
    void setState(GestureRecognizerState state);
    // Forgets what the subclass followed of the gesture.
    virtual void reset() {}

private:
    friend class View;  // sets view_ when the recognizer is added

    void remember(const std::vector<Touch>& touches);

    struct Entry {
        std::weak_ptr<Object> target;
        Action action;
    };
    std::vector<Entry> entries_;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    GestureRecognizerState state_ = GestureRecognizerState::Possible;
    std::weak_ptr<View> view_;
    std::weak_ptr<GestureRecognizerDelegate> delegate_;
    Point lastLocation_;  // window coordinates
};

// Recognizes a number of taps in a row: each one lifted within allowableMovement of
// where the first began, each following one begun within maximumTapInterval of the
// previous one's end.
class TapGestureRecognizer : public GestureRecognizer {
    KIT_OBJECT;

public:
    static constexpr double allowableMovement = 10;
    static constexpr TimeInterval maximumTapInterval = 0.35;

protected:
    using GestureRecognizer::GestureRecognizer;
    TapGestureRecognizer() = default;

public:
    int numberOfTapsRequired() const { return numberOfTapsRequired_; }
    void setNumberOfTapsRequired(int n) { numberOfTapsRequired_ = n; }
    int numberOfTouchesRequired() const { return numberOfTouchesRequired_; }
    void setNumberOfTouchesRequired(int n) { numberOfTouchesRequired_ = n; }

    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;

protected:
    void reset() override;

private:
    // Fails the gesture when the touch has wandered off; true while it has not.
    bool staysNearStart(const std::vector<Touch>& touches);

    int numberOfTapsRequired_ = 1;
    int numberOfTouchesRequired_ = 1;
    int taps_ = 0;
    Point start_;  // window coordinates
    TimeInterval lastTapEnd_ = 0;
};

}  // namespace kit
