/*
 * Makes pattern colours and formats a colour as a short text for descriptions.
 */
#include "kit/ui/Color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kit/ui/Image.h"

namespace kit {

Color Color::patternImage(std::shared_ptr<const Image> image) {
    // A pattern colour carries opaque white components; toString prints the image name instead.
    Color c{1, 1, 1, 1};
    c.pattern = std::move(image);
    return c;
}

std::string Color::toString() const {
    if (pattern) return "pattern(" + pattern->name() + ")";
    // Each component is clamped to 0..1, then rounded to 0..255: 0.52 becomes 133.
    auto byte = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    char buf[64];
    if (a >= 1) {
        std::snprintf(buf, sizeof buf, "rgb(%d,%d,%d)", byte(r), byte(g), byte(b));
    } else {
        // Alpha keeps three decimals: 0.33333 prints as 0.333.
        std::snprintf(buf, sizeof buf, "rgba(%d,%d,%d,%g)", byte(r), byte(g), byte(b), std::round(a * 1000) / 1000);
    }
    return buf;
}

}  // namespace kit
