#pragma once
// Views that turn touches into events (buttons, switches, text fields...). Targets are
// held weakly: an action whose target has gone is skipped, so a screen that has left is
// never called back by a control it no longer owns.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/ui/View.h"

namespace kit {

enum ControlState : unsigned {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1 << 0,
    ControlStateDisabled = 1 << 1,
    ControlStateSelected = 1 << 2,
};

enum ControlEvents : unsigned {
    ControlEventTouchDown = 1 << 0,
    ControlEventTouchDownRepeat = 1 << 1,
    ControlEventTouchDragInside = 1 << 2,
    ControlEventTouchDragOutside = 1 << 3,
    ControlEventTouchDragEnter = 1 << 4,
    ControlEventTouchDragExit = 1 << 5,
    ControlEventTouchUpInside = 1 << 6,
    ControlEventTouchUpOutside = 1 << 7,
    ControlEventTouchCancel = 1 << 8,
    ControlEventValueChanged = 1 << 12,
    ControlEventEditingDidBegin = 1 << 16,
    ControlEventEditingChanged = 1 << 17,
    ControlEventEditingDidEnd = 1 << 18,
    ControlEventEditingDidEndOnExit = 1 << 19,
    ControlEventAllTouchEvents = 0x00000FFF,
    ControlEventAllEditingEvents = 0x000F0000,
    ControlEventAllEvents = 0xFFFFFFFF,
};

// "TouchUpInside" -> ControlEventTouchUpInside (layout files name events this way); 0 if unknown.
unsigned controlEventNamed(std::string_view name);

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

class Control : public View {
    KIT_OBJECT;

public:
    using Action = std::function<void(Control& sender)>;

protected:
    explicit Control(Rect frame = {});

public:
    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    unsigned state() const;  // ControlState bits

    ContentHorizontalAlignment contentHorizontalAlignment() const { return horizontalAlignment_; }
    void setContentHorizontalAlignment(ContentHorizontalAlignment a);
    ContentVerticalAlignment contentVerticalAlignment() const { return verticalAlignment_; }
    void setContentVerticalAlignment(ContentVerticalAlignment a);

    // The action runs only while the target is alive.
    void addTarget(std::weak_ptr<Object> target, Action action, unsigned events);
    void addAction(unsigned events, Action action);
    // Drops every action registered for any of these events.
    void removeTargets(unsigned events = ControlEventAllEvents);
    // Drops the actions of one target (nullptr: of every target, not the target-less ones).
    void removeTarget(const Object* target, unsigned events = ControlEventAllEvents);
    unsigned allControlEvents() const;  // events with at least one live action
    void sendActionsForControlEvents(unsigned events);

    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    // Down: highlight and TouchDown. Moves: drag events, highlighted while inside.
    // Up: TouchUpInside or TouchUpOutside by the bounds. A disabled control swallows touches.
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;

    std::string describeState() const override;  // "selected highlighted disabled" as they apply
    bool reactsToTap() const override { return enabled_; }

    // Selected and enabled, besides a view's.
    static void registerLayoutProperties(LayoutProperties& properties);

protected:
    // Called when the enabled, selected or highlighted state changes.
    virtual void stateDidChange() {}
    bool touchIsInside(const std::vector<Touch>& touches) const;
    // State words for describeState, separated by spaces.
    static std::string withWord(std::string words, std::string_view word);

private:
    struct Entry {
        std::weak_ptr<Object> target;
        bool hasTarget;
        Action action;
        unsigned events;
        bool isLive() const { return !hasTarget || !target.expired(); }
    };
    std::vector<Entry> entries_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
    ContentHorizontalAlignment horizontalAlignment_ = ContentHorizontalAlignment::Center;
    ContentVerticalAlignment verticalAlignment_ = ContentVerticalAlignment::Center;
};

}  // namespace kit
