#include "kit/ui/Switch.h"

namespace kit {

Switch::Switch(Rect frame) : Control(Rect(frame.origin, defaultSize)) {}

void Switch::setOn(bool on, bool animated) {
    if (on_ == on) return;
    on_ = on;
    setNeedsDisplay();
}

void Switch::setFrame(const Rect& frame) { Control::setFrame(Rect(frame.origin, defaultSize)); }

void Switch::touchesEnded(const std::vector<Touch>& touches) {
    auto keepAlive = weak_from_this().lock();
    if (isTracking() && touchIsInside(touches)) {
        setOn(!on_, true);
        sendActionsForControlEvents(ControlEventValueChanged);
    }
    Control::touchesEnded(touches);
}

std::string Switch::describeState() const { return withWord(on_ ? "on" : "off", Control::describeState()); }

}  // namespace kit
