#pragma once
// Where the phone's screen goes on a desktop: the window's scale, size and place for
// the usable part of a display, the size a window the rider resizes settles on, and
// where the screen lies in the window's pixels, with the point under the pointer.
// Arithmetic only, apart from the window system.

#include "kit/foundation/Geometry.h"
#include "kit/frontend/DesktopWindow.h"

namespace kit::render {

struct WindowPlacement {
    double scale = 1;   // desktop units a point
    DesktopRect frame;  // the window's inside
};

// The largest scale (fractional) at which the screen, framed by the window manager,
// fits the usable area, and the window of that scale in the middle of it. An area with
// no room at all gets the scale 1 at its top left.
WindowPlacement fitWindow(Size screen, const DesktopRect& usable, const DesktopInsets& frame);

// The smallest scale a window may be resized to.
inline constexpr double kSmallestWindowScale = 0.25;

// The size a window resized to `asked` from `before` settles on, keeping the screen's
// aspect: scaled by the side the rider moved (the smaller scale when both moved),
// between the smallest scale and `largest`.
DesktopRect keepAspect(Size screen, const DesktopRect& asked, const DesktopRect& before, double largest);

// The screen drawn in a drawable of that many pixels: the largest scale that fits, and
// the frame of that scale in the middle, black around it where the window's aspect is
// not quite the screen's.
struct ScreenLayout {
    double scale = 1;  // pixels a point
    DesktopRect frame;
    // The point under the pointer at (x, y) of a window of `window` desktop units whose
    // drawable has `pixels`.
    Point pointAt(int x, int y, const DesktopRect& window, const DesktopRect& pixels) const;
};
ScreenLayout layoutScreen(Size screen, const DesktopRect& pixels);

}  // namespace kit::render
