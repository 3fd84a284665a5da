/*
 * Draws a pin picture once per colour and device scale, keeps it for the life of the process, and
 * paints it into the view's bounds; changing the colour only marks the view for redrawing.
 */
#include "kit/map/PinAnnotationView.h"

#include <map>
#include <utility>

#include "kit/ui/Drawing.h"
#include "kit/ui/GraphicsContext.h"

namespace kit {

namespace {

Color headColor(PinColor color) {
    switch (color) {
        case PinColor::Red: return Color::rgb255(224, 52, 45);
        case PinColor::Green: return Color::rgb255(58, 170, 72);
        case PinColor::Purple: return Color::rgb255(150, 70, 190);
    }
    // Reached only for a value outside the three colours, which then draws red.
    return Color::rgb255(224, 52, 45);
}

}  // namespace

PinAnnotationView::PinAnnotationView(std::shared_ptr<Annotation> annotation, std::string reuseIdentifier)
    : AnnotationView(std::move(annotation), std::move(reuseIdentifier)) {
    setBounds({{}, kSize});
    // The needle's point, at the bottom middle, marks the place.
    setCenterOffset({0, -kSize.height / 2});
    setCanShowCallout(true);
}

void PinAnnotationView::setPinColor(PinColor color) {
    pinColor_ = color;
    // The next paintContent looks up the picture for the new colour.
    setNeedsDisplay();
}

void PinAnnotationView::paintContent(GraphicsContext& g, const Rect& b) const {
    // Drawn once per colour and scale: a map shows dozens of pins in every frame.
    static std::map<std::pair<PinColor, double>, std::shared_ptr<Image>> pictures;
    // On first use operator[] adds an empty slot, which the render below fills.
    auto& picture = pictures[{pinColor_, g.scale()}];
    if (!picture)
        picture = GraphicsContext::render(kSize, g.scale(), [this](GraphicsContext& p) {
            // With kSize 24 by 36, the radius is 10 and the head is centred at (12, 11), so the
            // needle runs from y 21 to the bottom at 36.
            const double radius = kSize.width / 2 - 2;
            const Point head{kSize.width / 2, radius + 1};
            drawing::stroke(p, drawing::polyline({{head.x, head.y + radius}, {head.x, kSize.height}}), 2,
                            Color::rgb255(110, 110, 110));
            p.drawPathShadow(drawing::circle(head, radius), {0, 1}, 2, Color(0, 0, 0, 0.35));
            drawing::fill(p, drawing::circle(head, radius), headColor(pinColor_));
            drawing::fill(p, drawing::circle({head.x - radius / 3, head.y - radius / 3}, radius / 3),
                          Color(1, 1, 1, 0.55));
        });
    g.drawImage(*picture, b);
}

}  // namespace kit
