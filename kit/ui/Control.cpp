/*
 * Holds a control's three state flags and its list of actions, and turns a touch sequence into
 * control events. touchesBegan starts tracking and highlights, moves update the inside flag and
 * the highlight, and an end or a cancel stops tracking; each step builds an event mask and hands
 * it to sendActionsForControlEvents, which runs every live action that matches. Each state setter
 * ignores a change to the same value, then calls stateDidChange for subclasses and asks for a
 * redraw.
 */
#include "kit/ui/Control.h"

#include <algorithm>
#include <array>
#include <utility>

#include "kit/ui/LayoutProperties.h"
#include "kit/ui/LayoutValues.h"

namespace kit {

// A linear search over the fourteen names; matching is exact and case-sensitive, so
// "touchupinside" gives 0.
unsigned controlEventNamed(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, unsigned>, 14> names{{
        {"TouchDown", ControlEventTouchDown},
        {"TouchDownRepeat", ControlEventTouchDownRepeat},
        {"TouchDragInside", ControlEventTouchDragInside},
        {"TouchDragOutside", ControlEventTouchDragOutside},
        {"TouchDragEnter", ControlEventTouchDragEnter},
        {"TouchDragExit", ControlEventTouchDragExit},
        {"TouchUpInside", ControlEventTouchUpInside},
        {"TouchUpOutside", ControlEventTouchUpOutside},
        {"TouchCancel", ControlEventTouchCancel},
        {"ValueChanged", ControlEventValueChanged},
        {"EditingDidBegin", ControlEventEditingDidBegin},
        {"EditingChanged", ControlEventEditingChanged},
        {"EditingDidEnd", ControlEventEditingDidEnd},
        {"EditingDidEndOnExit", ControlEventEditingDidEndOnExit},
    }};
    for (const auto& [n, e] : names)
        if (n == name) return e;
    return 0;
}

Control::Control(Rect frame) : View(frame) {}

void Control::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Disabling also drops the highlight, so a disabled control never reports Highlighted; the one
    // stateDidChange below covers both changes.
    if (!enabled) highlighted_ = false;
    stateDidChange();
    setNeedsDisplay();
}

void Control::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    stateDidChange();
    setNeedsDisplay();
}

void Control::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    stateDidChange();
    setNeedsDisplay();
}

unsigned Control::state() const {
    // The bits combine: a highlighted, selected control gives 1|4 = 5. Normal is 0, so it stands
    // alone only when no flag is set.
    unsigned s = ControlStateNormal;
    if (highlighted_) s |= ControlStateHighlighted;
    if (!enabled_) s |= ControlStateDisabled;
    if (selected_) s |= ControlStateSelected;
    return s;
}

void Control::setContentHorizontalAlignment(ContentHorizontalAlignment a) {
    horizontalAlignment_ = a;
    setNeedsLayout();
}

void Control::setContentVerticalAlignment(ContentVerticalAlignment a) {
    verticalAlignment_ = a;
    setNeedsLayout();
}

void Control::addTarget(std::weak_ptr<Object> target, Action action, unsigned events) {
    // Entries are never merged: adding the same target for the same events twice runs the action
    // twice.
    entries_.push_back({std::move(target), true, std::move(action), events});
}

void Control::addAction(unsigned events, Action action) {
    entries_.push_back({{}, false, std::move(action), events});
}

void Control::removeTargets(unsigned events) {
    // Clears only the given bits from each entry; an entry survives while it keeps any other
    // event, and one left with none is dropped.
    for (auto& e : entries_) e.events &= ~events;
    std::erase_if(entries_, [](const Entry& e) { return e.events == 0; });
}

void Control::removeTarget(const Object* target, unsigned events) {
    for (auto& e : entries_) {
        if (!e.hasTarget) continue;
        auto strong = e.target.lock();
        // A null target matches every targeted entry, and entries whose target has died lose the
        // events too; target-less actions are skipped above.
        if (!target || !strong || strong.get() == target) e.events &= ~events;
    }
    std::erase_if(entries_, [](const Entry& e) { return e.events == 0; });
}

unsigned Control::allControlEvents() const {
    unsigned all = 0;
    for (const auto& e : entries_)
        if (e.isLive()) all |= e.events;
    return all;
}

void Control::sendActionsForControlEvents(unsigned events) {
    // An action may add or remove actions, or release the screen that owns this control:
    // run a snapshot and keep ourselves alive until it is done.
    auto keepAlive = weak_from_this().lock();
    // Dead entries are purged first, so the list does not grow with targets that are gone.
    std::erase_if(entries_, [](const Entry& e) { return !e.isLive(); });
    auto snapshot = entries_;
    for (const auto& e : snapshot) {
        if (!(e.events & events)) continue;
        if (!e.hasTarget) {
            e.action(*this);
        } else if (auto target = e.target.lock()) {
            e.action(*this);
        }
    }
}

bool Control::touchIsInside(const std::vector<Touch>& touches) const {
    // Only the first touch counts; an empty list counts as outside.
    return !touches.empty() && pointInside(touches.front().locationIn(this));
}

void Control::touchesBegan(const std::vector<Touch>& touches) {
    if (!enabled_ || touches.empty()) return;
    tracking_ = true;
    touchInside_ = true;
    setHighlighted(true);
    unsigned events = ControlEventTouchDown;
    // A second tap's down sends both TouchDown and TouchDownRepeat in one call.
    if (touches.front().tapCount > 1) events |= ControlEventTouchDownRepeat;
    sendActionsForControlEvents(events);
}

void Control::touchesMoved(const std::vector<Touch>& touches) {
    // Without a began that started tracking, for example on a disabled control, moves, ends and
    // cancels send nothing.
    if (!tracking_) return;
    bool inside = touchIsInside(touches);
    unsigned events = inside ? ControlEventTouchDragInside : ControlEventTouchDragOutside;
    // Enter or Exit is added only on the move that crosses the edge: moving out gives
    // DragOutside|DragExit, the next outside move DragOutside alone.
    if (inside != touchInside_) events |= inside ? ControlEventTouchDragEnter : ControlEventTouchDragExit;
    touchInside_ = inside;
    setHighlighted(inside);
    sendActionsForControlEvents(events);
}

void Control::touchesEnded(const std::vector<Touch>& touches) {
    if (!tracking_) return;
    tracking_ = false;
    // Inside is judged by where the touch ends, not by the last move.
    touchInside_ = touchIsInside(touches);
    setHighlighted(false);
    sendActionsForControlEvents(touchInside_ ? ControlEventTouchUpInside : ControlEventTouchUpOutside);
}

void Control::touchesCancelled(const std::vector<Touch>& touches) {
    if (!tracking_) return;
    tracking_ = false;
    touchInside_ = false;
    setHighlighted(false);
    sendActionsForControlEvents(ControlEventTouchCancel);
}

std::string Control::withWord(std::string words, std::string_view word) {
    // A space goes in only between two non-empty parts: "" and "selected" give "selected", then
    // adding "highlighted" gives "selected highlighted".
    if (!words.empty() && !word.empty()) words += ' ';
    words += word;
    return words;
}

std::string Control::describeState() const {
    std::string words;
    if (selected_) words = withWord(words, "selected");
    if (highlighted_) words = withWord(words, "highlighted");
    if (!enabled_) words = withWord(words, "disabled");
    return words;
}

void Control::registerLayoutProperties(LayoutProperties& p) {
    View::registerLayoutProperties(p);
    p.add<Control>("selected", layout::boolean, &Control::setSelected);
    p.add<Control>("enabled", layout::boolean, &Control::setEnabled);
}

}  // namespace kit
