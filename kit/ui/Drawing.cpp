#include "kit/ui/Drawing.h"

#include <algorithm>
#include <numbers>

#include "kit/ui/GraphicsContext.h"

namespace kit::drawing {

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
        if (first) p.moveTo(point);
        else p.lineTo(point);
        first = false;
    }
    return p;
}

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
        if (w <= 0 || h <= 0) return b;
        double sx = b.width() / w, sy = b.height() / h;
        double s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        return centred(w * s, h * s);
    }
    case ContentMode::Center: return centred(w, h);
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

void drawImage(GraphicsContext& g, const ImagePtr& image, const Rect& rect) {
    if (image && !rect.isEmpty()) g.drawImage(*image, rect);
}

void drawLine(GraphicsContext& g, std::string_view text, const Rect& rect, const Font& font, const Color& color,
              TextAlignment alignment, LineBreakMode mode) {
    double height = font.lineHeight();
    g.setFillColor(color);
    g.drawText(text, {rect.x(), rect.y() + (rect.height() - height) / 2, rect.width(), height}, font, alignment, mode);
}

}  // namespace kit::drawing
