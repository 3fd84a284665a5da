/*
 * Each setter stores its value and marks the view for redrawing. drawRect measures the text and
 * sizes a pill from it, then fills the pill with a white outline, centres the text and overlays a
 * white gloss clipped to the top half. Touches are forwarded to the delegate along with the
 * superview.
 */
#include "app/UIBadgeView.h"

#include "kit/ui/GraphicsContext.h"
#include "kit/ui/TableViewCell.h"

namespace {

// The fill used when no badge colour is set and the parent cell is neither highlighted nor
// selected.
const kit::Color defaultBadgeColor = kit::Color::rgb255(31, 41, 255);
constexpr double cornerRadius = 8;

// Like Path::roundedRect, with its own radius for the top and the bottom corners.
kit::Path roundedRectPath(const kit::Rect& r, double topRadius, double bottomRadius) {
    kit::Path path;
    path.moveTo({r.minX(), r.midY()});
    path.arcToPoint({r.minX(), r.minY()}, {r.midX(), r.minY()}, topRadius);
    path.arcToPoint({r.maxX(), r.minY()}, {r.maxX(), r.midY()}, topRadius);
    path.arcToPoint({r.maxX(), r.maxY()}, {r.midX(), r.maxY()}, bottomRadius);
    path.arcToPoint({r.minX(), r.maxY()}, {r.minX(), r.midY()}, bottomRadius);
    path.close();
    return path;
}

// The nine locations and nine alphas are paired by index, so white fades from opaque at the top
// down to an alpha of 0.05.
std::vector<kit::GradientStop> glossStops() {
    const double locations[] = {0, 0.1, 0.25, 0.4, 0.45, 0.5, 0.65, 0.75, 1.0};
    const double alphas[] = {1.0, 0.55, 0.2, 0.2, 0.15, 0.1, 0.1, 0.05, 0.05};
    std::vector<kit::GradientStop> stops;
    for (size_t i = 0; i < std::size(locations); ++i) stops.push_back({locations[i], kit::Color::white(1, alphas[i])});
    return stops;
}

}  // namespace

UIBadgeView::UIBadgeView(kit::Rect frame) : kit::View(frame) { setBackgroundColor(kit::Color::clear()); }

void UIBadgeView::setBadgeString(std::string text) {
    badgeString_ = std::move(text);
    setNeedsDisplay();
}

void UIBadgeView::setFont(const kit::Font& font) {
    font_ = font;
    setNeedsDisplay();
}

void UIBadgeView::setBadgeColor(std::optional<kit::Color> color) {
    badgeColor_ = std::move(color);
    setNeedsDisplay();
}

void UIBadgeView::setBadgeColorHighlighted(std::optional<kit::Color> color) {
    badgeColorHighlighted_ = std::move(color);
    setNeedsDisplay();
}

void UIBadgeView::setShadowEnabled(bool enabled) {
    shadowEnabled_ = enabled;
    setNeedsDisplay();
}

void UIBadgeView::drawRoundedRect(const kit::Rect& rect, kit::GraphicsContext& context, double radius) {
    context.addPath(kit::Path::roundedRect(rect, radius));
}

void UIBadgeView::drawRect(kit::GraphicsContext& context, const kit::Rect&) {
    // Empty text measures zero, which makes the pill 13 wide; text 20 wide gives a pill 33 wide
    // and sets width_ to 36.
    kit::Size textSize = badgeString_.empty() ? kit::Size() : font_.measure(badgeString_);
    double pillWidth = textSize.width + 13;
    width_ = static_cast<unsigned>(textSize.width + 16);

    auto cell = parent();
    // The highlighted colour, or white when it is unset, applies while the parent cell is
    // highlighted or selected.
    kit::Color fill = cell && (cell->isHighlighted() || cell->isSelected())
                          ? badgeColorHighlighted_.value_or(kit::Color::white())
                          : badgeColor_.value_or(defaultBadgeColor);

    if (shadowEnabled_) {
        // The state is saved around the shadowed white pill, so its shadow does not fall on the
        // pill and text drawn next.
        context.saveState();
        context.clearRect(kit::Rect(0, 0, pillWidth, 21));
        context.setShadow({0, 3}, 2, kit::Color::blue());
        context.setFillColor(kit::Color::white());
        drawRoundedRect(kit::Rect(2, 1, pillWidth - 4, 18), context, cornerRadius);
        context.fillPath();
        context.restoreState();
    }

    context.setAntialias(true);
    context.setAlpha(1);
    context.setLineWidth(2);
    context.setFillColor(fill);
    context.setStrokeColor(kit::Color::white());
    drawRoundedRect(kit::Rect(2, 2, pillWidth - 4, 17), context, cornerRadius);
    context.drawPath(kit::PathDrawingMode::FillStroke);

    // Centres the text: with a 33-wide pill and 20-wide text, textX is 7.
    double textX = (pillWidth - textSize.width) / 2 + 0.5;
    context.setFillColor(kit::Color::white());
    context.drawText(badgeString_, kit::Rect(textX, 1, pillWidth, 21), font_);

    context.saveState();
    // Clips to the top 10.5 points of the pill; the gradient runs to y 42, so only about its first
    // quarter shows.
    context.addPath(roundedRectPath(kit::Rect(2, 1, pillWidth - 4, 10.5), cornerRadius, cornerRadius / 2));
    context.clip();
    context.drawLinearGradient(glossStops(), {textX, 1}, {textX, 42});
    context.restoreState();
}

void UIBadgeView::touchesBegan(const std::vector<kit::Touch>&) {
    // Nothing happens unless both the delegate and the superview still exist.
    auto target = delegate();
    auto tab = superview();
    if (target && tab) target->selectedTab(*tab);
}
