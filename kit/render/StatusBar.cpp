/*
 * Renders the strip into an image once per look (size, scale, style) and on every call stamps that
 * image at the context's origin, so the dots, battery and time are drawn again only when the look
 * changes. The signal dots sit at the left margin, the battery at the right and the time centred
 * across the full width, all in one ink chosen by the style.
 */
#include "kit/render/StatusBar.h"

#include <numbers>

#include "kit/ui/GraphicsContext.h"

namespace kit::render {

namespace {

constexpr double edgeMargin = 6;
constexpr double signalDot = 5.5;
constexpr double signalGap = 1;
constexpr int signalDots = 5;
constexpr Size batterySize{24.5, 11.5};
constexpr Size batteryNub{1.5, 4};

// Five dots 5.5 wide with 1 between them start at x 6, so the last ends at 6 + 5 × 6.5 − 1 = 37.5;
// each is centred vertically.
void drawSignal(GraphicsContext& g, double height) {
    double x = edgeMargin;
    double y = (height - signalDot) / 2;
    for (int i = 0; i < signalDots; ++i) {
        Path dot;
        dot.arc({x + signalDot / 2, y + signalDot / 2}, signalDot / 2, 0, 2 * std::numbers::pi, true);
        g.addPath(dot);
        g.fillPath();
        x += signalDot + signalGap;
    }
}

// On a 320-wide bar the body spans x 288 to 312.5 and the nub 313 to 314, ending 6 from the edge;
// the outline is inset by half its 1-point line so it stays inside the body, and the fill sits 2
// inside that.
void drawBattery(GraphicsContext& g, double width, double height) {
    Rect body(width - edgeMargin - batteryNub.width - batterySize.width, (height - batterySize.height) / 2,
              batterySize.width, batterySize.height);
    g.setLineWidth(1);
    g.addPath(Path::roundedRect(body.insetBy(0.5, 0.5), 2.5));
    g.strokePath();
    g.addPath(Path::roundedRect(body.insetBy(2, 2), 1));
    g.fillPath();
    g.fillRect({body.maxX() + 0.5, body.midY() - batteryNub.height / 2, batteryNub.width - 0.5, batteryNub.height});
}

}  // namespace

void StatusBar::draw(GraphicsContext& context, Size size, StatusBarStyle style) {
    Look look{size, context.scale(), style};
    if (!cached_ || look != cachedLook_) {
        cached_ = GraphicsContext::render(size, look.scale, [&](GraphicsContext& g) {
            Color ink = style == StatusBarStyle::LightContent ? Color::white() : Color::black();
            g.setFillColor(ink);
            g.setStrokeColor(ink);
            drawSignal(g, size.height);
            drawBattery(g, size.width, size.height);
            Font font = Font::boldSystemFont(12);
            double textHeight = font.lineHeight();
            g.drawText(time, {0, (size.height - textHeight) / 2, size.width, textHeight}, font,
                       TextAlignment::Center, LineBreakMode::Clip);
        });
        cachedLook_ = look;
    }
    context.drawImage(*cached_, {{}, size});
}

}  // namespace kit::render
