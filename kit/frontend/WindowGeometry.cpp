/*
 * Integer and floating-point arithmetic that places the phone's screen on a desktop. fitWindow
 * picks the opening scale and a centred frame. keepAspect turns a size the rider drags into one
 * with the screen's aspect, clamped between kSmallestWindowScale and the scale fitWindow found.
 * layoutScreen and ScreenLayout::pointAt map the window's pixels back to screen points.
 */
#include "kit/frontend/WindowGeometry.h"

#include <algorithm>
#include <cmath>

namespace kit::render {

namespace {

// The nearest whole pixels, within the room there is.
int pixels(double length, int room) { return std::min(room, int(std::lround(length))); }

}  // namespace

WindowPlacement fitWindow(Size screen, const DesktopRect& usable, const DesktopInsets& frame) {
    const int roomWidth = usable.width - frame.left - frame.right;
    const int roomHeight = usable.height - frame.top - frame.bottom;
    WindowPlacement placement;
    // In this case the scale stays at its default of 1.
    if (roomWidth <= 0 || roomHeight <= 0 || screen.width <= 0 || screen.height <= 0) {
        placement.frame = {usable.x + frame.left, usable.y + frame.top, int(screen.width), int(screen.height)};
        return placement;
    }
    // For a 390×844 screen and 1920×1000 of room, the scale is min(4.92, 1.185) = 1.185. That
    // gives a 462×1000 window, with (1920 − 462) / 2 = 729 to its left.
    placement.scale = std::min(roomWidth / screen.width, roomHeight / screen.height);
    // The result is capped at the room, so rounding up never overflows it.
    const int width = pixels(screen.width * placement.scale, roomWidth);
    const int height = pixels(screen.height * placement.scale, roomHeight);
    placement.frame = {usable.x + frame.left + (roomWidth - width) / 2, usable.y + frame.top + (roomHeight - height) / 2,
                       width, height};
    return placement;
}

DesktopRect keepAspect(Size screen, const DesktopRect& asked, const DesktopRect& before, double largest) {
    const double byWidth = asked.width / screen.width, byHeight = asked.height / screen.height;
    double scale = std::min(byWidth, byHeight);
    // When only one side moved, that side's scale wins. When both or neither moved, the smaller
    // one is kept.
    if (asked.width != before.width && asked.height == before.height) scale = byWidth;
    if (asked.height != before.height && asked.width == before.width) scale = byHeight;
    // The max keeps the upper bound from falling below the lower one when `largest` is under 0.25.
    scale = std::clamp(scale, kSmallestWindowScale, std::max(kSmallestWindowScale, largest));
    return {asked.x, asked.y, int(std::lround(screen.width * scale)), int(std::lround(screen.height * scale))};
}

ScreenLayout layoutScreen(Size screen, const DesktopRect& drawable) {
    ScreenLayout layout;
    // An empty drawable gets scale 1 and an empty frame.
    if (drawable.width <= 0 || drawable.height <= 0) return layout;
    layout.scale = std::min(drawable.width / screen.width, drawable.height / screen.height);
    // As the renderer sizes its frames.
    const int width = int(std::lround(screen.width * layout.scale));
    const int height = int(std::lround(screen.height * layout.scale));
    layout.frame = {(drawable.width - width) / 2, (drawable.height - height) / 2, width, height};
    return layout;
}

Point ScreenLayout::pointAt(int x, int y, const DesktopRect& window, const DesktopRect& drawable) const {
    const double across = window.width > 0 ? double(drawable.width) / window.width : 1;
    const double down = window.height > 0 ? double(drawable.height) / window.height : 1;
    // The position is first converted to drawable pixels, for example doubled on a window whose
    // drawable has twice its units. The frame's offset is then removed and the result divided by
    // the scale.
    return {(x * across - frame.x) / scale, (y * down - frame.y) / scale};
}

}  // namespace kit::render
