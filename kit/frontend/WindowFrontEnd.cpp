#include "kit/frontend/WindowFrontEnd.h"

#include <SDL.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "kit/foundation/Bundle.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/Application.h"
#include "kit/ui/Device.h"
#include "kit/frontend/Driver.h"
#include "kit/ui/Image.h"
#include "kit/ui/Window.h"

// Last: Xlib's macros (None, Bool, Status...) would clash with names in the headers above.
#include <SDL_syswm.h>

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

// The X server connection SDL reads its events from, or -1 on another video driver.
int displayConnection(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
    return ConnectionNumber(info.info.x11.display);
}

}  // namespace

std::unique_ptr<WindowFrontEnd> WindowFrontEnd::open(std::string& error) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // Without a display SDL falls back to drivers that draw nowhere.
    const std::string driver = SDL_GetCurrentVideoDriver();
    if (driver == "offscreen" || driver == "dummy") {
        SDL_Quit();
        error = "no display to show a window on";
        return nullptr;
    }
    std::unique_ptr<WindowFrontEnd> front(new WindowFrontEnd);
    const Device& device = Device::current();
    front->scale_ = device.scale;
    const int width = int(device.screenSize.width * device.scale);
    const int height = int(device.screenSize.height * device.scale);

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

    // Resizable, as the phone's height does not fit every desktop; the logical size
    // keeps the picture whole and maps the mouse back to the phone's pixels. The frame
    // is drawn in software anyway: copying it to the window needs no GPU, and a
    // software GL on machines without one would only add threads and start-up time.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    front->window_ = SDL_CreateWindow(windowTitle().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                      height, SDL_WINDOW_RESIZABLE);
    if (front->window_) front->sdlRenderer_ = SDL_CreateRenderer(front->window_, -1, SDL_RENDERER_SOFTWARE);
    if (front->sdlRenderer_) {
        SDL_RenderSetLogicalSize(front->sdlRenderer_, width, height);
        front->texture_ =
            SDL_CreateTexture(front->sdlRenderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    }
    if (!front->texture_) {
        error = SDL_GetError();
        return nullptr;
    }
    front->displayFd_ = displayConnection(front->window_);
    return front;
}

WindowFrontEnd::~WindowFrontEnd() {
    if (shotFd_ >= 0) {
        signal(SIGUSR1, SIG_DFL);
        ::close(shotFd_);
        shotSignalFd = -1;
    }
    if (texture_) SDL_DestroyTexture(texture_);
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

void WindowFrontEnd::run(Driver& driver) {
    driver_ = &driver;
    RunLoop& loop = RunLoop::main();
    // Text arrives as SDL_TEXTINPUT, composed by the desktop's input method (Chinese).
    SDL_StartTextInput();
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
    if (displayFd_ >= 0) loop.unwatchFd(displayFd_);
    if (shotFd_ >= 0) loop.unwatchFd(shotFd_);
    SDL_StopTextInput();
    driver_ = nullptr;
}

void WindowFrontEnd::pumpEvents() {
    // The driver lets posted work run after each operation, which may turn the run loop
    // into this again; the outer sweep goes on with the events that are left.
    if (pumping_) return;
    pumping_ = true;
    SDL_Event event;
    while (!quit_ && SDL_PollEvent(&event)) handle(event);
    pumping_ = false;
}

Point WindowFrontEnd::pointAt(int x, int y) const { return {x / scale_, y / scale_}; }

void WindowFrontEnd::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: quit(); break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button != SDL_BUTTON_LEFT) break;
            touching_ = true;
            driver_->touchDown(pointAt(event.button.x, event.button.y));
            break;
        case SDL_MOUSEMOTION:
            mouseX_ = event.motion.x;
            mouseY_ = event.motion.y;
            if (touching_) driver_->touchMove(pointAt(event.motion.x, event.motion.y));
            break;
        case SDL_MOUSEWHEEL: {
            const int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
            if (notches != 0) driver_->pinch(pointAt(mouseX_, mouseY_), std::exp2(notches * kZoomLevelsPerNotch));
            break;
        }
        case SDL_MOUSEBUTTONUP:
            if (event.button.button != SDL_BUTTON_LEFT || !touching_) break;
            touching_ = false;
            driver_->touchUp(pointAt(event.button.x, event.button.y));
            break;
        case SDL_TEXTINPUT: driver_->type(event.text.text); break;
        case SDL_KEYDOWN: handleKey(event.key.keysym); break;
        case SDL_WINDOWEVENT:
            // Uncovered or resized: the desktop needs the picture again.
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                frameDue_ = true;
            break;
        default: break;
    }
}

void WindowFrontEnd::handleKey(const SDL_Keysym& key) {
    const bool ctrl = key.mod & KMOD_CTRL;
    switch (key.sym) {
        case SDLK_F1: driver_->shake(); break;
        case SDLK_s:
            if (ctrl) driver_->shake();
            break;
        case SDLK_F2: driver_->background(); break;
        case SDLK_F3: driver_->foreground(); break;
        case SDLK_ESCAPE: quit(); break;
        case SDLK_BACKSPACE: driver_->deleteBackward(); break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: driver_->type("\n"); break;
        default: break;
    }
}

void WindowFrontEnd::quit() {
    driver_->quit();
    quit_ = true;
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

void WindowFrontEnd::refresh() {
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
    if (auto window = Application::shared().keyWindow()) {
        // Not kept: the renderer draws the next frame into the same pixels.
        auto frame = renderer_.renderWindow(*window, scale_);
        SDL_UpdateTexture(texture_, nullptr, frame->data(), frame->stride());
    }
    // After drawing: laying out for the frame may itself count as a change.
    drawnGeneration_ = View::displayGeneration();
    drawnScene_ = Scene::current();
    SDL_RenderClear(sdlRenderer_);
    SDL_RenderCopy(sdlRenderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(sdlRenderer_);
}

void WindowFrontEnd::writeShot() {
    uint64_t count;
    [[maybe_unused]] auto n = ::read(shotFd_, &count, sizeof count);
    if (auto window = Application::shared().keyWindow()) renderer_.writePNG(*window, shotPath_);
}

}  // namespace kit::render
