#pragma once
// The window front end: shows the key window and the alerts above it in a desktop
// window, and turns the mouse and keyboard into the rider's touches, typing and
// gestures. The window opens at the largest scale at which the phone's screen fits the
// display's usable area, in its middle; the rider may resize it, and it keeps the
// screen's aspect. Every frame is drawn at the window's own pixel size (text laid out
// there too), never stretched. The run loop is the main loop; it wakes only for the
// display's events, the application's own work and the frames of running animations,
// so an idle application costs no processor time.
//
// A press, moves and release of the left button are a finger's touch (a drag scrolls
// the list under it). The mouse wheel pinches the map under the pointer (away from the
// rider zooms in), and elsewhere scrolls the list under it. Keys: F1 or Ctrl+S shakes
// the phone, F2 sends the application to the background and F3 brings it back; F4 opens
// the sheet that moves the device's position; Escape goes one step back
// (BackCommands.h) and never quits; Ctrl+Q or closing the window quits. A picture file
// dropped on the window goes to the camera on screen. Local notifications that fire in
// the background go to the desktop's notification service (DesktopNotifications.h), and
// the window's title shows the application's badge. With env BUS_WINDOW_SHOT set,
// SIGUSR1 writes the frame the window shows there as a PNG (for scripted checks). The
// desktop's window system (SDL2) is a library loaded when the window opens, never before.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/frontend/DesktopNotifications.h"
#include "kit/frontend/DesktopWindow.h"
#include "kit/frontend/WindowGeometry.h"
#include "kit/render/Renderer.h"
#include "kit/ui/Application.h"

namespace kit {

class Driver;
class Timer;
struct Point;

namespace render {

class WindowFrontEnd {
public:
    // Opens the window, or returns nullptr with the reason in error when there is no
    // display to open it on, or the window system's library cannot be loaded.
    static std::unique_ptr<WindowFrontEnd> open(std::string& error);
    ~WindowFrontEnd();
    WindowFrontEnd(const WindowFrontEnd&) = delete;
    WindowFrontEnd& operator=(const WindowFrontEnd&) = delete;

    // Shows the application the driver launched until the rider quits.
    void run(Driver& driver);

    // The window's title: the application's name, with its badge when there is one.
    static std::string titleWithBadge(const std::string& name, int badge);

    // What is on screen beside the views' own state: which window is key, which alerts
    // are up and how the status bar looks. Changing these touches no view (an alert
    // that a timer dismisses, the status bar hidden), so the display generation cannot
    // tell of them and the front end compares this too.
    struct Scene {
        const void* keyWindow = nullptr;
        std::vector<const void*> alerts;
        bool statusBarHidden = false;
        StatusBarStyle statusBarStyle = StatusBarStyle::Default;
        bool operator==(const Scene&) const = default;
        static Scene current();
    };

private:
    WindowFrontEnd() = default;

    void pumpEvents();
    void handle(const DesktopEvent& event);
    void handleKey(DesktopEvent::Key key);
    void quit();
    // Takes the window off the desktop at once.
    void closeWindow();
    // Sizes and places the window for the display it is on, with the frame the window
    // manager gives it as far as that is known.
    void placeWindow();
    // A size the rider gave: the window follows with the screen's aspect.
    void resized(int width, int height);
    Point pointAt(int x, int y) const;
    // Draws a frame when what is drawn has changed or an animation runs, and keeps
    // the frame timer going exactly while animations do.
    void refresh();
    void present();
    void writeShot();
    void showBadge();

    std::unique_ptr<DesktopWindow> desktop_;
    std::unique_ptr<DesktopNotifications> notifications_;
    int titledBadge_ = 0;
    int displayFd_ = -1;  // the X server connection; -1 on other video drivers
    int shotFd_ = -1;     // signalled by SIGUSR1
    std::string shotPath_;

    Size screen_;               // the phone's, in points
    DesktopInsets placedWith_;  // the window manager's frame when the window was placed
    double largestScale_ = 1;   // that fits the display's usable area
    DesktopRect windowFrame_, pixels_;
    ScreenLayout layout_;

    Renderer renderer_;
    uint64_t drawnGeneration_ = 0;
    Scene drawnScene_;
    bool frameDue_ = true;
    std::shared_ptr<Timer> frameTimer_, pumpTimer_;

    Driver* driver_ = nullptr;
    bool pumping_ = false;
    bool touching_ = false;
    int mouseX_ = 0, mouseY_ = 0;  // where the pointer was last seen, in frame pixels
    bool quit_ = false;
};

}  // namespace render
}  // namespace kit
