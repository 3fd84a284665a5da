#pragma once
// What the window front end needs of the desktop's window system: a window that shows
// the frames drawn and hands back the rider's input. It is made by a library of its
// own (SDL2 behind it), loaded only when a window opens, so that the console and the
// tests never load a windowing library. Plain types only: the library links nothing of
// kit.

#include <cstdint>
#include <string>

namespace kit::render {

// In the desktop's coordinates (a window's size and place), or in a drawable's pixels.
struct DesktopRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const DesktopRect&) const = default;
};

// How far a window manager's frame reaches past a window on each side.
struct DesktopInsets {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const DesktopInsets&) const = default;
};

struct DesktopEvent {
    // Drop: a file dropped on the window, its path in text.
    enum class Kind { Quit, TouchDown, TouchMove, TouchUp, Wheel, Text, Key, Exposed, Resized, Drop };
    enum class Key { Other, F1, F2, F3, F4, CtrlS, CtrlQ, Escape, Backspace, Return };
    Kind kind = Kind::Quit;
    int x = 0, y = 0;  // the pointer, in window coordinates (touches and motion); the new size (resized)
    int notches = 0;      // of the wheel; positive away from the rider
    int sideNotches = 0;  // of a wheel that turns sideways; positive to the right
    std::string text;     // typed, composed by the desktop's input method; a dropped file's path
    Key key = Key::Other;
};

class DesktopWindow {
public:
    virtual ~DesktopWindow() = default;
    // The display connection to wait on for input; -1 when input must be polled.
    virtual int connectionFd() const = 0;
    // The next pending event, if any.
    virtual bool poll(DesktopEvent& event) = 0;

    // The part of the window's display that windows may use (without panels and docks).
    virtual DesktopRect usableArea() const = 0;
    // The window manager's frame around the window; zero while it is not known.
    virtual DesktopInsets frameInsets() const = 0;
    // Sizes and moves the window's inside there, and shows it if it is not shown yet.
    virtual void place(const DesktopRect& frame) = 0;
    // The window's inside, where it is and its size, in the desktop's coordinates; and
    // its drawable's size in pixels (more where the desktop scales windows for a
    // high-density display).
    virtual DesktopRect frame() const = 0;
    virtual DesktopRect pixelSize() const = 0;
    // The smallest and largest size the rider may give the window.
    virtual void limitSize(int minWidth, int minHeight, int maxWidth, int maxHeight) = 0;

    // Shows a frame of 32-bit premultiplied ARGB in native order, `where` in the
    // drawable's pixels (its size is the frame's), black around it.
    virtual void show(const uint8_t* pixels, int stride, const DesktopRect& where) = 0;
    virtual void setTitle(const char* title) = 0;
    virtual void startTextInput() = 0;
    virtual void stopTextInput() = 0;
};

// The library's one entry, by this name: a window of that many pixels, not shown until
// placed, or nullptr with the reason in error (no display, or one that draws nowhere).
using OpenDesktopWindow = DesktopWindow* (*)(const char* title, int width, int height, std::string* error);
inline constexpr const char* kOpenDesktopWindowSymbol = "busOpenDesktopWindow";
// Beside the executable.
inline constexpr const char* kDesktopWindowLibrary = "libbus-window.so";

}  // namespace kit::render
