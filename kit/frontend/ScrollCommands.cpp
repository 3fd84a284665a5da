#include "kit/frontend/ScrollCommands.h"

#include <cstdio>
#include <string>

#include "kit/foundation/Text.h"
#include "kit/frontend/Driver.h"
#include "kit/ui/Application.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/Window.h"

namespace kit {

namespace {

// The innermost scroll view that takes the touch at the window's middle.
std::shared_ptr<ScrollView> scrollViewAtMiddle() {
    auto window = Application::shared().keyWindow();
    if (!window || !Application::shared().visibleAlerts().empty()) return nullptr;
    for (auto view = window->hitTest(window->bounds().center()); view; view = view->superview())
        if (auto scroll = std::dynamic_pointer_cast<ScrollView>(view); scroll && scroll->isScrollEnabled()) return scroll;
    return nullptr;
}

}  // namespace

void registerScrollCommands(Driver& driver) {
    driver.registerCommand("scroll", [](const std::string& args) -> std::string {
        double dx = 0, dy = 0;
        char extra = 0;
        if (std::sscanf(args.c_str(), "%lf %lf %c", &dx, &dy, &extra) != 2) return "error: scroll DX DY";
        auto scroll = scrollViewAtMiddle();
        if (!scroll) return "error: nothing scrolls in the middle of the screen";
        scroll->dragBy(dx, dy);
        const Point offset = scroll->contentOffset();
        return text::format("ok offset %g %g", offset.x, offset.y);
    });
}

}  // namespace kit
