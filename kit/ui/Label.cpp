/*
 * Draws a read-only text that takes no touches. Each setter stores its value and asks for a
 * redraw; paintContent reads the settings back through fittingFont, currentTextColor and textRuns.
 * fittingFont shrinks one-line text in whole points to fit the bounds' width, and measure,
 * sizeThatFits and textRectForBounds size the text from that font or from the set one. A static
 * object registers the class with the layout loader under "Label", and registerLayoutProperties
 * maps layout-file keys onto the setters.
 */
#include "kit/ui/Label.h"

#include <algorithm>

#include "kit/ui/GraphicsContext.h"
#include "kit/ui/LayoutClass.h"
#include "kit/ui/LayoutProperties.h"
#include "kit/ui/LayoutValues.h"

namespace kit {

namespace {

// Built before main runs, so a layout file can name "Label" without any code referring to this
// object.
const LayoutClass<Label> labelLayoutClass("Label");

}  // namespace

Label::Label(Rect frame) : View(frame), font_(Font::systemFont(Font::labelFontSize())) {
    setUserInteractionEnabled(false);
}

void Label::setText(std::string text) {
    // Only the text skips a redraw when unchanged; every other setter redraws even for the same
    // value.
    if (text_ == text) return;
    text_ = std::move(text);
    setNeedsDisplay();
}

void Label::setFont(const Font& font) {
    font_ = font;
    setNeedsDisplay();
}

void Label::setTextColor(const Color& c) {
    textColor_ = c;
    setNeedsDisplay();
}

void Label::setHighlightedTextColor(std::optional<Color> c) {
    highlightedTextColor_ = std::move(c);
    setNeedsDisplay();
}

void Label::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    setNeedsDisplay();
}

void Label::setEnabled(bool enabled) {
    enabled_ = enabled;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment a) {
    alignment_ = a;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int n) {
    // Negative counts become 0, which means no limit: setNumberOfLines(-2) stores 0.
    numberOfLines_ = std::max(0, n);
    setNeedsDisplay();
}

void Label::setLineBreakMode(LineBreakMode m) {
    lineBreakMode_ = m;
    setNeedsDisplay();
}

void Label::setAdjustsFontSizeToFitWidth(bool b) {
    adjustsFontSizeToFitWidth_ = b;
    setNeedsDisplay();
}

void Label::setMinimumFontSize(double size) {
    minimumFontSize_ = size;
    setNeedsDisplay();
}

void Label::setShadowColor(std::optional<Color> c) {
    shadowColor_ = std::move(c);
    setNeedsDisplay();
}

void Label::setShadowOffset(Size s) {
    shadowOffset_ = s;
    setNeedsDisplay();
}

Color Label::currentTextColor() const {
    // Disabled wins over highlighted: the normal colour at half its alpha, so opaque black becomes
    // alpha 0.5.
    if (!enabled_) return textColor_.withAlpha(textColor_.a * 0.5);
    if (highlighted_ && highlightedTextColor_) return *highlightedTextColor_;
    return textColor_;
}

Font Label::fittingFont() const {
    double width = bounds().width();
    // Shrinking applies only to an adjusting one-line label with text and a positive width;
    // otherwise the set font is used unchanged.
    if (!adjustsFontSizeToFitWidth_ || numberOfLines_ != 1 || text_.empty() || width <= 0) return font_;
    // Whole-point steps are as fine as the eye can tell apart and keep this cheap.
    double smallest = std::max(1.0, minimumFontSize_);
    TextRuns runs = textRuns();
    // Measured on one unwrapped line: with a 17-point font, a minimum of 12 and text that first
    // fits at 14, sizes 17, 16, 15 and 14 are tried and 14 is returned.
    for (double size = font_.pointSize(); size > smallest; size -= 1) {
        Font candidate = font_.withSize(size);
        if (candidate.measure(text_, runs, 0, lineBreakMode_, 0).width <= width) return candidate;
    }
    // Nothing fitted above the minimum, so the minimum is used; a font already smaller is never
    // grown, so 10 points with a minimum of 12 stay 10.
    return font_.withSize(std::min(smallest, font_.pointSize()));
}

Size Label::measure(const Font& font, double width, int lines) const {
    // A wrap width of 0 keeps one-line text on a single line whatever width is passed.
    return font.measure(text_, textRuns(), lines == 1 ? 0 : width, lineBreakMode_, lines);
}

Size Label::sizeThatFits(Size size) const { return measure(font_, size.width, numberOfLines_); }

Rect Label::textRectForBounds(const Rect& bounds, int numberOfLines) const {
    Size text = measure(fittingFont(), bounds.width(), numberOfLines);
    // The measured size is capped at the bounds and placed at their origin.
    return {bounds.origin, {std::min(text.width, bounds.width()), std::min(text.height, bounds.height())}};
}

void Label::paintContent(GraphicsContext& g, const Rect& b) const {
    if (text_.empty()) return;
    Font font = fittingFont();
    // As on the phone the text block is centred vertically; a block taller than the
    // bounds keeps the lines that fit, and at least one line shows, centred and cut.
    double fullHeight = textRectForBounds({b.origin, {b.width(), 1e6}}, numberOfLines_).height();
    // Bounds 10 high, a line height of 20 and a 40-high block give height 20, placed 5 above the
    // bounds' top and cut by the clip.
    double height = std::min(fullHeight, std::max(b.height(), font.lineHeight()));
    Rect area(b.x(), b.y() + (b.height() - height) / 2, b.width(), height);
    TextRuns runs = textRuns();
    g.saveState();
    g.clipToRect(b);
    // A clear shadow colour would draw nothing, so the shadow pass is skipped.
    if (shadowColor_ && !shadowColor_->isClear()) {
        // The shadow keeps the runs' fonts but is all of its one colour.
        TextRuns shape = runs;
        for (auto& run : shape) run.color.reset();
        g.setFillColor(*shadowColor_);
        // Drawn before the text so the text lies on top.
        g.drawText(text_, area.offsetBy(shadowOffset_.width, shadowOffset_.height), font, alignment_, lineBreakMode_,
                   shape);
    }
    g.setFillColor(currentTextColor());
    g.drawText(text_, area, font, alignment_, lineBreakMode_, runs);
    g.restoreState();
}

void Label::registerLayoutProperties(LayoutProperties& p) {
    // The base class's properties go in first, so a Label entry of the same name replaces it.
    View::registerLayoutProperties(p);
    p.add<Label>("text", layout::text, &Label::setText);
    p.add<Label>("font", layout::font, &Label::setFont);
    p.add<Label>("textColor", layout::color, &Label::setTextColor);
    p.add<Label>("textAlignment", layout::textAlignment, &Label::setTextAlignment);
    p.add<Label>("numberOfLines", layout::integer, &Label::setNumberOfLines);
    p.add<Label>("lineBreakMode",
                 layout::oneOf<LineBreakMode>({{"wordWrap", LineBreakMode::WordWrap},
                                               {"charWrap", LineBreakMode::CharWrap},
                                               {"clip", LineBreakMode::Clip},
                                               {"truncateHead", LineBreakMode::TruncateHead},
                                               {"truncateTail", LineBreakMode::TruncateTail},
                                               {"truncateMiddle", LineBreakMode::TruncateMiddle}}),
                 &Label::setLineBreakMode);
}

}  // namespace kit
