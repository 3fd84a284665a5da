#pragma once
// The phone's status bar: a transparent strip across the top of the screen showing the
// signal, the time and the battery over whatever the application draws there. The time
// is always 9:41 so that pictures of the screen compare equal from run to run.

#include <memory>

#include "kit/foundation/Geometry.h"
#include "kit/ui/Application.h"
#include "kit/ui/Image.h"

namespace kit {

class GraphicsContext;

namespace render {

class StatusBar {
public:
    static constexpr const char* time = "9:41";

    // Draws the strip of that size at the context's origin, in the style's colour.
    void draw(GraphicsContext& context, Size size, StatusBarStyle style);

private:
    struct Look {
        Size size;
        double scale = 0;
        StatusBarStyle style = StatusBarStyle::Default;
        bool operator==(const Look&) const = default;
    };
    // The strip is drawn once per look and reused: its text and glyphs never change.
    Look cachedLook_;
    std::shared_ptr<Image> cached_;
};

}  // namespace render
}  // namespace kit
