#pragma once
// What the window front end needs of the desktop's window system: a window that shows
// the frames drawn and hands back the rider's input. It is made by a library of its
// own (SDL2 behind it), loaded only when a window opens, so that the console and the
// tests never load a windowing library. Plain types only: the library links nothing of
// kit.

#include <cstdint>
#include <string>

namespace kit::render {

struct DesktopEvent {
    // Drop: a file dropped on the window, its path in text.
    enum class Kind { Quit, TouchDown, TouchMove, TouchUp, Wheel, Text, Key, Exposed, Drop };
    enum class Key { Other, F1, F2, F3, F4, CtrlS, Escape, Backspace, Return };
    Kind kind = Kind::Quit;
    int x = 0, y = 0;  // the pointer, in frame pixels (touches and motion)
    int notches = 0;   // of the wheel; positive away from the rider
    std::string text;  // typed, composed by the desktop's input method; a dropped file's path
    Key key = Key::Other;
};

class DesktopWindow {
public:
    virtual ~DesktopWindow() = default;
    // The display connection to wait on for input; -1 when input must be polled.
    virtual int connectionFd() const = 0;
    // The next pending event, if any.
    virtual bool poll(DesktopEvent& event) = 0;
    // Shows a frame of the window's size, 32-bit premultiplied ARGB in native order.
    virtual void show(const uint8_t* pixels, int stride) = 0;
    virtual void setTitle(const char* title) = 0;
    virtual void startTextInput() = 0;
    virtual void stopTextInput() = 0;
};

// The library's one entry, by this name: a window of that many pixels, or nullptr with
// the reason in error (no display, or one that draws nowhere).
using OpenDesktopWindow = DesktopWindow* (*)(const char* title, int width, int height, std::string* error);
inline constexpr const char* kOpenDesktopWindowSymbol = "busOpenDesktopWindow";
// Beside the executable.
inline constexpr const char* kDesktopWindowLibrary = "libbus-window.so";

}  // namespace kit::render
