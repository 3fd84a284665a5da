/*
 * Keeps the button titles as the model and builds Button views from them only while the sheet is
 * shown: present builds them, and later title or cancel changes rebuild at once through
 * buttonsChanged. A tap goes from the button's action through buttonTapped, which tells the
 * delegate of the click and then dismisses. Present and dismiss hold a strong reference across the
 * delegate calls because the application holds the sheet only while it is visible. The did-present
 * message is posted to the main run loop and is skipped if the sheet has gone or been dismissed by
 * then.
 */
#include "kit/ui/ButtonSheet.h"

#include "kit/foundation/RunLoop.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Device.h"
#include "kit/ui/Window.h"

namespace kit {

// ---- Buttons -------------------------------------------------------------------

int ButtonSheet::addButtonWithTitle(std::string title) {
    buttonTitles_.push_back(std::move(title));
    buttonsChanged();
    // The index of the title just pushed: with two titles already, the new one gets 2.
    return numberOfButtons() - 1;
}

std::string ButtonSheet::buttonTitleAtIndex(int index) const {
    // validIndex folds every out-of-range index to -1, so both -1 and 5 on a three-button sheet
    // give the empty string.
    return validIndex(index) < 0 ? "" : buttonTitles_[size_t(index)];
}

void ButtonSheet::setCancelButtonIndex(int index) {
    // An out-of-range index stores -1, meaning no cancel button, instead of the given index.
    cancelButtonIndex_ = validIndex(index);
    buttonsChanged();
}

int ButtonSheet::firstOtherButtonIndex() const {
    // Walks in index order, so the lowest index that isOtherButton accepts wins: with cancel at 0
    // and three buttons, the result is 1.
    for (int i = 0; i < numberOfButtons(); ++i)
        if (isOtherButton(i)) return i;
    return -1;
}

std::shared_ptr<Button> ButtonSheet::buttonAtIndex(int index) const {
    // Checks against the built views, not the titles: before the first present, or after titles
    // were added while hidden, the list is shorter and this returns null.
    return index >= 0 && index < int(buttons_.size()) ? buttons_[size_t(index)] : nullptr;
}

void ButtonSheet::buttonsChanged() {
    // While hidden nothing is built; present builds from the titles.
    if (visible_) rebuildButtons();
}

void ButtonSheet::rebuildButtons() {
    // Old views leave the container before the list is cleared, so no stale button stays on
    // screen.
    for (const auto& button : buttons_) button->removeFromSuperview();
    buttons_.clear();
    // The sheet is captured weakly, both as target and in the action, so the buttons it holds in
    // buttons_ do not keep it alive.
    std::weak_ptr<ButtonSheet> weak = self<ButtonSheet>();
    for (int i = 0; i < numberOfButtons(); ++i) {
        auto button = make<Button>(ButtonType::System);
        button->setTitle(buttonTitles_[size_t(i)]);
        styleButton(*button, i);
        button->addTarget(
            weak,
            [weak, i](Control&) {
                if (auto sheet = weak.lock()) sheet->buttonTapped(i);
            },
            ControlEventTouchUpInside);
        buttonContainer().addSubview(button);
        buttons_.push_back(button);
    }
    setNeedsLayout();
}

// ---- Showing and dismissing ----------------------------------------------------

void ButtonSheet::present(const View* over) {
    if (visible_) return;
    auto keep = self<ButtonSheet>();
    tellWillPresent();
    // Falls back to the key window when over is null or not in a window, and to the device's
    // screen size when there is no window at all.
    auto window = over ? over->window() : nullptr;
    if (!window) window = Application::shared().keyWindow();
    setFrame(Rect({}, window ? window->bounds().size : Device::current().screenSize));
    rebuildButtons();
    layoutIfNeeded();
    // Set only after the first build, so buttons changed during tellWillPresent do not trigger an
    // extra rebuild; the build above already includes them.
    visible_ = true;
    Application::shared().addVisibleAlert(keep);
    didShow();
    // The phone tells of the presentation once the sheet has come up, not while showing it.
    std::weak_ptr<ButtonSheet> weak = keep;
    RunLoop::main().post([weak] {
        auto sheet = weak.lock();
        if (sheet && sheet->visible_) sheet->tellDidPresent();
    });
}

void ButtonSheet::buttonTapped(int index) {
    auto keep = self<ButtonSheet>();  // the delegate may drop its last reference
    tellClicked(index);
    dismissWithClickedButtonIndex(index, true);
}

void ButtonSheet::dismissWithClickedButtonIndex(int buttonIndex, bool) {
    // A second dismiss, or one before present, tells the delegate nothing.
    if (!visible_) return;
    auto keep = self<ButtonSheet>();  // the application holds the sheet only while visible
    tellWillDismiss(buttonIndex);
    // Cleared before willHide and the removal, which also stops a still-pending did-present
    // message from firing.
    visible_ = false;
    willHide();
    Application::shared().removeVisibleAlert(this);
    // Sent after the application has let go; keep still holds the sheet for this call.
    tellDidDismiss(buttonIndex);
}

}  // namespace kit
