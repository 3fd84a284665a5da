/*
 * Draws the placeholder over the base text view's own drawing whenever the text is empty and a
 * placeholder is set. Every path that can change the text, font, alignment or insets calls
 * setNeedsDisplay, and so does the view's change notification. That keeps the placeholder
 * appearing and vanishing in step with the text.
 */
#include "util/ASPlaceholderTextView.h"

#include "kit/ui/GraphicsContext.h"
#include "kit/ui/LayoutClass.h"

namespace {

// Forms lay it out from their layout files (the report form's description).
const kit::LayoutClass<ASPlaceholderTextView> layoutClass("ASPlaceholderTextView");

// Where the text view's own first line starts.
constexpr double textOffset = 8;

}  // namespace

ASPlaceholderTextView::ASPlaceholderTextView(kit::Rect frame) : kit::TextView(frame) {}

void ASPlaceholderTextView::didInit() {
    kit::TextView::didInit();
    // Only this view's own change notifications are observed, matched by its kit::TextView
    // pointer, so typing redraws it.
    kit::NotificationCenter::defaultCenter().addObserver(self<ASPlaceholderTextView>(), textDidChangeNotification,
                                                         &ASPlaceholderTextView::textDidChange,
                                                         static_cast<const kit::TextView*>(this));
}

void ASPlaceholderTextView::setPlaceholder(std::string placeholder) {
    if (placeholder == placeholder_) return;
    placeholder_ = std::move(placeholder);
    setNeedsDisplay();
}

void ASPlaceholderTextView::setPlaceholderColor(const kit::Color& color) {
    placeholderColor_ = color;
    setNeedsDisplay();
}

void ASPlaceholderTextView::setText(std::string text) {
    kit::TextView::setText(std::move(text));
    setNeedsDisplay();
}

void ASPlaceholderTextView::insertText(const std::string& text) {
    kit::TextView::insertText(text);
    setNeedsDisplay();
}

void ASPlaceholderTextView::setFont(const kit::Font& font) {
    kit::TextView::setFont(font);
    setNeedsDisplay();
}

void ASPlaceholderTextView::setTextAlignment(kit::TextAlignment alignment) {
    kit::TextView::setTextAlignment(alignment);
    setNeedsDisplay();
}

void ASPlaceholderTextView::setContentInset(const kit::EdgeInsets& inset) {
    kit::TextView::setContentInset(inset);
    setNeedsDisplay();
}

std::string ASPlaceholderTextView::describeText() const {
    // E.g. empty text with placeholder Notes reads [Notes]; with no placeholder, the empty text
    // itself is returned.
    return text().empty() && !placeholder_.empty() ? "[" + placeholder_ + "]" : text();
}

void ASPlaceholderTextView::textDidChange(const kit::Notification&) { setNeedsDisplay(); }

void ASPlaceholderTextView::drawRect(kit::GraphicsContext& context, const kit::Rect& rect) {
    kit::TextView::drawRect(context, rect);
    if (!text().empty() || placeholder_.empty()) return;
    const kit::EdgeInsets& inset = contentInset();
    // The 8-point offset is added on the left only when the left inset is zero, and always on top:
    // zero insets on a 300 by 100 rect give an area at (8, 8) that is still 300 wide.
    kit::Rect area(rect.x() + inset.left + (inset.left == 0 ? textOffset : 0), rect.y() + inset.top + textOffset,
                   rect.width() - inset.left - inset.right, rect.height() - inset.top - inset.bottom);
    context.setFillColor(placeholderColor_);
    context.drawText(placeholder_, area, font(), textAlignment(), kit::LineBreakMode::WordWrap);
}
