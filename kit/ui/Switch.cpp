/*
 * Drives an on/off control fixed at defaultSize. The constructor and setFrame keep only the
 * requested origin. A tap that ends inside while tracking flips the state and sends ValueChanged.
 * paintContent draws a rounded track and a shadowed thumb at the end that matches the state.
 */
#include "kit/ui/Switch.h"

#include "kit/ui/Drawing.h"
#include "kit/ui/GraphicsContext.h"
#include "kit/ui/LayoutClass.h"

namespace kit {

namespace {

const LayoutClass<Switch> switchLayoutClass("Switch");

const Color onGreen = Color::rgb255(76, 217, 100);
const Color switchTrackGray = Color::rgb255(229, 229, 229);

}  // namespace

Switch::Switch(Rect frame) : Control(Rect(frame.origin, defaultSize)) {}

void Switch::setOn(bool on, bool animated) {
    if (on_ == on) return;
    on_ = on;
    setNeedsDisplay();
}

void Switch::setFrame(const Rect& frame) { Control::setFrame(Rect(frame.origin, defaultSize)); }

void Switch::touchesEnded(const std::vector<Touch>& touches) {
    // Holds a strong reference so the switch outlives any action target that drops it during this
    // call.
    auto keepAlive = weak_from_this().lock();
    if (isTracking() && touchIsInside(touches)) {
        setOn(!on_, true);
        sendActionsForControlEvents(ControlEventValueChanged);
    }
    Control::touchesEnded(touches);
}

std::string Switch::describeState() const { return withWord(on_ ? "on" : "off", Control::describeState()); }

void Switch::paintContent(GraphicsContext& g, const Rect& b) const {
    using namespace drawing;
    Rect track(b.origin, defaultSize);
    double radius = track.height() / 2;
    if (on_) {
        fill(g, Path::roundedRect(track, radius), onTintColor_.value_or(onGreen));
    } else {
        fill(g, Path::roundedRect(track, radius), Color::white());
        stroke(g, Path::roundedRect(track.insetBy(0.75, 0.75), radius - 0.75), 1.5,
               tintColor_.value_or(switchTrackGray));
    }
    double thumbRadius = radius - 2;
    // The thumb centre sits one radius in from the right edge when on and the left edge when off.
    // For the 51×31 track that is x 35.5 or 15.5.
    double x = on_ ? track.maxX() - radius : track.x() + radius;
    g.saveState();
    g.setShadow({0, 2}, 3, Color(0, 0, 0, 0.25));
    fill(g, circle({x, track.midY()}, thumbRadius), thumbTintColor_.value_or(Color::white()));
    g.restoreState();
}

}  // namespace kit
