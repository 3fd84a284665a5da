/*
 * Keeps a text view's text, font, colour, alignment and inset, and turns them into a scrollable
 * content height and a wrapped drawing. Setters that change the room the text takes re-measure it
 * through updateContentSize, while the others only ask for a redraw. Editing starts from a tap in
 * touchesEnded and runs through becomeFirstResponder, which asks the delegate, tells it, posts the
 * notification and raises the keyboard, in that order. Typed and deleted text both pass through
 * replaceByUser, where the delegate may veto the edit before setText applies it.
 */
#include "kit/ui/TextView.h"

#include <algorithm>

#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "kit/ui/GraphicsContext.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/LayoutClass.h"
#include "kit/ui/LayoutProperties.h"
#include "kit/ui/LayoutValues.h"
#include "kit/ui/TextEditing.h"

namespace kit {

namespace {

const LayoutClass<TextView> textViewLayoutClass("TextView");

}  // namespace

TextView::TextView(Rect frame) : ScrollView(frame) {
    setBackgroundColor(Color::white());
}

void TextView::setText(std::string text) {
    text_ = std::move(text);
    updateContentSize();
    setNeedsDisplay();
}

void TextView::setFont(const Font& font) {
    font_ = font;
    updateContentSize();
    setNeedsDisplay();
}

void TextView::setTextColor(const Color& c) {
    textColor_ = c;
    setNeedsDisplay();
}

void TextView::setTextAlignment(TextAlignment a) {
    alignment_ = a;
    setNeedsDisplay();
}

void TextView::setEditable(bool b) {
    editable_ = b;
    // Turning editing off while this view is editing ends it through resignFirstResponder, so the
    // delegate and the end-editing notification hear of it.
    if (!b && isFirstResponder()) resignFirstResponder();
}

void TextView::setTextContainerInset(const EdgeInsets& inset) {
    textContainerInset_ = inset;
    updateContentSize();
}

void TextView::setDelegate(std::weak_ptr<TextViewDelegate> d) {
    ScrollView::setDelegate(d);
    delegate_ = std::move(d);
}

void TextView::updateContentSize() {
    double width = bounds().width();
    // The text wraps in the width left between the side insets, never below 0. An empty text still
    // counts one line, so with top and bottom insets of 8 and a line height of 20 an empty view's
    // content is 36 tall.
    double textWidth = std::max(0.0, width - textContainerInset_.left - textContainerInset_.right);
    double textHeight = text_.empty() ? font_.lineHeight() : font_.measure(text_, textWidth).height;
    setContentSize({width, textHeight + textContainerInset_.top + textContainerInset_.bottom});
}

void TextView::boundsDidChange(Size oldSize) {
    // Only the width affects wrapping, so a change of height alone does not re-measure the text.
    if (bounds().width() != oldSize.width) updateContentSize();
}

bool TextView::becomeFirstResponder() {
    // Already editing succeeds at once with no callbacks; a view that is not editable, or not held
    // by a shared_ptr the notification can name as its object, is refused before the delegate is
    // asked.
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    auto self = std::static_pointer_cast<TextView>(weak_from_this().lock());
    if (!self) return false;
    if (auto d = delegate(); d && !d->textViewShouldBeginEditing(*this)) return false;
    if (!ScrollView::becomeFirstResponder()) return false;
    editing_ = true;
    setNeedsDisplay();
    if (auto d = delegate()) d->textViewDidBeginEditing(*this);
    NotificationCenter::defaultCenter().post(textDidBeginEditingNotification, self, {}, this);
    // As on the phone, the keyboard rises once the input has been told it is editing.
    Keyboard::shared().inputDidBeginEditing();
    return true;
}

bool TextView::resignFirstResponder() {
    if (!isFirstResponder()) return ScrollView::resignFirstResponder();
    auto self = std::static_pointer_cast<TextView>(weak_from_this().lock());
    if (auto d = delegate(); d && !d->textViewShouldEndEditing(*this)) return false;
    ScrollView::resignFirstResponder();
    editing_ = false;
    Keyboard::shared().inputDidEndEditing();
    setNeedsDisplay();
    if (auto d = delegate()) d->textViewDidEndEditing(*this);
    NotificationCenter::defaultCenter().post(textDidEndEditingNotification, self, {}, this);
    return true;
}

bool TextView::replaceByUser(TextRange range, const std::string& replacement) {
    auto self = std::static_pointer_cast<TextView>(weak_from_this().lock());
    // A veto leaves the text untouched and sends neither textViewDidChange nor the notification.
    if (auto d = delegate(); d && !d->shouldChangeTextInRange(*this, range, replacement)) return false;
    // Through the virtual setter, so subclasses see user edits too.
    setText(text::replacingUtf16Range(text_, range, replacement));
    if (auto d = delegate()) d->textViewDidChange(*this);
    NotificationCenter::defaultCenter().post(textDidChangeNotification, self, {}, this);
    return true;
}

void TextView::insertText(const std::string& typed) {
    if (!editable_ || typed.empty()) return;
    // No cursor is kept: typing always appends, at a zero-length range at the end counted in
    // UTF-16 units, so for "abc" the range is {3, 0}.
    replaceByUser({text::utf16Length(text_), 0}, typed);
}

void TextView::deleteBackward() {
    if (!editable_ || text_.empty()) return;
    // Removes the range text::lastComposedCharacterRange gives for the text, replacing it with the
    // empty string.
    replaceByUser(text::lastComposedCharacterRange(text_), "");
}

void TextView::touchesBegan(const std::vector<Touch>& touches) {
    // An editable view keeps touches from the scroll view, so a tap starts editing in touchesEnded
    // instead.
    if (!editable_) ScrollView::touchesBegan(touches);
}

void TextView::touchesEnded(const std::vector<Touch>& touches) {
    if (!editable_) {
        ScrollView::touchesEnded(touches);
        return;
    }
    if (!touches.empty() && pointInside(touches.front().locationIn(this))) becomeFirstResponder();
}

// The text lies in the content (which the renderer has scrolled), as wide as the view,
// inside the container inset and the phone's 5-point line padding.
void TextView::paintContent(GraphicsContext& g, const Rect& b) const {
    if (text_.empty()) return;
    constexpr double linePadding = 5;
    const EdgeInsets& inset = textContainerInset_;
    // Each side loses its inset plus the padding, and the height runs from the top inset to the
    // bottom of b; with b 320 wide and no side insets, the text is drawn at x 5 in a width of 310.
    double left = inset.left + linePadding;
    Rect area(left, inset.top, b.width() - left - inset.right - linePadding, std::max(0.0, b.maxY() - inset.top));
    g.setFillColor(textColor_);
    g.drawText(text_, area, font_, alignment_, LineBreakMode::WordWrap);
}

void TextView::registerLayoutProperties(LayoutProperties& p) {
    ScrollView::registerLayoutProperties(p);
    TextInputTraits::registerTraitProperties(p);
    p.add<TextView>("text", layout::text, &TextView::setText);
    p.add<TextView>("font", layout::font, &TextView::setFont);
    p.add<TextView>("textColor", layout::color, &TextView::setTextColor);
    p.add<TextView>("editable", layout::boolean, &TextView::setEditable);
}

}  // namespace kit
