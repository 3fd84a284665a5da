#include "kit/ui/ActionSheet.h"

#include "kit/foundation/RunLoop.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Device.h"
#include "kit/ui/Label.h"
#include "kit/ui/Window.h"

namespace kit {

namespace {

constexpr double titlePadding = 14;  // above and below the title

}  // namespace

ActionSheet::ActionSheet(std::string title, std::shared_ptr<ActionSheetDelegate> delegate,
                         std::string cancelButtonTitle, std::string destructiveButtonTitle,
                         std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), delegate_(delegate) {
    if (!destructiveButtonTitle.empty())
        destructiveButtonIndex_ = addButtonWithTitle(std::move(destructiveButtonTitle));
    for (auto& other : otherButtonTitles) addButtonWithTitle(std::move(other));
    if (!cancelButtonTitle.empty()) cancelButtonIndex_ = addButtonWithTitle(std::move(cancelButtonTitle));
}

void ActionSheet::didInit() {
    View::didInit();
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
    setTitle(title_);
}

void ActionSheet::setTitle(std::string title) {
    title_ = std::move(title);
    titleLabel_->setText(title_);
    titleLabel_->setHidden(title_.empty());
    setNeedsLayout();
}

// ---- Buttons -------------------------------------------------------------------

int ActionSheet::addButtonWithTitle(std::string title) {
    buttonTitles_.push_back(std::move(title));
    if (visible_) rebuildButtons();
    return numberOfButtons() - 1;
}

std::string ActionSheet::buttonTitleAtIndex(int index) const {
    return validIndex(index) < 0 ? "" : buttonTitles_[size_t(index)];
}

void ActionSheet::setCancelButtonIndex(int index) {
    cancelButtonIndex_ = validIndex(index);
    if (visible_) rebuildButtons();
}

void ActionSheet::setDestructiveButtonIndex(int index) {
    destructiveButtonIndex_ = validIndex(index);
    if (visible_) rebuildButtons();
}

int ActionSheet::firstOtherButtonIndex() const {
    for (int i = 0; i < numberOfButtons(); ++i)
        if (i != cancelButtonIndex_ && i != destructiveButtonIndex_) return i;
    return -1;
}

std::shared_ptr<Button> ActionSheet::buttonAtIndex(int index) const {
    return index >= 0 && index < int(buttons_.size()) ? buttons_[size_t(index)] : nullptr;
}

void ActionSheet::rebuildButtons() {
    for (const auto& button : buttons_) button->removeFromSuperview();
    buttons_.clear();
    std::weak_ptr<ActionSheet> weak = self<ActionSheet>();
    for (int i = 0; i < numberOfButtons(); ++i) {
        auto button = make<Button>(ButtonType::System);
        button->setTitle(buttonTitles_[size_t(i)]);
        button->setBackgroundColor(Color::white());
        button->titleLabel()->setFont(i == cancelButtonIndex_ ? Font::boldSystemFont(20) : Font::systemFont(20));
        if (i == destructiveButtonIndex_) button->setTitleColor(Color::red());
        button->addTarget(
            weak,
            [weak, i](Control&) {
                if (auto sheet = weak.lock()) sheet->buttonTapped(i);
            },
            ControlEventTouchUpInside);
        sheet_->addSubview(button);
        buttons_.push_back(button);
    }
    setNeedsLayout();
}

// ---- Showing and dismissing ----------------------------------------------------

void ActionSheet::showInView(View* view) {
    if (visible_) return;
    auto keep = self<ActionSheet>();
    if (auto d = delegate()) d->willPresentActionSheet(*this);
    auto window = view ? view->window() : nullptr;
    if (!window) window = Application::shared().keyWindow();
    setFrame(Rect({}, window ? window->bounds().size : Device::current().screenSize));
    rebuildButtons();
    layoutIfNeeded();
    visible_ = true;
    Application::shared().addVisibleAlert(keep);
    // The phone tells of the presentation once the sheet has come up, not within showInView().
    std::weak_ptr<ActionSheet> weak = keep;
    RunLoop::main().post([weak] {
        auto sheet = weak.lock();
        if (!sheet || !sheet->visible_) return;
        if (auto d = sheet->delegate()) d->didPresentActionSheet(*sheet);
    });
}

void ActionSheet::buttonTapped(int index) {
    auto keep = self<ActionSheet>();  // the delegate may drop its last reference
    if (auto d = delegate()) d->clickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex(index, true);
}

void ActionSheet::dismissWithClickedButtonIndex(int buttonIndex, bool animated) {
    if (!visible_) return;
    auto keep = self<ActionSheet>();  // the application holds the sheet only while visible
    if (auto d = delegate()) d->willDismissWithButtonIndex(*this, buttonIndex);
    visible_ = false;
    Application::shared().removeVisibleAlert(this);
    if (auto d = delegate()) d->didDismissWithButtonIndex(*this, buttonIndex);
}

// ---- Layout --------------------------------------------------------------------

// Title and buttons in index order, then the cancel button apart, all at the bottom.
void ActionSheet::layoutSubviews() {
    Size area = bounds().size;
    double width = area.width - 2 * margin;
    double y = 0;
    if (!titleLabel_->isHidden()) {
        double textHeight =
            titleLabel_->font().measure(title_, width - 2 * titlePadding, LineBreakMode::WordWrap).height;
        titleLabel_->setFrame(Rect(0, 0, width, textHeight + 2 * titlePadding));
        y = titleLabel_->frame().maxY();
    }
    for (int i = 0; i < int(buttons_.size()); ++i) {
        if (i == cancelButtonIndex_) continue;
        buttons_[size_t(i)]->setFrame(Rect(0, y, width, buttonHeight));
        y += buttonHeight;
    }
    if (auto cancel = buttonAtIndex(cancelButtonIndex_)) {
        if (y > 0) y += margin;
        cancel->setFrame(Rect(0, y, width, buttonHeight));
        y += buttonHeight;
    }
    sheet_->setFrame(Rect(margin, area.height - margin - y, width, y));
}

}  // namespace kit
