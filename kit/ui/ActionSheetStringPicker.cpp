/*
 * A picker sheet: one bar with the cancel and done buttons and a title, over a wheel of text rows,
 * all inside a white panel pinned to the bottom of a dimmed full-screen view. The constructor
 * registers the two buttons, and didInit builds the view tree and turns the wheel to the initial
 * row. A tap or a call to done() or cancel() reaches tellClicked, which calls the done block with
 * the wheel's current row or calls the cancel block. layoutSubviews then places the bar, the
 * wheel, the buttons and the title from the bounds.
 */
#include "kit/ui/ActionSheetStringPicker.h"

#include <algorithm>

#include "kit/ui/Button.h"
#include "kit/ui/Drawing.h"
#include "kit/ui/Label.h"
#include "kit/ui/PickerView.h"

namespace kit {

namespace {

// Example: on a 320-point-wide bar, the cancel button starts 12 points from the left edge, and the
// done button ends 12 points from the right edge.
constexpr double barButtonPadding = 12;  // from the bar's sides, and around a title
const Color toolbarColor = Color::rgb255(247, 247, 247);

}  // namespace

// Builds the picker and shows it right away. The caller gets the picker back and can call done()
// or cancel() on it.
std::shared_ptr<ActionSheetStringPicker> ActionSheetStringPicker::showPicker(std::string title,
                                                                             std::vector<std::string> rows,
                                                                             int initialSelection, DoneBlock done,
                                                                             CancelBlock cancel, const View* origin) {
    auto picker = make<ActionSheetStringPicker>(std::move(title), std::move(rows), initialSelection, std::move(done),
                                                std::move(cancel));
    picker->present(origin);
    return picker;
}

std::shared_ptr<ActionSheetStringPicker> ActionSheetStringPicker::showPicker(
    std::string title, std::vector<std::string> rows, int initialSelection, std::weak_ptr<Object> target,
    std::function<void(int selectedIndex)> successAction, std::function<void()> cancelAction, const View* origin) {
    // The actions are wrapped in blocks that check whether the target still exists at tap time,
    // not when the picker is shown. Once the target is gone, a tap only dismisses the sheet.
    DoneBlock done = [target, successAction](ActionSheetStringPicker&, int index, const std::string&) {
        if (!target.expired() && successAction) successAction(index);
    };
    CancelBlock cancel = [target, cancelAction](ActionSheetStringPicker&) {
        if (!target.expired() && cancelAction) cancelAction();
    };
    return showPicker(std::move(title), std::move(rows), initialSelection, std::move(done), std::move(cancel), origin);
}

ActionSheetStringPicker::ActionSheetStringPicker(std::string title, std::vector<std::string> rows,
                                                 int initialSelection, DoneBlock done, CancelBlock cancel)
    : title_(std::move(title)),
      rows_(std::move(rows)),
      initialSelection_(initialSelection),
      doneBlock_(std::move(done)),
      cancelBlock_(std::move(cancel)) {
    // Cancel is added first, so it takes the lower index and done takes the next one. doneIndex_
    // is how tellClicked, styleButton and layoutSubviews find the done button.
    setCancelButtonIndex(addButtonWithTitle(cancelTitle));
    doneIndex_ = addButtonWithTitle(doneTitle);
}

void ActionSheetStringPicker::didInit() {
    // The base setup runs first; the sheet's own views are built on top of it.
    ButtonSheet::didInit();
    setBackgroundColor(Color(0, 0, 0, 0.4));
    sheet_ = make<View>();
    sheet_->setBackgroundColor(Color::white());
    addSubview(sheet_);

    toolbar_ = make<View>();
    toolbar_->setBackgroundColor(toolbarColor);
    sheet_->addSubview(toolbar_);
    toolbarEdge_ = make<View>();
    toolbarEdge_->setBackgroundColor(drawing::hairlineColor);
    sheet_->addSubview(toolbarEdge_);
    titleLabel_ = make<Label>();
    titleLabel_->setText(title_);
    titleLabel_->setFont(Font::boldSystemFont(17));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    // With an empty title the label stays hidden, but layoutSubviews still gives it a frame.
    titleLabel_->setHidden(title_.empty());
    toolbar_->addSubview(titleLabel_);

    picker_ = make<PickerView>();
    picker_->setRows(rows_);
    // The wheel is turned without animation, so it already shows the initial row when the sheet
    // appears.
    picker_->selectRow(initialSelection_, false);
    sheet_->addSubview(picker_);
}

int ActionSheetStringPicker::selectedIndex() const { return picker_->selectedRow(); }

void ActionSheetStringPicker::done() {
    // Once the sheet is down, later calls do nothing, so the blocks run at most once through these
    // methods.
    if (!isVisible()) return;
    // This strong reference keeps the picker alive while its blocks and the dismissal run, even if
    // a block drops the caller's last reference to it.
    auto keep = self<ActionSheetStringPicker>();
    // The block runs before the dismissal, while the wheel still shows the rider's choice.
    tellClicked(doneIndex_);
    dismissWithClickedButtonIndex(doneIndex_, true);
}

void ActionSheetStringPicker::cancel() {
    if (!isVisible()) return;
    auto keep = self<ActionSheetStringPicker>();
    tellClicked(cancelButtonIndex());
    dismissWithClickedButtonIndex(cancelButtonIndex(), true);
}

void ActionSheetStringPicker::styleButton(Button& button, int index) {
    button.setTitleColor(drawing::systemTint);
    // Both buttons use the tint colour; only done is set in bold, which marks it as the main
    // action.
    button.titleLabel()->setFont(index == doneIndex_ ? Font::boldSystemFont(17) : Font::systemFont(17));
}

// Done with no rows has nothing to hand back.
void ActionSheetStringPicker::tellClicked(int buttonIndex) {
    // Any index other than done or cancel falls through both branches and does nothing.
    if (buttonIndex == doneIndex_) {
        int index = selectedIndex();
        if (index >= 0 && doneBlock_) doneBlock_(*this, index, rows_[size_t(index)]);
    } else if (buttonIndex == cancelButtonIndex()) {
        if (cancelBlock_) cancelBlock_(*this);
    }
}

// The bar and the wheel along the bottom of the screen, the bar's buttons at its ends.
void ActionSheetStringPicker::layoutSubviews() {
    Size area = bounds().size;
    // The panel's height is the bar's 44 points plus the wheel's default height, whatever the
    // screen size.
    double height = toolbarHeight + PickerView::defaultHeight;
    sheet_->setFrame({0, area.height - height, area.width, height});
    toolbar_->setFrame({0, 0, area.width, toolbarHeight});
    // The hairline is half a point high and sits on the last half point inside the bar.
    toolbarEdge_->setFrame({0, toolbarHeight - 0.5, area.width, 0.5});
    picker_->setFrame({0, toolbarHeight, area.width, PickerView::defaultHeight});
    double left = barButtonPadding, right = area.width - barButtonPadding;
    if (auto cancel = buttonAtIndex(cancelButtonIndex())) {
        double width = cancel->sizeThatFits({}).width;
        cancel->setFrame({left, 0, width, toolbarHeight});
        left += width + barButtonPadding;
    }
    if (auto done = buttonAtIndex(doneIndex_)) {
        double width = done->sizeThatFits({}).width;
        done->setFrame({right - width, 0, width, toolbarHeight});
        right -= width + barButtonPadding;
    }
    // The title centred on the bar, between the buttons.
    double half = std::max(0.0, std::min(area.width / 2 - left, right - area.width / 2));
    titleLabel_->setFrame({area.width / 2 - half, 0, 2 * half, toolbarHeight});
}

}  // namespace kit
