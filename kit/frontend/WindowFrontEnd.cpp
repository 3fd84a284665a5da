#include "kit/frontend/WindowFrontEnd.h"

#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "kit/foundation/Bundle.h"
#include "kit/foundation/RunLoop.h"
#include "kit/frontend/DesktopLibrary.h"
#include "kit/ui/Application.h"
#include "kit/ui/Device.h"
#include "kit/frontend/BackCommands.h"
#include "kit/frontend/DevicePosition.h"
#include "kit/frontend/Driver.h"
#include "kit/frontend/ScrollCommands.h"
#include "kit/services/ImagePickerController.h"
#include "kit/ui/Image.h"
#include "kit/ui/Window.h"

namespace kit::render {

namespace {

constexpr double kFrameInterval = 1.0 / 60;
// Xlib may read events off the connection while SDL draws, leaving them queued where
// the descriptor no longer shows them; a slow sweep picks those up.
constexpr double kEventSweepInterval = 0.25;
// The run loop wakes earlier for any timer, task or event; this only bounds a turn.
constexpr double kLongestTurn = 60;
// Two notches of the wheel are one zoom level.
constexpr double kZoomLevelsPerNotch = 0.5;
// Points a notch of the wheel scrolls a list.
constexpr double kPointsPerNotch = 40;

// Written by the signal handler, which may do nothing but write to a descriptor.
int shotSignalFd = -1;

void requestShot(int) {
    int saved = errno;
    uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(shotSignalFd, &one, sizeof one);
    errno = saved;
}

bool animates(const View& view) {
    if (!view.runningAnimations().empty()) return true;
    for (const auto& sub : view.subviews())
        if (animates(*sub)) return true;
    return false;
}

bool anyAnimationRunning() {
    auto window = Application::shared().keyWindow();
    if (window && animates(*window)) return true;
    for (const auto& alert : Application::shared().visibleAlerts())
        if (animates(*alert)) return true;
    return false;
}

std::string windowTitle() {
    const Value* name = Bundle::main().objectForInfoDictionaryKey("CFBundleDisplayName");
    return name ? name->asString() : std::string();
}

// The window system's library, loaded once, beside the executable; its entry or
// nullptr with the reason.
OpenDesktopWindow desktopWindowLibrary(std::string& error) {
    return reinterpret_cast<OpenDesktopWindow>(
        desktopLibraryEntry(kDesktopWindowLibrary, kOpenDesktopWindowSymbol, error));
}

}  // namespace

std::unique_ptr<WindowFrontEnd> WindowFrontEnd::open(std::string& error) {
    OpenDesktopWindow openDesktop = desktopWindowLibrary(error);
    if (!openDesktop) return nullptr;
    std::unique_ptr<WindowFrontEnd> front(new WindowFrontEnd);
    const Device& device = Device::current();
    front->screen_ = device.screenSize;

    if (const char* path = std::getenv("BUS_WINDOW_SHOT"); path && *path) {
        // Before the window shows, so that a script that waits for the window may signal.
        front->shotPath_ = path;
        front->shotFd_ = shotSignalFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        struct sigaction action {};
        action.sa_handler = requestShot;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(SIGUSR1, &action, nullptr);
    }

    // Made at the device's size and shown only once placed for the display it is on.
    const int width = int(device.screenSize.width * device.scale);
    const int height = int(device.screenSize.height * device.scale);
    front->desktop_.reset(openDesktop(windowTitle().c_str(), width, height, &error));
    if (!front->desktop_) return nullptr;
    front->displayFd_ = front->desktop_->connectionFd();
    front->placeWindow();
    return front;
}

void WindowFrontEnd::placeWindow() {
    placedWith_ = desktop_->frameInsets();
    const DesktopRect usable = desktop_->usableArea();
    const WindowPlacement placement = fitWindow(screen_, usable, placedWith_);
    largestScale_ = placement.scale;
    desktop_->limitSize(int(std::lround(screen_.width * kSmallestWindowScale)),
                        int(std::lround(screen_.height * kSmallestWindowScale)), placement.frame.width,
                        placement.frame.height);
    desktop_->place(placement.frame);
    windowFrame_ = desktop_->frame();
    frameDue_ = true;
}

void WindowFrontEnd::resized(int width, int height) {
    const DesktopRect asked{windowFrame_.x, windowFrame_.y, width, height};
    const DesktopRect wanted = keepAspect(screen_, asked, windowFrame_, largestScale_);
    windowFrame_ = desktop_->frame();
    frameDue_ = true;
    // A pixel off the aspect is drawn with a black edge rather than resized again.
    if (std::abs(wanted.width - width) <= 1 && std::abs(wanted.height - height) <= 1) return;
    // Kept within the usable area, frame included.
    const DesktopRect usable = desktop_->usableArea();
    const DesktopInsets insets = desktop_->frameInsets();
    DesktopRect frame = windowFrame_;
    frame.width = wanted.width;
    frame.height = wanted.height;
    frame.x = std::max(usable.x + insets.left, std::min(frame.x, usable.x + usable.width - insets.right - frame.width));
    frame.y = std::max(usable.y + insets.top, std::min(frame.y, usable.y + usable.height - insets.bottom - frame.height));
    desktop_->place(frame);
    windowFrame_ = desktop_->frame();
}

WindowFrontEnd::~WindowFrontEnd() {
    if (shotFd_ >= 0) {
        signal(SIGUSR1, SIG_DFL);
        ::close(shotFd_);
        shotSignalFd = -1;
    }
}

void WindowFrontEnd::run(Driver& driver) {
    driver_ = &driver;
    RunLoop& loop = RunLoop::main();
    // Text arrives composed by the desktop's input method (Chinese).
    desktop_->startTextInput();
    // Without a session bus (or a notification service on it) notifications only reach
    // the application, as they always do.
    std::string noNotifications;
    notifications_ = DesktopNotifications::open(
        [this](std::shared_ptr<LocalNotification> clicked) { driver_->openFromNotification(std::move(clicked)); },
        noNotifications);
    if (displayFd_ >= 0) loop.watchFd(displayFd_, RunLoop::Read, [this](int, int) { pumpEvents(); });
    if (shotFd_ >= 0) loop.watchFd(shotFd_, RunLoop::Read, [this](int, int) { writeShot(); });
    // Without the X connection to wait on, input is polled at the frame rate.
    pumpTimer_ = Timer::scheduledTimer(displayFd_ >= 0 ? kEventSweepInterval : kFrameInterval,
                                       [this](Timer&) { pumpEvents(); }, true);

    while (!quit_) {
        refresh();
        loop.runOnce(kLongestTurn);
    }

    pumpTimer_->invalidate();
    if (frameTimer_) frameTimer_->invalidate();
    if (shotFd_ >= 0) loop.unwatchFd(shotFd_);
    closeWindow();
    driver_ = nullptr;
}

void WindowFrontEnd::closeWindow() {
    if (!desktop_) return;
    if (displayFd_ >= 0) RunLoop::main().unwatchFd(displayFd_);
    displayFd_ = -1;
    desktop_->stopTextInput();
    notifications_.reset();
    desktop_.reset();
}

void WindowFrontEnd::pumpEvents() {
    // The driver lets posted work run after each operation, which may turn the run loop
    // into this again; the outer sweep goes on with the events that are left.
    if (pumping_) return;
    pumping_ = true;
    DesktopEvent event;
    while (!quit_ && desktop_ && desktop_->poll(event)) handle(event);
    pumping_ = false;
}

Point WindowFrontEnd::pointAt(int x, int y) const { return layout_.pointAt(x, y, windowFrame_, pixels_); }

void WindowFrontEnd::handle(const DesktopEvent& event) {
    using Kind = DesktopEvent::Kind;
    switch (event.kind) {
        case Kind::Quit: quit(); break;
        case Kind::TouchDown:
            touching_ = true;
            driver_->touchDown(pointAt(event.x, event.y));
            break;
        case Kind::TouchMove:
            mouseX_ = event.x;
            mouseY_ = event.y;
            if (touching_) driver_->touchMove(pointAt(event.x, event.y));
            break;
        case Kind::Wheel: {
            const Point at = pointAt(mouseX_, mouseY_);
            // A map zooms; anything else scrolls, a notch away from the rider showing what lies above.
            if (event.notches == 0 || !driver_->pinch(at, std::exp2(event.notches * kZoomLevelsPerNotch)))
                scrollWheelAt(at, event.sideNotches * kPointsPerNotch, -event.notches * kPointsPerNotch);
            break;
        }
        case Kind::TouchUp:
            if (!touching_) break;
            touching_ = false;
            driver_->touchUp(pointAt(event.x, event.y));
            break;
        case Kind::Text: driver_->type(event.text); break;
        case Kind::Key: handleKey(event.key); break;
        case Kind::Exposed:
            frameDue_ = true;
            // The window manager tells its frame once the window shows: placed again
            // with it, so that neither the frame nor the screen reaches past the display.
            if (desktop_->frameInsets() != placedWith_) placeWindow();
            break;
        case Kind::Resized: resized(event.x, event.y); break;
        // Where the desktop has no camera, a picture dropped on the window is what it sees.
        case Kind::Drop: services::ImagePickerController::offerFile(event.text); break;
    }
}

void WindowFrontEnd::handleKey(DesktopEvent::Key key) {
    using Key = DesktopEvent::Key;
    switch (key) {
        case Key::F1:
        case Key::CtrlS: driver_->shake(); break;
        case Key::F2: driver_->background(); break;
        case Key::F3: driver_->foreground(); break;
        case Key::F4: showDevicePositionSheet(); break;
        case Key::Escape: stepBack(*driver_); break;
        case Key::CtrlQ: quit(); break;
        case Key::Backspace: driver_->deleteBackward(); break;
        case Key::Return: driver_->type("\n"); break;
        case Key::Other: break;
    }
}

void WindowFrontEnd::quit() {
    quit_ = true;
    // The window goes first: what the application still does on its way out (its
    // delegate's last words, saving the settings, the workers finishing what they
    // run) happens after the rider has seen it close.
    closeWindow();
    driver_->quit();
}

WindowFrontEnd::Scene WindowFrontEnd::Scene::current() {
    auto& application = Application::shared();
    Scene scene;
    scene.keyWindow = application.keyWindow().get();
    for (const auto& alert : application.visibleAlerts()) scene.alerts.push_back(alert.get());
    scene.statusBarHidden = application.isStatusBarHidden();
    scene.statusBarStyle = application.statusBarStyle();
    return scene;
}

std::string WindowFrontEnd::titleWithBadge(const std::string& name, int badge) {
    return badge > 0 ? name + " (" + std::to_string(badge) + ")" : name;
}

void WindowFrontEnd::showBadge() {
    const int badge = Application::shared().applicationIconBadgeNumber();
    if (badge == titledBadge_) return;
    titledBadge_ = badge;
    desktop_->setTitle(titleWithBadge(windowTitle(), badge).c_str());
}

void WindowFrontEnd::refresh() {
    if (!desktop_) return;
    showBadge();
    if (View::displayGeneration() == drawnGeneration_ && !frameDue_ && Scene::current() == drawnScene_) return;
    frameDue_ = false;
    present();
    const bool animating = anyAnimationRunning();
    if (animating && !frameTimer_) {
        frameTimer_ = Timer::scheduledTimer(kFrameInterval, [this](Timer&) { frameDue_ = true; }, true);
    } else if (!animating && frameTimer_) {
        // One more frame has been drawn after the last animation ended: its final state.
        frameTimer_->invalidate();
        frameTimer_.reset();
    }
}

void WindowFrontEnd::present() {
    const uint8_t* pixels = nullptr;
    int stride = 0;
    ImagePtr frame;
    // At the window's own pixels: a frame of the scale that fills them.
    windowFrame_ = desktop_->frame();
    pixels_ = desktop_->pixelSize();
    layout_ = layoutScreen(screen_, pixels_);
    if (auto window = Application::shared().keyWindow()) {
        // Not kept: the renderer draws the next frame into the same pixels.
        frame = renderer_.renderWindow(*window, layout_.scale);
        pixels = reinterpret_cast<const uint8_t*>(frame->data());
        stride = frame->stride();
    }
    // After drawing: laying out for the frame may itself count as a change.
    drawnGeneration_ = View::displayGeneration();
    drawnScene_ = Scene::current();
    desktop_->show(pixels, stride, layout_.frame);
}

void WindowFrontEnd::writeShot() {
    uint64_t count;
    [[maybe_unused]] auto n = ::read(shotFd_, &count, sizeof count);
    if (!desktop_) return;
    // What the window shows, at its scale.
    if (auto window = Application::shared().keyWindow()) renderer_.renderWindow(*window, layout_.scale)->writePNG(shotPath_);
}

}  // namespace kit::render
