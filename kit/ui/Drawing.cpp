/*
 * Drawing helpers over GraphicsContext: path builders, stroke and fill that set the line width and
 * colour on the context before drawing, placement of an image in a rect by content mode,
 * stretchable image drawing and single-line text. drawImage draws a stretchable upright image as
 * up to nine pieces: spans splits each axis into the near cap, a one-point middle stretched to
 * fill and the rest as the far cap.
 */
#include "kit/ui/Drawing.h"

#include <algorithm>
#include <numbers>
#include <vector>

#include "kit/ui/GraphicsContext.h"

namespace kit::drawing {

// One device pixel in points: at scale 2 a hairline is 0.5.
double hairline(const GraphicsContext& g) { return 1 / g.scale(); }

Path circle(Point center, double radius) {
    Path p;
    p.arc(center, radius, 0, 2 * std::numbers::pi, true);
    return p;
}

Path polyline(std::initializer_list<Point> points) {
    Path p;
    bool first = true;
    for (Point point : points) {
        // The first point starts the path and the rest extend it; an empty list gives an empty
        // path.
        if (first) p.moveTo(point);
        else p.lineTo(point);
        first = false;
    }
    return p;
}

// The line width and colour stay set on the context afterwards.
void stroke(GraphicsContext& g, const Path& path, double width, const Color& color) {
    g.setLineWidth(width);
    g.setStrokeColor(color);
    g.addPath(path);
    g.strokePath();
}

void fill(GraphicsContext& g, const Path& path, const Color& color) {
    g.setFillColor(color);
    g.addPath(path);
    g.fillPath();
}

Rect imageRect(ContentMode mode, Size image, const Rect& b) {
    double w = image.width, h = image.height;
    auto centred = [&](double width, double height) {
        return Rect(b.x() + (b.width() - width) / 2, b.y() + (b.height() - height) / 2, width, height);
    };
    switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw: return b;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        // An image with no width or height cannot be scaled, so it takes the whole rect.
        if (w <= 0 || h <= 0) return b;
        double sx = b.width() / w, sy = b.height() / h;
        // Fit takes the smaller factor and fill the larger: a 100x50 image in a 200x200 rect
        // becomes 200x100 for fit and 400x200 for fill, both centred.
        double s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        return centred(w * s, h * s);
    }
    case ContentMode::Center: return centred(w, h);
    // The edge and corner modes keep the image's own size and may overflow the rect.
    case ContentMode::Top: return {centred(w, h).x(), b.y(), w, h};
    case ContentMode::Bottom: return {centred(w, h).x(), b.maxY() - h, w, h};
    case ContentMode::Left: return {b.x(), centred(w, h).y(), w, h};
    case ContentMode::Right: return {b.maxX() - w, centred(w, h).y(), w, h};
    case ContentMode::TopLeft: return {b.x(), b.y(), w, h};
    case ContentMode::TopRight: return {b.maxX() - w, b.y(), w, h};
    case ContentMode::BottomLeft: return {b.x(), b.maxY() - h, w, h};
    case ContentMode::BottomRight: return {b.maxX() - w, b.maxY() - h, w, h};
    }
    return b;
}

namespace {

// One piece of an axis: the source span in the image's points and where it goes.
struct Span {
    double from, to, at, till;
};

// The caps keep their length and the point between them takes the rest; a target too
// short for both caps shrinks the whole axis evenly.
std::vector<Span> spans(double length, int cap, double origin, double target) {
    // With no cap on this axis, the whole image stretches over the target.
    if (cap <= 0) return {{0, length, origin, origin + target}};
    // The far cap is whatever lies past the cap and the one-point middle: a width of 21 with a cap
    // of 10 gives a far cap of 10.
    const double rightCap = length - cap - 1;
    const double middle = target - cap - rightCap;
    // With target 30 the middle is 30-10-10 = 10; with target 15 it would be -5, so the axis is
    // scaled as one piece.
    if (middle < 0) return {{0, length, origin, origin + target}};
    return {{0, double(cap), origin, origin + cap},
            {double(cap), cap + 1.0, origin + cap, origin + cap + middle},
            {cap + 1.0, length, origin + target - rightCap, origin + target}};
}

}  // namespace

void drawImage(GraphicsContext& g, const ImagePtr& image, const Rect& rect) {
    if (!image || rect.isEmpty()) return;
    // Images that are not stretchable, or not upright, are drawn whole, scaled to the rect.
    if (!image->isStretchable() || image->orientation() != ImageOrientation::Up) {
        g.drawImage(*image, rect);
        return;
    }
    // Piece by piece, each from its own pixels, so no cap bleeds into the stretched part.
    const Size size = image->size();
    const double scale = image->scale();
    for (const Span& x : spans(size.width, image->leftCapWidth(), rect.x(), rect.width())) {
        for (const Span& y : spans(size.height, image->topCapHeight(), rect.y(), rect.height())) {
            // Skips pieces with no area, such as a middle of zero length.
            if (x.till <= x.at || y.till <= y.at) continue;
            // Source spans are in points and are multiplied by the image scale to address pixels:
            // at scale 2 a 10-point cap reads 20 pixels.
            g.drawImagePart(*image, {x.from * scale, y.from * scale, (x.to - x.from) * scale, (y.to - y.from) * scale},
                            {x.at, y.at, x.till - x.at, y.till - y.at});
        }
    }
}

void drawLine(GraphicsContext& g, std::string_view text, const Rect& rect, const Font& font, const Color& color,
              TextAlignment alignment, LineBreakMode mode) {
    double height = font.lineHeight();
    g.setFillColor(color);
    // Centres one line of the font's height in the rect; a rect shorter than the line gives a
    // negative offset, and the text runs past its top and bottom.
    g.drawText(text, {rect.x(), rect.y() + (rect.height() - height) / 2, rect.width(), height}, font, alignment, mode);
}

}  // namespace kit::drawing
