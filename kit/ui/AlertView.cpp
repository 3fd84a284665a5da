/*
 * Lays out a centred alert box over a dimmed full-screen view: a title, a message, up to two text
 * fields, then the buttons. The constructor registers the buttons; didInit builds the box and
 * labels and then pushes the stored title and message into them. Changing the style rebuilds the
 * text fields, while didShow and willHide give and take the keyboard. Each delegate hook locks the
 * weak delegate per call. layoutSubviews stacks the contents from the top of the box to find its
 * height, then centres the box.
 */
#include "kit/ui/AlertView.h"

#include <cmath>

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"

namespace kit {

namespace {

constexpr double sideMargin = 16;
constexpr double textMargin = 20;  // above the title and below the last text
constexpr double lineGap = 4;      // between title and message
constexpr double fieldGap = 12;    // between the message and the text fields
constexpr double alertFieldHeight = 29;

std::shared_ptr<Label> makeAlertLabel(const Font& font) {
    auto label = make<Label>();
    label->setFont(font);
    label->setTextAlignment(TextAlignment::Center);
    // Zero lines lets a label wrap to any number of lines. layoutSubviews measures the same word
    // wrap to size the frame.
    label->setNumberOfLines(0);
    label->setLineBreakMode(LineBreakMode::WordWrap);
    return label;
}

}  // namespace

AlertView::AlertView(std::string title, std::string message, std::shared_ptr<AlertViewDelegate> delegate,
                     std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), message_(std::move(message)), delegate_(delegate) {
    // The cancel button is added first, so it gets index 0, and the other buttons follow in their
    // given order. With an empty cancel title, setCancelButtonIndex is not called here.
    if (!cancelButtonTitle.empty()) setCancelButtonIndex(addButtonWithTitle(std::move(cancelButtonTitle)));
    for (auto& other : otherButtonTitles) addButtonWithTitle(std::move(other));
}

void AlertView::didInit() {
    ButtonSheet::didInit();
    setBackgroundColor(Color(0, 0, 0, 0.4));
    box_ = make<View>();
    box_->setBackgroundColor(Color::white());
    box_->layer().cornerRadius = 7;
    // Clipping to the rounded box also trims the corners of the buttons along its bottom edge.
    box_->setClipsToBounds(true);
    addSubview(box_);
    titleLabel_ = makeAlertLabel(Font::boldSystemFont(17));
    messageLabel_ = makeAlertLabel(Font::systemFont(14));
    box_->addSubview(titleLabel_);
    box_->addSubview(messageLabel_);
    // These calls come after the labels exist because the setters write into them; they copy the
    // constructor's strings onto the screen.
    setTitle(title_);
    setMessage(message_);
}

void AlertView::setTitle(std::string title) {
    title_ = std::move(title);
    titleLabel_->setText(title_);
    // A hidden label takes no space in layoutSubviews, and the gap before the message is skipped
    // too.
    titleLabel_->setHidden(title_.empty());
    setNeedsLayout();
}

void AlertView::setMessage(std::string message) {
    message_ = std::move(message);
    messageLabel_->setText(message_);
    messageLabel_->setHidden(message_.empty());
    setNeedsLayout();
}

// ---- Buttons -------------------------------------------------------------------

void AlertView::styleButton(Button& button, int index) {
    button.titleLabel()->setFont(index == cancelButtonIndex() ? Font::boldSystemFont(17) : Font::systemFont(17));
    // The half-point border on each button draws the lines between neighbouring buttons and
    // between the buttons and the text.
    button.layer().borderWidth = 0.5;
    button.layer().borderColor = Color::rgb255(219, 219, 223);
}

// ---- Text fields ---------------------------------------------------------------

void AlertView::setAlertViewStyle(AlertViewStyle style) {
    // Setting the same style again keeps the existing fields and whatever the rider has typed in
    // them; any other style replaces the fields with empty ones.
    if (style == style_) return;
    style_ = style;
    rebuildTextFields();
}

std::shared_ptr<TextField> AlertView::textFieldAtIndex(int index) const {
    return index >= 0 && index < int(textFields_.size()) ? textFields_[size_t(index)] : nullptr;
}

void AlertView::rebuildTextFields() {
    for (const auto& field : textFields_) field->removeFromSuperview();
    textFields_.clear();
    auto add = [this](bool secure) {
        auto field = make<TextField>();
        field->setBorderStyle(TextBorderStyle::Line);
        field->setFont(Font::systemFont(13));
        field->setSecureTextEntry(secure);
        box_->addSubview(field);
        textFields_.push_back(field);
    };
    switch (style_) {
    case AlertViewStyle::Default: break;
    case AlertViewStyle::SecureTextInput: add(true); break;
    case AlertViewStyle::PlainTextInput: add(false); break;
    case AlertViewStyle::LoginAndPasswordInput:
        // The login field comes first at index 0 and the secure password field at index 1,
        // matching textFieldAtIndex.
        add(false);
        add(true);
        break;
    }
    setNeedsLayout();
}

// ---- Showing and dismissing ----------------------------------------------------

void AlertView::didShow() {
    // Only the first field takes the keyboard; in login style that is the login field.
    if (!textFields_.empty()) textFields_.front()->becomeFirstResponder();
}

void AlertView::willHide() {
    // Every field gives up the keyboard before the alert goes away, so no hidden field keeps it.
    for (const auto& field : textFields_) field->resignFirstResponder();
}

// ---- Delegate ------------------------------------------------------------------

void AlertView::tellWillPresent() {
    // The delegate is held weakly; once it is gone, this hook and the others below do nothing.
    if (auto d = delegate()) d->willPresentAlertView(*this);
}

void AlertView::tellDidPresent() {
    if (auto d = delegate()) d->didPresentAlertView(*this);
}

void AlertView::tellClicked(int buttonIndex) {
    if (auto d = delegate()) d->clickedButtonAtIndex(*this, buttonIndex);
}

void AlertView::tellWillDismiss(int buttonIndex) {
    if (auto d = delegate()) d->willDismissWithButtonIndex(*this, buttonIndex);
}

void AlertView::tellDidDismiss(int buttonIndex) {
    if (auto d = delegate()) d->didDismissWithButtonIndex(*this, buttonIndex);
}

// ---- Layout --------------------------------------------------------------------

// Title, message and fields stack in the box; two buttons share one row (in index
// order), any other number stack with the cancel button last.
void AlertView::layoutSubviews() {
    double inner = boxWidth - 2 * sideMargin;
    double y = textMargin;
    auto placeText = [&](Label& label, bool gapBefore) {
        if (label.isHidden()) return;
        if (gapBefore) y += lineGap;
        double height = label.font().measure(label.text(), inner, LineBreakMode::WordWrap).height;
        label.setFrame(Rect(sideMargin, y, inner, height));
        y += height;
    };
    placeText(*titleLabel_, false);
    placeText(*messageLabel_, !titleLabel_->isHidden());
    // Example: a title 21 high, a message 34 high and one field give y = 20 → 41 → 45 → 79 → 91 →
    // 120, then 140 after the bottom margin.
    if (!textFields_.empty()) y += fieldGap;
    for (const auto& field : textFields_) {
        field->setFrame(Rect(sideMargin, y, inner, alertFieldHeight));
        y += alertFieldHeight;
    }
    y += textMargin;

    const auto& buttons = this->buttons();
    if (buttons.size() == 2) {
        // Two buttons sit side by side, 135 points each, in index order, so a cancel button at
        // index 0 goes on the left.
        for (size_t i = 0; i < 2; ++i) buttons[i]->setFrame(Rect(i * boxWidth / 2, y, boxWidth / 2, buttonHeight));
        y += buttonHeight;
    } else {
        std::vector<std::shared_ptr<Button>> order;
        for (int i = 0; i < int(buttons.size()); ++i)
            if (i != cancelButtonIndex()) order.push_back(buttons[size_t(i)]);
        if (auto cancel = buttonAtIndex(cancelButtonIndex())) order.push_back(cancel);
        for (const auto& button : order) {
            button->setFrame(Rect(0, y, boxWidth, buttonHeight));
            y += buttonHeight;
        }
    }
    Size area = bounds().size;
    // The box is as tall as everything stacked in it. It is centred and rounded to whole points.
    // Example: a 184-high box in a 320×480 area goes at (25, 148).
    box_->setFrame(Rect(std::round((area.width - boxWidth) / 2), std::round((area.height - y) / 2), boxWidth, y));
}

std::string AlertView::describeText() const {
    // When either part is empty, the result is just the other part, or an empty string if both
    // are.
    if (title_.empty() || message_.empty()) return title_ + message_;
    return title_ + " | " + message_;
}

}  // namespace kit
