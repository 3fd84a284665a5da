/*
 * Implements a single-line editable control. The text, placeholder and appearance setters store a
 * value and invalidate display, while the left and right side views are subviews placed in
 * layoutSubviews. Rect methods carve the bounds into the side views, the clear button and the text
 * area, which painting and touch handling both use. User edits pass through replaceByUser, which
 * consults the delegate, clamps the UTF-16 range, splices the text, moves the caret and sends
 * change events; insertText, deleteBackward and clearText feed it. Beginning and ending editing
 * update editing_, inform the delegate, send control events, post notifications and tell the
 * keyboard.
 */
#include "kit/ui/TextField.h"

#include <algorithm>

#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "kit/ui/Drawing.h"
#include "kit/ui/GraphicsContext.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/LayoutClass.h"
#include "kit/ui/LayoutProperties.h"
#include "kit/ui/LayoutValues.h"
#include "kit/ui/TextEditing.h"

namespace kit {

namespace {

constexpr double borderPadding = 7;       // text from a drawn border
constexpr double clearButtonMargin = 5;   // clear button from the right edge or right view
const Color placeholderColor = Color::rgb255(199, 199, 205);

const LayoutClass<TextField> textFieldLayoutClass("TextField");

}  // namespace

TextField::TextField(Rect frame) : Control(frame) {}

void TextField::setText(std::string text) {
    text_ = std::move(text);
    // Setting the text puts the caret at its end in UTF-16 units; "héllo" gives location 5.
    selectedRange_ = {text::utf16Length(text_), 0};
    setNeedsLayout();
    setNeedsDisplay();
}

void TextField::setPlaceholder(std::string p) {
    placeholder_ = std::move(p);
    setNeedsDisplay();
}

void TextField::setFont(const Font& font) {
    font_ = font;
    setNeedsDisplay();
}

void TextField::setTextColor(const Color& c) {
    textColor_ = c;
    setNeedsDisplay();
}

void TextField::setTextAlignment(TextAlignment a) {
    alignment_ = a;
    setNeedsDisplay();
}

void TextField::setBorderStyle(TextBorderStyle s) {
    borderStyle_ = s;
    setNeedsDisplay();
}

void TextField::setBackground(ImagePtr image) {
    background_ = std::move(image);
    setNeedsDisplay();
}

void TextField::setDisabledBackground(ImagePtr image) {
    disabledBackground_ = std::move(image);
    setNeedsDisplay();
}

void TextField::setClearButtonMode(TextFieldViewMode m) {
    clearButtonMode_ = m;
    setNeedsDisplay();
}

void TextField::setLeftView(std::shared_ptr<View> view) {
    if (leftView_) leftView_->removeFromSuperview();
    leftView_ = std::move(view);
    if (leftView_) addSubview(leftView_);
    setNeedsLayout();
}

void TextField::setLeftViewMode(TextFieldViewMode m) {
    leftViewMode_ = m;
    setNeedsLayout();
}

void TextField::setRightView(std::shared_ptr<View> view) {
    if (rightView_) rightView_->removeFromSuperview();
    rightView_ = std::move(view);
    if (rightView_) addSubview(rightView_);
    setNeedsLayout();
}

void TextField::setRightViewMode(TextFieldViewMode m) {
    rightViewMode_ = m;
    setNeedsLayout();
}

// Visibility follows editing_, so the side views and the clear button change when editing begins
// or ends.
bool TextField::isShown(TextFieldViewMode mode) const {
    switch (mode) {
    case TextFieldViewMode::Never: return false;
    case TextFieldViewMode::WhileEditing: return editing_;
    case TextFieldViewMode::UnlessEditing: return !editing_;
    case TextFieldViewMode::Always: return true;
    }
    return false;
}

// The clear button needs text as well as its mode, so an empty field never shows it.
bool TextField::isClearButtonShown() const { return !text_.empty() && isShown(clearButtonMode_); }

Rect TextField::leftViewRectForBounds(const Rect& bounds) const {
    if (!leftView_) return {};
    Size size = leftView_->frame().size;
    // The left view keeps its own size and is centred vertically at the left edge.
    return {bounds.x(), bounds.y() + (bounds.height() - size.height) / 2, size.width, size.height};
}

Rect TextField::rightViewRectForBounds(const Rect& bounds) const {
    if (!rightView_) return {};
    Size size = rightView_->frame().size;
    return {bounds.maxX() - size.width, bounds.y() + (bounds.height() - size.height) / 2, size.width, size.height};
}

Rect TextField::clearButtonRectForBounds(const Rect& bounds) const {
    // The clear button sits left of a shown right view, otherwise at the right edge: for maxX 200
    // and no shown right view, x = 200 - 5 - clearButtonSize.
    double right = rightView_ && isShown(rightViewMode_) ? rightViewRectForBounds(bounds).minX() : bounds.maxX();
    return {right - clearButtonMargin - clearButtonSize, bounds.y() + (bounds.height() - clearButtonSize) / 2,
            clearButtonSize, clearButtonSize};
}

Rect TextField::textRectForBounds(const Rect& bounds) const {
    double padding = borderStyle_ == TextBorderStyle::None ? 0 : borderPadding;
    // Border padding applies only on sides without a shown side view; a shown left view's right
    // edge is used as it is.
    double left = leftView_ && isShown(leftViewMode_) ? leftViewRectForBounds(bounds).maxX() : bounds.x() + padding;
    double right = bounds.maxX() - padding;
    // The clear button takes precedence as the right limit because it already sits left of any
    // shown right view.
    if (isClearButtonShown()) right = clearButtonRectForBounds(bounds).minX();
    else if (rightView_ && isShown(rightViewMode_)) right = rightViewRectForBounds(bounds).minX();
    // The width is clamped at zero when the side views leave no room.
    return {left, bounds.y(), std::max(0.0, right - left), bounds.height()};
}

void TextField::placeSideView(const std::shared_ptr<View>& view, TextFieldViewMode mode, const Rect& frame) {
    if (!view) return;
    view->setFrame(frame);
    // Side views stay in the view tree and are hidden by mode, so showing them again needs only a
    // layout pass.
    view->setHidden(!isShown(mode));
}

void TextField::layoutSubviews() {
    placeSideView(leftView_, leftViewMode_, leftViewRectForBounds(bounds()));
    placeSideView(rightView_, rightViewMode_, rightViewRectForBounds(bounds()));
}

Size TextField::sizeThatFits(Size size) const {
    // Padding covers both sides of a border; an empty field is measured by its placeholder, and
    // the height is at least one line.
    double padding = borderStyle_ == TextBorderStyle::None ? 0 : 2 * borderPadding;
    Size text = font_.measure(text_.empty() ? placeholder_ : text_);
    return {text.width + padding, std::max(text.height, font_.lineHeight()) + padding};
}

bool TextField::becomeFirstResponder() {
    // Already editing: reports success without repeating the delegate calls or events.
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    // Fails when the field is not owned by a shared pointer; the strong reference also serves as
    // the notification's sender.
    auto self = std::static_pointer_cast<TextField>(weak_from_this().lock());
    if (!self) return false;
    // The delegate can refuse before the responder change happens.
    if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this)) return false;
    if (!Control::becomeFirstResponder()) return false;
    // editing_ is set only after the responder change succeeds, so side-view modes and the clear
    // button follow from here on.
    editing_ = true;
    // Cleared directly, bypassing replaceByUser, so no change event or text-change notification is
    // sent for it.
    if (clearsOnBeginEditing_) text_.clear();
    setNeedsLayout();
    setNeedsDisplay();
    if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidBegin);
    NotificationCenter::defaultCenter().post(textDidBeginEditingNotification, self, {}, this);
    // As on the phone, the keyboard rises once the input has been told it is editing.
    Keyboard::shared().inputDidBeginEditing();
    return true;
}

bool TextField::resignFirstResponder() {
    // When not editing, the base class decides, and no delegate calls or end-editing events occur.
    if (!isFirstResponder()) return Control::resignFirstResponder();
    auto self = std::static_pointer_cast<TextField>(weak_from_this().lock());
    // A refusal leaves the field first responder and still editing.
    if (auto d = delegate(); d && !d->textFieldShouldEndEditing(*this)) return false;
    Control::resignFirstResponder();
    editing_ = false;
    Keyboard::shared().inputDidEndEditing();
    setNeedsLayout();
    setNeedsDisplay();
    if (auto d = delegate()) d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidEnd);
    NotificationCenter::defaultCenter().post(textDidEndEditingNotification, self, {}, this);
    return true;
}

void TextField::setSelectedRange(TextRange range) {
    const size_t length = text::utf16Length(text_);
    range.location = std::min(range.location, length);
    // The length is clamped after the location so the range cannot run past the end: 5 units of
    // text and {3, 10} become {3, 2}.
    range.length = std::min(range.length, length - range.location);
    selectedRange_ = range;
    setNeedsDisplay();
}

bool TextField::replaceByUser(TextRange range, const std::string& replacement) {
    auto self = std::static_pointer_cast<TextField>(weak_from_this().lock());
    const std::string before = text_;
    // The delegate sees the range as given, before clamping.
    if (auto d = delegate(); d && !d->shouldChangeCharactersInRange(*this, range, replacement)) return false;
    // A delegate that set the text itself (a space added to a formatted number) and then
    // accepted the edit has it go where the caret now is, as on the phone.
    if (text_ != before) range = selectedRange_;
    // Clamped against the current text, which the delegate may have changed.
    const size_t length = text::utf16Length(text_);
    range.location = std::min(range.location, length);
    range.length = std::min(range.length, length - range.location);
    text_ = text::replacingUtf16Range(text_, range, replacement);
    // The caret lands after the inserted text: replacing {2, 3} with "ab" gives {4, 0}.
    selectedRange_ = {range.location + text::utf16Length(replacement), 0};
    setNeedsLayout();
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventEditingChanged);
    NotificationCenter::defaultCenter().post(textDidChangeNotification, self, {}, this);
    return true;
}

void TextField::insertText(const std::string& typed) {
    // Each newline acts as the return key between pieces: "a\nb" inserts a, presses return, then
    // inserts b.
    auto lines = text::split(typed, "\n");
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) returnKey();
        // Empty pieces, from consecutive or trailing newlines, insert nothing but still count
        // toward returns.
        if (!lines[i].empty()) replaceByUser(selectedRange_, lines[i]);
    }
}

void TextField::deleteBackward() {
    // A selection is deleted as a whole.
    if (selectedRange_.length > 0) {
        replaceByUser(selectedRange_, "");
        return;
    }
    if (selectedRange_.location == 0) return;
    const std::u16string units = text::toUtf16(text_);
    // The text is cut at the caret in UTF-16 units so the composed-character search ends there;
    // the range found also holds in the full text because both start at 0.
    const std::string beforeCaret = text::fromUtf16(std::u16string_view(units).substr(0, selectedRange_.location));
    replaceByUser(text::lastComposedCharacterRange(beforeCaret), "");
}

void TextField::returnKey() {
    // Holds the field alive through the delegate and action callbacks.
    auto keepAlive = weak_from_this().lock();
    if (auto d = delegate(); d && !d->textFieldShouldReturn(*this)) return;
    // Checked before sending: return ends editing only when some target handles
    // EditingDidEndOnExit.
    bool someoneListens = allControlEvents() & ControlEventEditingDidEndOnExit;
    sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
    if (someoneListens) resignFirstResponder();
}

void TextField::clearText() {
    if (text_.empty()) return;
    if (auto d = delegate(); d && !d->textFieldShouldClear(*this)) return;
    // Clearing goes through replaceByUser, so the delegate's change check and the change events
    // apply as well.
    replaceByUser({0, text::utf16Length(text_)}, "");
}

void TextField::touchesEnded(const std::vector<Touch>& touches) {
    // Both tests are taken before the base class handles the touch end, since they depend on
    // tracking state.
    bool tapped = isTracking() && touchIsInside(touches);
    bool onClearButton = tapped && isClearButtonShown() &&
                         clearButtonRectForBounds(bounds()).contains(touches.front().locationIn(this));
    Control::touchesEnded(touches);
    if (!tapped) return;
    // Editing begins before the clear, so a tap on the clear button empties a field that is
    // already editing.
    becomeFirstResponder();
    if (onClearButton) clearText();
}

std::string TextField::describeText() const {
    // Empty text shows the placeholder in brackets, or nothing when there is none.
    if (text_.empty()) return placeholder_.empty() ? "" : "[" + placeholder_ + "]";
    if (!isSecureTextEntry()) return text_;
    std::string dots, rest = text_;
    while (!rest.empty()) {
        // Removes one composed character per pass, so secure text shows one dot per visible
        // character; an emoji with a skin tone gives one dot.
        rest = text::substringUtf16(rest, 0, text::lastComposedCharacterRange(rest).location);
        dots += "\u2022";
    }
    return dots;
}

std::string TextField::describeState() const {
    return withWord(Control::describeState(), editing_ ? "editing" : "");
}

void TextField::paintContent(GraphicsContext& g, const Rect& b) const {
    using namespace drawing;
    // The disabled image is used only when the field is disabled and that image is set; otherwise
    // the normal background, which may be null.
    ImagePtr shownBackground = !isEnabled() && disabledBackground_ ? disabledBackground_ : background_;
    drawImage(g, shownBackground, b);
    switch (borderStyle_) {
    case TextBorderStyle::None: break;
    case TextBorderStyle::Line: stroke(g, Path::rect(b.insetBy(0.5, 0.5)), 1, Color::black()); break;
    case TextBorderStyle::Bezel: stroke(g, Path::rect(b.insetBy(0.5, 0.5)), 1, Color::gray()); break;
    case TextBorderStyle::RoundedRect: {
        double line = hairline(g);
        // Insetting by half the stroke width keeps the whole line inside the bounds.
        Path outline = Path::roundedRect(b.insetBy(line / 2, line / 2), 5);
        // The white fill is drawn only when neither a background colour nor an image shows behind
        // the outline.
        if (backgroundColor().isClear() && !shownBackground) fill(g, outline, Color::white());
        stroke(g, outline, line, Color::rgb255(204, 204, 204));
        break;
    }
    }

    Rect area = textRectForBounds(b);
    bool empty = text_.empty();
    // While editing, the end of a long text stays in view, where the caret is.
    LineBreakMode mode = editing_ ? LineBreakMode::TruncateHead : LineBreakMode::TruncateTail;
    // Secure text is masked through describeText; the placeholder has its own colour.
    drawLine(g, empty ? placeholder_ : describeText(), area, font_, empty ? placeholderColor : textColor_, alignment_,
             mode);
    if (!isClearButtonShown()) return;
    Rect clear = clearButtonRectForBounds(b);
    Point c = clear.center();
    // The cross's arms reach 35% of the radius from the centre along each axis.
    double radius = clear.width() / 2, arm = radius * 0.35;
    fill(g, circle(c, radius), Color::rgb255(142, 142, 147));
    stroke(g, polyline({{c.x - arm, c.y - arm}, {c.x + arm, c.y + arm}}), 1.5, Color::white());
    stroke(g, polyline({{c.x + arm, c.y - arm}, {c.x - arm, c.y + arm}}), 1.5, Color::white());
}

// Registers the properties layout nodes can set; the base control's and the text traits' are added
// first.
void TextField::registerLayoutProperties(LayoutProperties& p) {
    Control::registerLayoutProperties(p);
    TextInputTraits::registerTraitProperties(p);
    p.add<TextField>("text", layout::text, &TextField::setText);
    p.add<TextField>("placeholder", layout::text, &TextField::setPlaceholder);
    p.add<TextField>("font", layout::font, &TextField::setFont);
    p.add<TextField>("textColor", layout::color, &TextField::setTextColor);
    p.add<TextField>("textAlignment", layout::textAlignment, &TextField::setTextAlignment);
    p.add<TextField>("borderStyle",
                     layout::oneOf<TextBorderStyle>({{"none", TextBorderStyle::None},
                                                     {"line", TextBorderStyle::Line},
                                                     {"bezel", TextBorderStyle::Bezel},
                                                     {"roundedRect", TextBorderStyle::RoundedRect}}),
                     &TextField::setBorderStyle);
    p.add<TextField>("clearButtonMode",
                     layout::oneOf<TextFieldViewMode>({{"never", TextFieldViewMode::Never},
                                                       {"whileEditing", TextFieldViewMode::WhileEditing},
                                                       {"unlessEditing", TextFieldViewMode::UnlessEditing},
                                                       {"always", TextFieldViewMode::Always}}),
                     &TextField::setClearButtonMode);
}

}  // namespace kit
