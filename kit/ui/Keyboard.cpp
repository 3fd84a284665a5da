/*
 * A process-wide keyboard that tracks whether it is shown and how many inputs have begun editing.
 * Beginning an edit shows it at once and posts the show notifications. Ending an edit posts a hide
 * to the main run loop, tagged with the count at that moment. The hide only happens if no input
 * began editing before it runs. Frames come from the device's screen size and the fixed height,
 * and travel in userInfo as four-number arrays.
 */
#include "kit/ui/Keyboard.h"

#include "kit/foundation/RunLoop.h"
#include "kit/ui/Device.h"

namespace kit {

namespace {

Value rectValue(const Rect& r) { return Value::array({r.x(), r.y(), r.width(), r.height()}); }

Rect rectFrom(const Notification& n, const char* key) {
    const Value* v = n.userInfo.find(key);
    // A missing key, a value of another type, or an array whose length is not four gives a default
    // Rect.
    if (!v || v->type() != Value::Type::Array || v->asArray().size() != 4) return {};
    const auto& a = v->asArray();
    return {a[0].asDouble(), a[1].asDouble(), a[2].asDouble(), a[3].asDouble()};
}

}  // namespace

Keyboard& Keyboard::shared() {
    static Keyboard keyboard;
    return keyboard;
}

Rect Keyboard::onScreenFrame() const {
    Size screen = Device::current().screenSize;
    // For a 320×480 screen this is {0, 264, 320, 216}.
    return {0, screen.height - height, screen.width, height};
}

Rect Keyboard::offScreenFrame() const {
    Size screen = Device::current().screenSize;
    return {0, screen.height, screen.width, height};
}

Rect Keyboard::frame() const { return visible_ ? onScreenFrame() : offScreenFrame(); }

Rect Keyboard::frameBegin(const Notification& n) { return rectFrom(n, frameBeginKey); }

Rect Keyboard::frameEnd(const Notification& n) { return rectFrom(n, frameEndKey); }

void Keyboard::announce(const char* will, const char* did, const Rect& from, const Rect& to) {
    Value info = Value::dictionary(
        {{frameBeginKey, rectValue(from)}, {frameEndKey, rectValue(to)}, {animationDurationKey, animationDuration}});
    auto& center = NotificationCenter::defaultCenter();
    center.post(will, {}, info);
    // Both notifications are posted back to back with the same info, with no animation time
    // between them.
    center.post(did, {}, info);
}

void Keyboard::inputDidBeginEditing() {
    // The count goes up even when the keyboard is already visible, so a hide queued by the field
    // that ended editing sees the change and does nothing.
    ++editingBegun_;
    if (visible_) return;
    visible_ = true;
    announce(willShowNotification, didShowNotification, offScreenFrame(), onScreenFrame());
}

void Keyboard::inputDidEndEditing() {
    RunLoop::main().post([this, begunBefore = editingBegun_] {
        // The visibility check keeps two queued hides from announcing twice. It also turns a hide
        // queued before reset() into a no-op.
        if (!visible_ || editingBegun_ != begunBefore) return;
        visible_ = false;
        announce(willHideNotification, didHideNotification, onScreenFrame(), offScreenFrame());
    });
}

void Keyboard::reset() { visible_ = false; }

}  // namespace kit
