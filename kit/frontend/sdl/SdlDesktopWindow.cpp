// The desktop window on SDL2: the only code that includes SDL, built as a library of
// its own that the window front end loads when it opens a window.

#include <SDL.h>

#include <string>

#include "kit/frontend/DesktopWindow.h"

// Last: Xlib's macros (None, Bool, Status...) would clash with names in the headers above.
#include <SDL_syswm.h>

namespace {

using kit::render::DesktopEvent;
using kit::render::DesktopInsets;
using kit::render::DesktopRect;

// The X server connection SDL reads its events from, or -1 on another video driver.
int displayConnection(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
    return ConnectionNumber(info.info.x11.display);
}

class SdlDesktopWindow final : public kit::render::DesktopWindow {
public:
    ~SdlDesktopWindow() override {
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    bool open(const char* title, int width, int height, std::string& error) {
        // The frame is drawn in software at the window's own pixel size: copying it to
        // the window needs no GPU, and a software GL on machines without one would only
        // add threads and start-up time. Hidden until the front end has placed it for
        // its display; high-density where the desktop scales windows, so that the
        // drawable has the display's own pixels.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                   SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (window_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) {
            error = SDL_GetError();
            return false;
        }
        connection_ = displayConnection(window_);
        return true;
    }

    int connectionFd() const override { return connection_; }

    bool poll(DesktopEvent& out) override {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (translate(event, out)) return true;
        return false;
    }

    DesktopRect usableArea() const override {
        int display = SDL_GetWindowDisplayIndex(window_);
        if (display < 0) display = 0;
        SDL_Rect area;
        if (SDL_GetDisplayUsableBounds(display, &area) != 0 && SDL_GetDisplayBounds(display, &area) != 0) return {};
        return {area.x, area.y, area.w, area.h};
    }

    DesktopInsets frameInsets() const override {
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) return {};
        return {left, top, right, bottom};
    }

    void place(const DesktopRect& frame) override {
        SDL_SetWindowSize(window_, frame.width, frame.height);
        SDL_SetWindowPosition(window_, frame.x, frame.y);
        if (SDL_GetWindowFlags(window_) & SDL_WINDOW_HIDDEN) SDL_ShowWindow(window_);
    }

    DesktopRect frame() const override {
        DesktopRect frame;
        SDL_GetWindowPosition(window_, &frame.x, &frame.y);
        SDL_GetWindowSize(window_, &frame.width, &frame.height);
        return frame;
    }

    DesktopRect pixelSize() const override {
        DesktopRect size;
        if (SDL_GetRendererOutputSize(renderer_, &size.width, &size.height) != 0) SDL_GetWindowSize(window_, &size.width, &size.height);
        return size;
    }

    void limitSize(int minWidth, int minHeight, int maxWidth, int maxHeight) override {
        SDL_SetWindowMinimumSize(window_, minWidth, minHeight);
        SDL_SetWindowMaximumSize(window_, maxWidth, maxHeight);
    }

    void show(const uint8_t* pixels, int stride, const DesktopRect& where) override {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        if (pixels && where.width > 0 && where.height > 0) {
            // The frame's own size, copied pixel for pixel.
            if (!texture_ || textureWidth_ != where.width || textureHeight_ != where.height) {
                if (texture_) SDL_DestroyTexture(texture_);
                texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                             where.width, where.height);
                textureWidth_ = where.width;
                textureHeight_ = where.height;
            }
            if (texture_) {
                SDL_UpdateTexture(texture_, nullptr, pixels, stride);
                const SDL_Rect target{where.x, where.y, where.width, where.height};
                SDL_RenderCopy(renderer_, texture_, nullptr, &target);
            }
        }
        SDL_RenderPresent(renderer_);
    }

    void setTitle(const char* title) override { SDL_SetWindowTitle(window_, title); }
    void startTextInput() override { SDL_StartTextInput(); }
    void stopTextInput() override { SDL_StopTextInput(); }

private:
    // False for events the front end has no use for.
    static bool translate(const SDL_Event& event, DesktopEvent& out) {
        out = DesktopEvent();
        switch (event.type) {
            case SDL_QUIT: out.kind = DesktopEvent::Kind::Quit; return true;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (event.button.button != SDL_BUTTON_LEFT) return false;
                out.kind = event.type == SDL_MOUSEBUTTONDOWN ? DesktopEvent::Kind::TouchDown
                                                             : DesktopEvent::Kind::TouchUp;
                out.x = event.button.x;
                out.y = event.button.y;
                return true;
            case SDL_MOUSEMOTION:
                out.kind = DesktopEvent::Kind::TouchMove;
                out.x = event.motion.x;
                out.y = event.motion.y;
                return true;
            case SDL_MOUSEWHEEL: {
                out.kind = DesktopEvent::Kind::Wheel;
                const int flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
                out.notches = flip * event.wheel.y;
                out.sideNotches = flip * event.wheel.x;
                return out.notches != 0 || out.sideNotches != 0;
            }
            case SDL_TEXTINPUT:
                out.kind = DesktopEvent::Kind::Text;
                out.text = event.text.text;
                return true;
            case SDL_KEYDOWN: return key(event.key.keysym, out);
            case SDL_DROPFILE:
                out.kind = DesktopEvent::Kind::Drop;
                if (event.drop.file) out.text = event.drop.file;
                SDL_free(event.drop.file);
                return !out.text.empty();
            case SDL_WINDOWEVENT:
                // Resized by the rider or the window manager: the front end keeps the
                // aspect and draws at the new size. Uncovered: the picture again.
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    out.kind = DesktopEvent::Kind::Resized;
                    out.x = event.window.data1;
                    out.y = event.window.data2;
                    return true;
                }
                out.kind = DesktopEvent::Kind::Exposed;
                return event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SHOWN;
            default: return false;
        }
    }

    static bool key(const SDL_Keysym& key, DesktopEvent& out) {
        using Key = DesktopEvent::Key;
        out.kind = DesktopEvent::Kind::Key;
        switch (key.sym) {
            case SDLK_F1: out.key = Key::F1; return true;
            case SDLK_s:
                out.key = Key::CtrlS;
                return (key.mod & KMOD_CTRL) != 0;
            case SDLK_q:
                out.key = Key::CtrlQ;
                return (key.mod & KMOD_CTRL) != 0;
            case SDLK_F2: out.key = Key::F2; return true;
            case SDLK_F3: out.key = Key::F3; return true;
            case SDLK_F4: out.key = Key::F4; return true;
            case SDLK_ESCAPE: out.key = Key::Escape; return true;
            case SDLK_BACKSPACE: out.key = Key::Backspace; return true;
            case SDLK_RETURN:
            case SDLK_KP_ENTER: out.key = Key::Return; return true;
            default: return false;
        }
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0, textureHeight_ = 0;
    int connection_ = -1;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) kit::render::DesktopWindow* busOpenDesktopWindow(
    const char* title, int width, int height, std::string* error) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        *error = SDL_GetError();
        return nullptr;
    }
    // Without a display SDL falls back to drivers that draw nowhere.
    const std::string driver = SDL_GetCurrentVideoDriver();
    if (driver == "offscreen" || driver == "dummy") {
        SDL_Quit();
        *error = "no display to show a window on";
        return nullptr;
    }
    auto* window = new SdlDesktopWindow;
    if (!window->open(title, width, height, *error)) {
        delete window;
        return nullptr;
    }
    return window;
}
