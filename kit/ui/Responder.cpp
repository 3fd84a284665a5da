/*
 * Keeps one process-wide first responder in a static weak pointer, so a destroyed responder stops
 * being first without resigning. Touches and motions not handled go up the nextResponder chain.
 */
#include "kit/ui/Responder.h"

#include "kit/ui/View.h"

namespace kit {

namespace {

// Process-wide, as on the phone: one responder takes the keyboard and motions.
std::weak_ptr<Responder>& firstResponder() {
    static std::weak_ptr<Responder> responder;
    return responder;
}

}  // namespace

Point Touch::locationIn(const View* view) const {
    // A null view gives the window location unchanged.
    return view ? view->convertPointFrom(windowLocation, nullptr) : windowLocation;
}

bool Responder::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    // This is empty when the object is not owned by a shared_ptr.
    auto self = std::static_pointer_cast<Responder>(weak_from_this().lock());
    if (!self) return false;  // only shared objects can be found again later
    // If the current responder refuses to resign, it stays first and this call fails.
    if (auto previous = firstResponder().lock(); previous && !previous->resignFirstResponder()) return false;
    firstResponder() = self;
    return true;
}

bool Responder::resignFirstResponder() {
    // A responder that is not first changes nothing, and the call still returns true.
    if (isFirstResponder()) firstResponder().reset();
    return true;
}

bool Responder::isFirstResponder() const { return firstResponder().lock().get() == this; }

std::shared_ptr<Responder> Responder::currentFirstResponder() { return firstResponder().lock(); }

void Responder::touchesBegan(const std::vector<Touch>& touches) {
    // The default handlers forward, and the chain ends where nextResponder is null.
    if (auto next = nextResponder()) next->touchesBegan(touches);
}

void Responder::touchesMoved(const std::vector<Touch>& touches) {
    if (auto next = nextResponder()) next->touchesMoved(touches);
}

void Responder::touchesEnded(const std::vector<Touch>& touches) {
    if (auto next = nextResponder()) next->touchesEnded(touches);
}

void Responder::touchesCancelled(const std::vector<Touch>& touches) {
    if (auto next = nextResponder()) next->touchesCancelled(touches);
}

void Responder::motionBegan(MotionType motion) {
    if (auto next = nextResponder()) next->motionBegan(motion);
}

void Responder::motionEnded(MotionType motion) {
    if (auto next = nextResponder()) next->motionEnded(motion);
}

}  // namespace kit
