#pragma once
// The system keyboard. It rises when a text field or text view begins editing and
// falls when editing ends with no other input taking over, announcing both with the
// phone's notifications; screens move their content by the frames in userInfo.

#include <cstdint>

#include "kit/foundation/Geometry.h"
#include "kit/foundation/NotificationCenter.h"

namespace kit {

class Keyboard {
public:
    static constexpr const char* willShowNotification = "UIKeyboardWillShowNotification";
    static constexpr const char* didShowNotification = "UIKeyboardDidShowNotification";
    static constexpr const char* willHideNotification = "UIKeyboardWillHideNotification";
    static constexpr const char* didHideNotification = "UIKeyboardDidHideNotification";
    // userInfo: frames as [x, y, width, height] in screen coordinates, duration in seconds.
    static constexpr const char* frameBeginKey = "UIKeyboardFrameBeginUserInfoKey";
    static constexpr const char* frameEndKey = "UIKeyboardFrameEndUserInfoKey";
    static constexpr const char* animationDurationKey = "UIKeyboardAnimationDurationUserInfoKey";
    static constexpr double height = 216;
    static constexpr double animationDuration = 0.25;

    static Keyboard& shared();

    bool isVisible() const { return visible_; }
    // On screen: along the bottom of the screen; off screen: just below it.
    Rect frame() const;
    // A keyboard notification's frames.
    static Rect frameBegin(const Notification& n);
    static Rect frameEnd(const Notification& n);

    // Called by text inputs. The keyboard falls on the next run-loop turn unless another
    // input began editing meanwhile, so moving between fields keeps it up, as on the phone.
    void inputDidBeginEditing();
    void inputDidEndEditing();

    void reset();  // down, without notifications (between tests)

private:
    Rect onScreenFrame() const;
    Rect offScreenFrame() const;
    void announce(const char* will, const char* did, const Rect& from, const Rect& to);

    bool visible_ = false;
    uint64_t editingBegun_ = 0;  // counts inputs that began editing, to tell whether one took over
};

}  // namespace kit
