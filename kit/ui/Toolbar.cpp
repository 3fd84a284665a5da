/*
 * Draws a toolbar's background from an image chosen by the bar's position in its superview and the
 * bar metrics, or else from a two-stop vertical gradient with a hairline along the top edge in the
 * colours of its bar style.
 */
#include "kit/ui/Toolbar.h"

#include "kit/ui/Drawing.h"
#include "kit/ui/GraphicsContext.h"
#include "kit/ui/LayoutClass.h"
#include "kit/ui/LayoutProperties.h"
#include "kit/ui/LayoutValues.h"

namespace kit {

namespace {
const LayoutClass<Toolbar> toolbarLayoutClass("Toolbar");
}

Toolbar::Toolbar(Rect frame) : View(frame) {}

ImagePtr Toolbar::backgroundImage(ToolbarPosition position, BarMetrics metrics) const {
    // The exact position is tried before Any, and a stored null image counts as none, so clearing
    // one position falls back to the Any image.
    for (ToolbarPosition p : {position, ToolbarPosition::Any})
        if (auto it = backgroundImages_.find({p, metrics}); it != backgroundImages_.end() && it->second)
            return it->second;
    return nullptr;
}

void Toolbar::setBackgroundImage(ImagePtr image, ToolbarPosition position, BarMetrics metrics) {
    backgroundImages_[{position, metrics}] = std::move(image);
    setNeedsDisplay();
}

ToolbarPosition Toolbar::position() const {
    auto parent = superview();
    if (!parent) return ToolbarPosition::Bottom;
    // Compares the bar's middle with its superview's: a bar at y 436, 44 tall, in a superview 480
    // tall has its middle at 458, below 240, so it counts as Bottom.
    return frame().midY() < parent->bounds().midY() ? ToolbarPosition::Top : ToolbarPosition::Bottom;
}

bool Toolbar::paintBackground(GraphicsContext& g, const Rect& b) const {
    if (auto image = backgroundImage(position())) {
        drawing::drawImage(g, image, b);
        return true;
    }
    // The default bar is a light grey gradient, the black style a near-black one.
    const bool dark = barStyle_ != BarStyle::Default;
    const Color top = dark ? Color::white(0.25) : Color::white(0.92);
    const Color bottom = dark ? Color::white(0.05) : Color::white(0.72);
    // The clip is saved and restored so it does not reach later drawing; the half-point line is
    // then filled over the top edge.
    g.saveState();
    g.clipToRect(b);
    g.drawLinearGradient({{0, top}, {1, bottom}}, {b.x(), b.y()}, {b.x(), b.maxY()});
    g.restoreState();
    g.setFillColor(dark ? Color::black() : Color::white(0.6));
    g.fillRect({b.x(), b.y(), b.width(), 0.5});
    return true;
}

void Toolbar::registerLayoutProperties(LayoutProperties& p) {
    View::registerLayoutProperties(p);
    p.add<Toolbar>("barStyle",
                   layout::oneOf<BarStyle>({{"default", BarStyle::Default},
                                            {"black", BarStyle::Black},
                                            {"blackTranslucent", BarStyle::BlackTranslucent}}),
                   &Toolbar::setBarStyle);
}

}  // namespace kit
