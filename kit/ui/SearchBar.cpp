/*
 * A search bar made of a background view, a rounded text field and a cancel button that starts
 * hidden, built in didInit after construction. The bar serves as the field's delegate and passes
 * the field's events on to its own delegate. Text changes, cancel taps and the start of editing
 * also go to the display controller while it still exists. Text, placeholder, keyboard type and
 * first-responder state are read from and written to the field, and layoutSubviews places the
 * field beside the button whenever a layout is requested.
 */
#include "kit/ui/SearchBar.h"

#include <algorithm>

#include "kit/ui/Button.h"
#include "kit/ui/LayoutClass.h"
#include "kit/ui/LayoutProperties.h"
#include "kit/ui/LayoutValues.h"
#include "kit/ui/SearchBarBackground.h"

namespace kit {

namespace {

const LayoutClass<SearchBar> searchBarLayoutClass("SearchBar");

constexpr double margin = 8;             // field and button from the bar's edges
constexpr double searchFieldHeight = 28;
constexpr double cancelButtonPadding = 8;  // each side of the cancel title
const char* const cancelTitle = "取消";

}  // namespace

SearchBar::SearchBar(Rect frame) : View(frame) {}

void SearchBar::didInit() {
    View::didInit();
    // Sized to the bounds at init; layoutSubviews sets its frame to the bounds again on every
    // layout.
    background_ = make<SearchBarBackground>(bounds());
    addSubview(background_);

    textField_ = make<TextField>();
    textField_->setBorderStyle(TextBorderStyle::RoundedRect);
    textField_->setBackgroundColor(Color::white());
    textField_->setFont(Font::systemFont(Font::systemFontSize()));
    textField_->setReturnKeyType(ReturnKeyType::Search);
    textField_->setClearButtonMode(TextFieldViewMode::WhileEditing);
    // The bar is the field's delegate through a base only the bar can see.
    textField_->setDelegate(std::shared_ptr<TextFieldDelegate>(self(), static_cast<TextFieldDelegate*>(this)));
    // The target is this bar, so the action never outlives it.
    textField_->addTarget(
        weak_from_this(),
        [this](Control&) {
            // The delegate hears of each change first, then the display controller, both with the
            // field's current text.
            if (auto d = delegate()) d->searchBarTextDidChange(*this, text());
            if (auto c = displayController_.lock()) c->searchBarTextDidChange(*this, text());
        },
        ControlEventEditingChanged);
    addSubview(textField_);

    cancelButton_ = Button::button(ButtonType::System);
    cancelButton_->setTitle(cancelTitle);
    // Stays hidden until setShowsCancelButton(true); layoutSubviews leaves room for it only while
    // it shows.
    cancelButton_->setHidden(true);
    cancelButton_->addTarget(
        weak_from_this(),
        [this](Control&) {
            if (auto d = delegate()) d->searchBarCancelButtonClicked(*this);
            if (auto c = displayController_.lock()) c->searchBarCancelButtonClicked(*this);
        },
        ControlEventTouchUpInside);
    addSubview(cancelButton_);
    setNeedsLayout();
}

const std::string& SearchBar::text() const { return textField_->text(); }

void SearchBar::setText(std::string text) { textField_->setText(std::move(text)); }

const std::string& SearchBar::placeholder() const { return textField_->placeholder(); }

void SearchBar::setPlaceholder(std::string placeholder) { textField_->setPlaceholder(std::move(placeholder)); }

// Lays out again so the field gives up room to the button, or takes it back when the button hides.
void SearchBar::setShowsCancelButton(bool shows, bool animated) {
    showsCancelButton_ = shows;
    cancelButton_->setHidden(!shows);
    setNeedsLayout();
}

// Kept on the bar and also handed to the background view, which draws it.
void SearchBar::setBackgroundImage(ImagePtr image) {
    backgroundImage_ = image;
    background_->setImage(std::move(image));
}

KeyboardType SearchBar::keyboardType() const { return textField_->keyboardType(); }

void SearchBar::setKeyboardType(KeyboardType t) { textField_->setKeyboardType(t); }

// Focus belongs to the field, so the bar answers with the field's result.
bool SearchBar::becomeFirstResponder() { return textField_->becomeFirstResponder(); }

bool SearchBar::resignFirstResponder() { return textField_->resignFirstResponder(); }

bool SearchBar::isEditing() const { return textField_->isEditing(); }

// Example: bounds 320×44 and a title 40 wide make the button 56 wide at x 256, y 8. The field then
// ends at 248 and is 240 wide; without the button it is 304 wide. The max keeps a very narrow
// bar's field from getting a negative width.
void SearchBar::layoutSubviews() {
    Rect b = bounds();
    background_->setFrame(b);
    double fieldRight = b.width() - margin;
    if (showsCancelButton_) {
        double width = cancelButton_->sizeThatFits({}).width + 2 * cancelButtonPadding;
        cancelButton_->setFrame(
            {b.width() - margin - width, (b.height() - searchFieldHeight) / 2, width, searchFieldHeight});
        fieldRight = cancelButton_->frame().minX() - margin;
    }
    textField_->setFrame(
        {margin, (b.height() - searchFieldHeight) / 2, std::max(0.0, fieldRight - margin), searchFieldHeight});
}

// The width is whatever is offered; the height is always defaultHeight.
Size SearchBar::sizeThatFits(Size size) const { return {size.width, defaultHeight}; }

// With no delegate, editing is allowed.
bool SearchBar::textFieldShouldBeginEditing(TextField&) {
    auto d = delegate();
    return !d || d->searchBarShouldBeginEditing(*this);
}

void SearchBar::textFieldDidBeginEditing(TextField&) {
    if (auto d = delegate()) d->searchBarTextDidBeginEditing(*this);
    if (auto c = displayController_.lock()) c->searchBarTextDidBeginEditing(*this);
}

bool SearchBar::textFieldShouldEndEditing(TextField&) {
    auto d = delegate();
    return !d || d->searchBarShouldEndEditing(*this);
}

// Only the delegate is told here; the display controller is not.
void SearchBar::textFieldDidEndEditing(TextField&) {
    if (auto d = delegate()) d->searchBarTextDidEndEditing(*this);
}

bool SearchBar::shouldChangeCharactersInRange(TextField&, TextRange range, const std::string& replacement) {
    auto d = delegate();
    return !d || d->searchBarShouldChangeTextInRange(*this, range, replacement);
}

// The return key reports a search click, and returning true lets the field handle the return as
// usual.
bool SearchBar::textFieldShouldReturn(TextField&) {
    if (auto d = delegate()) d->searchBarSearchButtonClicked(*this);
    return true;
}

// Lets layout files set the text and placeholder, which go straight to the field.
void SearchBar::registerLayoutProperties(LayoutProperties& p) {
    View::registerLayoutProperties(p);
    p.add<SearchBar>("text", layout::text, &SearchBar::setText);
    p.add<SearchBar>("placeholder", layout::text, &SearchBar::setPlaceholder);
}

}  // namespace kit
