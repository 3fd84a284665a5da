#pragma once
// Objects that take part in touch and motion handling: views, controllers, the
// application. Touches go to the hit-tested view; motions (shake) to the first responder,
// else to the visible screen (see Application::sendMotion).

#include <memory>
#include <vector>

#include "kit/foundation/Geometry.h"
#include "kit/foundation/Object.h"

namespace kit {

class View;

struct Touch {
    Point windowLocation;
    std::weak_ptr<View> view;  // the hit-tested view the touch began in
    int tapCount = 1;
    Point locationIn(const View* view) const;
};

enum class MotionType { None, Shake };

class Responder : public Object {
    KIT_OBJECT;

protected:
    Responder() = default;

public:
    virtual std::shared_ptr<Responder> nextResponder() const { return nullptr; }
    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;

    virtual void touchesBegan(const std::vector<Touch>& touches);
    virtual void touchesMoved(const std::vector<Touch>& touches);
    virtual void touchesEnded(const std::vector<Touch>& touches);
    virtual void touchesCancelled(const std::vector<Touch>& touches);
    virtual void motionBegan(MotionType motion);
    virtual void motionEnded(MotionType motion);  // default: hands on to nextResponder()

    // Text typed by the keyboard into this responder (text fields and views override).
    virtual void insertText(const std::string&) {}
    virtual void deleteBackward() {}

    static std::shared_ptr<Responder> currentFirstResponder();
};

}  // namespace kit
