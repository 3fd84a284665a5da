/*
 * A plain value type whose components are stored as given, without clamping, and compared exactly.
 */
#pragma once
// Colours as RGBA components 0..1, or a repeating pattern image.

#include <cstdint>
#include <memory>
#include <string>

namespace kit {

class Image;

struct Color {
    double r = 0, g = 0, b = 0, a = 0;
    std::shared_ptr<const Image> pattern;  // set: the colour is this image, repeated

    Color() = default;
    Color(double r_, double g_, double b_, double a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    // Each channel is divided by 255: (133,189,231) gives about 0.52, 0.74 and 0.91.
    static Color rgb255(int r, int g, int b, double a = 1) { return {r / 255.0, g / 255.0, b / 255.0, a}; }
    static Color white(double w = 1, double a = 1) { return {w, w, w, a}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color clear() { return {0, 0, 0, 0}; }
    static Color gray() { return {0.5, 0.5, 0.5, 1}; }
    static Color lightGray() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
    static Color darkGray() { return {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}; }
    static Color red() { return {1, 0, 0, 1}; }
    static Color green() { return {0, 1, 0, 1}; }
    static Color blue() { return {0, 0, 1, 1}; }
    static Color orange() { return {1, 0.5, 0, 1}; }
    static Color patternImage(std::shared_ptr<const Image> image);

    // A pattern colour never counts as clear, whatever its alpha.
    bool isClear() const { return !pattern && a <= 0; }
    // Keeps the components and the pattern; only a changes.
    Color withAlpha(double alpha) const { Color c = *this; c.a = alpha; return c; }
    // The doubles are compared exactly and the pattern by pointer, so two distinct Image objects
    // with the same picture make unequal colours.
    bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a && pattern == o.pattern; }
    std::string toString() const;  // "rgb(133,189,231)" or "rgba(...)" or "pattern(name)"
};

}  // namespace kit
