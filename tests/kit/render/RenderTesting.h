#pragma once
// Reading rendered pixels in tests: colours by their 0..255 components with a
// tolerance for anti-aliasing, and counts over a region.

#include <cmath>
#include <functional>
#include <ostream>

#include "kit/ui/Image.h"

namespace render_testing {

struct Rgb {
    int r, g, b;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

inline Rgb rgbAt(const kit::Image& image, int x, int y) {
    kit::Color c = image.pixel(x, y);
    return {int(std::lround(c.r * 255)), int(std::lround(c.g * 255)), int(std::lround(c.b * 255))};
}

inline double alphaAt(const kit::Image& image, int x, int y) { return image.pixel(x, y).a; }

inline bool isNear(const Rgb& a, const Rgb& b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Pixels in [x0, x1) x [y0, y1) that pass the test.
inline int countPixels(const kit::Image& image, int x0, int y0, int x1, int y1,
                       const std::function<bool(const Rgb&)>& test) {
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (test(rgbAt(image, x, y))) ++count;
    return count;
}

}  // namespace render_testing
