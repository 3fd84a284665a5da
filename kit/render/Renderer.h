#pragma once
// Draws what the phone shows: a window's view tree as it looks at this moment (views
// in flight at their animation's present point), the status bar over it and, for the
// key window, the visible alerts on top, into an image at the device's scale or a PNG.
// Main thread only, like the views it reads.

#include <memory>
#include <string>

#include "kit/render/StatusBar.h"
#include "kit/ui/Device.h"
#include "kit/ui/Image.h"

namespace kit {

class GraphicsContext;
class View;
class Window;

namespace render {

class Renderer {
public:
    // The whole screen in pixels of that scale: 640 x 1136 for the 320 x 568 screen at 2x.
    // A frame the caller has let go of is drawn over again rather than allocated anew.
    std::shared_ptr<Image> renderWindow(const Window& window, double scale = Device::current().scale);
    // The same frame through a context the size of the window (a front end's surface).
    void drawWindow(const Window& window, GraphicsContext& context);
    // The frame at the device's scale as a PNG file; false when it cannot be written.
    bool writePNG(const Window& window, const std::string& path);

    // One view and its subviews, in the context's current space, which is the
    // coordinate space of the view's superview.
    void drawView(View& view, GraphicsContext& context);

private:
    StatusBar statusBar_;
    std::shared_ptr<Image> frame_;
};

}  // namespace render
}  // namespace kit
