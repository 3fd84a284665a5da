#pragma once
// A column of choices that slides up from the bottom of the screen over a dimmed
// background, with the cancel button set apart below the others. Like an alert it is
// one of the application's visible alerts while shown, not part of the window's tree.
// Buttons are indexed as the phone orders them: destructive, then the others, then cancel.

#include <memory>
#include <string>
#include <vector>

#include "kit/ui/ButtonSheet.h"

namespace kit {

class ActionSheet;
class Label;

class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    // The rider tapped a button; the sheet is then dismissed with that index.
    virtual void clickedButtonAtIndex(ActionSheet& actionSheet, int buttonIndex) {}
    // The system took the sheet away without a button (kit never does, as the phone
    // keeps sheets up through background and foreground).
    virtual void actionSheetCancel(ActionSheet& actionSheet) {}
    virtual void willPresentActionSheet(ActionSheet& actionSheet) {}
    virtual void didPresentActionSheet(ActionSheet& actionSheet) {}
    virtual void willDismissWithButtonIndex(ActionSheet& actionSheet, int buttonIndex) {}
    virtual void didDismissWithButtonIndex(ActionSheet& actionSheet, int buttonIndex) {}
};

class ActionSheet : public ButtonSheet {
    KIT_OBJECT;

public:
    static constexpr double margin = 8;  // around the buttons and above the cancel button
    static constexpr double buttonHeight = 44;

protected:
    // Empty titles mean no such button. addButtonWithTitle appends after every button so
    // far, after cancel too, as on the phone.
    ActionSheet(std::string title, std::shared_ptr<ActionSheetDelegate> delegate = nullptr,
                std::string cancelButtonTitle = {}, std::string destructiveButtonTitle = {},
                std::vector<std::string> otherButtonTitles = {});
    ActionSheet() : ActionSheet(std::string()) {}

public:
    void didInit() override;

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    std::shared_ptr<ActionSheetDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ActionSheetDelegate> delegate) { delegate_ = std::move(delegate); }

    int destructiveButtonIndex() const { return destructiveButtonIndex_; }  // -1: none
    void setDestructiveButtonIndex(int index);

    // The view only tells which window the sheet covers.
    void showInView(const View* view) { present(view); }

    const std::shared_ptr<View>& sheetView() const { return sheet_; }
    void layoutSubviews() override;
    std::string describeText() const override { return title_; }

protected:
    bool isOtherButton(int index) const override;
    View& buttonContainer() override { return *sheet_; }
    void styleButton(Button& button, int index) override;
    void tellWillPresent() override;
    void tellDidPresent() override;
    void tellClicked(int buttonIndex) override;
    void tellWillDismiss(int buttonIndex) override;
    void tellDidDismiss(int buttonIndex) override;

private:
    std::string title_;
    std::weak_ptr<ActionSheetDelegate> delegate_;
    int destructiveButtonIndex_ = -1;
    std::shared_ptr<View> sheet_;
    std::shared_ptr<Label> titleLabel_;
};

}  // namespace kit
