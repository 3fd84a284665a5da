/*
 * Builds an action sheet on the button-sheet base: a dimmed backdrop with a white panel at its
 * bottom holding an optional title, the buttons in index order, and the cancel button set apart
 * below them. The base holds the buttons and calls back here to style them and to tell which
 * indexes are other buttons. The tell methods pass each presentation and dismissal step to the
 * delegate when one exists.
 */
#include "kit/ui/ActionSheet.h"

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"

namespace kit {

namespace {

constexpr double titlePadding = 14;  // above and below the title

}  // namespace

ActionSheet::ActionSheet(std::string title, std::shared_ptr<ActionSheetDelegate> delegate,
                         std::string cancelButtonTitle, std::string destructiveButtonTitle,
                         std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), delegate_(delegate) {
    // Indexes follow the order of adding: destructive "Delete", others "A" and "B", and cancel
    // "Cancel" get 0, 1, 2 and 3; an empty destructive or cancel title adds no button.
    if (!destructiveButtonTitle.empty())
        destructiveButtonIndex_ = addButtonWithTitle(std::move(destructiveButtonTitle));
    for (auto& other : otherButtonTitles) addButtonWithTitle(std::move(other));
    if (!cancelButtonTitle.empty()) setCancelButtonIndex(addButtonWithTitle(std::move(cancelButtonTitle)));
}

void ActionSheet::didInit() {
    ButtonSheet::didInit();
    setBackgroundColor(Color(0, 0, 0, 0.4));
    sheet_ = make<View>();
    addSubview(sheet_);
    titleLabel_ = make<Label>();
    titleLabel_->setFont(Font::systemFont(13));
    titleLabel_->setTextColor(Color::gray());
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setLineBreakMode(LineBreakMode::WordWrap);
    titleLabel_->setBackgroundColor(Color::white());
    sheet_->addSubview(titleLabel_);
    // The constructor only stores the title; it reaches the label here, once the label exists,
    // because setTitle writes to it.
    setTitle(title_);
}

void ActionSheet::setTitle(std::string title) {
    title_ = std::move(title);
    titleLabel_->setText(title_);
    // An empty title hides the label, and layout then starts the buttons at the top of the panel.
    titleLabel_->setHidden(title_.empty());
    setNeedsLayout();
}

// ---- Buttons -------------------------------------------------------------------

void ActionSheet::setDestructiveButtonIndex(int index) {
    // The index passes through validIndex, then the buttons are restyled.
    destructiveButtonIndex_ = validIndex(index);
    buttonsChanged();
}

bool ActionSheet::isOtherButton(int index) const {
    // The destructive button is excluded from the others, on top of what the base already
    // excludes.
    return ButtonSheet::isOtherButton(index) && index != destructiveButtonIndex_;
}

void ActionSheet::styleButton(Button& button, int index) {
    button.setBackgroundColor(Color::white());
    // The cancel button's title is bold, and the destructive button's title is also red.
    button.titleLabel()->setFont(index == cancelButtonIndex() ? Font::boldSystemFont(20) : Font::systemFont(20));
    if (index == destructiveButtonIndex_) button.setTitleColor(Color::red());
}

// ---- Delegate ------------------------------------------------------------------

void ActionSheet::tellWillPresent() {
    if (auto d = delegate()) d->willPresentActionSheet(*this);
}

void ActionSheet::tellDidPresent() {
    if (auto d = delegate()) d->didPresentActionSheet(*this);
}

void ActionSheet::tellClicked(int buttonIndex) {
    if (auto d = delegate()) d->clickedButtonAtIndex(*this, buttonIndex);
}

void ActionSheet::tellWillDismiss(int buttonIndex) {
    if (auto d = delegate()) d->willDismissWithButtonIndex(*this, buttonIndex);
}

void ActionSheet::tellDidDismiss(int buttonIndex) {
    if (auto d = delegate()) d->didDismissWithButtonIndex(*this, buttonIndex);
}

// ---- Layout --------------------------------------------------------------------

// Title and buttons in index order, then the cancel button apart, all at the bottom.
void ActionSheet::layoutSubviews() {
    Size area = bounds().size;
    // The panel is inset by margin on each side; the title's text is measured at that width less
    // its padding on both sides.
    double width = area.width - 2 * margin;
    double y = 0;
    if (!titleLabel_->isHidden()) {
        double textHeight =
            titleLabel_->font().measure(title_, width - 2 * titlePadding, LineBreakMode::WordWrap).height;
        titleLabel_->setFrame(Rect(0, 0, width, textHeight + 2 * titlePadding));
        y = titleLabel_->frame().maxY();
    }
    const auto& buttons = this->buttons();
    for (int i = 0; i < int(buttons.size()); ++i) {
        if (i == cancelButtonIndex()) continue;
        buttons[size_t(i)]->setFrame(Rect(0, y, width, buttonHeight));
        y += buttonHeight;
    }
    if (auto cancel = buttonAtIndex(cancelButtonIndex())) {
        // The gap before the cancel button appears only when a title or another button lies above
        // it.
        if (y > 0) y += margin;
        cancel->setFrame(Rect(0, y, width, buttonHeight));
        y += buttonHeight;
    }
    // Pinned to the bottom with a margin below it: with no title, two other buttons and a cancel
    // button, the panel is three button heights plus one margin tall.
    sheet_->setFrame(Rect(margin, area.height - margin - y, width, y));
}

}  // namespace kit
