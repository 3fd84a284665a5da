/*
 * Registers two driver commands, "pinch" and "doubletap", that zoom a scroll view and answer with
 * the resulting zoom scale. Both find their target through zoomableIn, which searches the key
 * window's view tree. Each command calls driver.wait(0) before it reads the scale.
 */
#include "kit/frontend/ZoomCommands.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "kit/foundation/Text.h"
#include "kit/frontend/Driver.h"
#include "kit/ui/Application.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

namespace kit {

namespace {

// The last scroll view drawn (the front-most) that shows and has a view to zoom.
std::shared_ptr<ScrollView> zoomableIn(const std::shared_ptr<View>& view) {
    // A hidden or fully transparent view removes its whole subtree from the search.
    if (!view || view->isHidden() || view->alpha() <= 0) return nullptr;
    const auto& subviews = view->subviews();
    // Subviews are searched last-first, because later subviews draw on top, so the first match is
    // the front-most one; descendants are checked before the view itself.
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        if (auto found = zoomableIn(*it)) return found;
    auto scroll = std::dynamic_pointer_cast<ScrollView>(view);
    if (!scroll) return nullptr;
    auto delegate = scroll->delegate();
    return delegate && delegate->viewForZoomingInScrollView(*scroll) ? scroll : nullptr;
}

std::string scaleText(const ScrollView& scroll) { return text::format("zoom %.2f", scroll.zoomScale()); }

}  // namespace

void registerZoomCommands(Driver& driver) {
    driver.registerCommand("pinch", [&driver](const std::string& args) -> std::string {
        char* end = nullptr;
        const double factor = std::strtod(args.c_str(), &end);
        // strtod must consume the whole argument, so "2x" stops at 'x' and is rejected, and so are
        // "", "inf", "0" and negative factors.
        if (args.empty() || *end || !std::isfinite(factor) || factor <= 0) return "error: pinch F (F > 0)";
        auto scroll = zoomableIn(Application::shared().keyWindow());
        if (!scroll) return "error: nothing on screen zooms";
        scroll->pinchBy(factor);
        driver.wait(0);
        return scaleText(*scroll);
    });
    driver.registerCommand("doubletap", [&driver](const std::string& what) -> std::string {
        auto view = driver.find(what);
        if (!view) return "error: no " + what + " on screen";
        const Point point = view->convertPointTo(view->bounds().center(), nullptr);
        for (int tap = 0; tap < 2; ++tap) {
            driver.touchDown(point);
            driver.touchUp(point);
        }
        driver.wait(0);
        auto scroll = zoomableIn(Application::shared().keyWindow());
        // When nothing zoomable is on screen after the taps, the command still succeeds and
        // answers "ok".
        return scroll ? scaleText(*scroll) : "ok";
    });
}

}  // namespace kit
