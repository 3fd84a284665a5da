#pragma once
// Picks one text from a list: a sheet that comes up from the bottom of the screen over
// a dimmed background, like an action sheet, with a bar of 取消 (left), an optional
// title and 完成 (right) above a wheel of the rows, turned to the initial row. 完成
// hands the selected row's index (and text) to the done block or target action; 取消
// hands back nothing. Either takes the sheet away. While shown it is one of the
// application's visible alerts, so the window below takes no touches.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/ButtonSheet.h"

namespace kit {

class Label;
class PickerView;

class ActionSheetStringPicker : public ButtonSheet {
    KIT_OBJECT;

public:
    using DoneBlock =
        std::function<void(ActionSheetStringPicker& picker, int selectedIndex, const std::string& selectedValue)>;
    using CancelBlock = std::function<void(ActionSheetStringPicker& picker)>;

    static constexpr double toolbarHeight = 44;
    static constexpr const char* cancelTitle = "取消";
    static constexpr const char* doneTitle = "完成";

    // Shown over the window of origin (the key window without one). The initial row
    // is clamped to the rows.
    static std::shared_ptr<ActionSheetStringPicker> showPicker(std::string title, std::vector<std::string> rows,
                                                               int initialSelection, DoneBlock done,
                                                               CancelBlock cancel, const View* origin);
    // The same with a target: the actions run only while it lives. The success action
    // gets the selected index; the cancel action may be empty.
    static std::shared_ptr<ActionSheetStringPicker> showPicker(std::string title, std::vector<std::string> rows,
                                                               int initialSelection, std::weak_ptr<Object> target,
                                                               std::function<void(int selectedIndex)> successAction,
                                                               std::function<void()> cancelAction,
                                                               const View* origin);

protected:
    ActionSheetStringPicker(std::string title, std::vector<std::string> rows, int initialSelection, DoneBlock done,
                            CancelBlock cancel);

public:
    void didInit() override;

    const std::string& title() const { return title_; }
    const std::vector<std::string>& rows() const { return rows_; }
    const std::shared_ptr<PickerView>& pickerView() const { return picker_; }
    int selectedIndex() const;
    int doneButtonIndex() const { return doneIndex_; }

    // The rider's two buttons, as if tapped.
    void done();
    void cancel();

    void layoutSubviews() override;
    std::string describeText() const override { return title_; }

protected:
    View& buttonContainer() override { return *toolbar_; }
    void styleButton(Button& button, int index) override;
    void tellWillPresent() override {}
    void tellDidPresent() override {}
    void tellClicked(int buttonIndex) override;
    void tellWillDismiss(int buttonIndex) override {}
    void tellDidDismiss(int buttonIndex) override {}

private:
    std::string title_;
    std::vector<std::string> rows_;
    int initialSelection_;
    DoneBlock doneBlock_;
    CancelBlock cancelBlock_;
    int doneIndex_ = -1;
    std::shared_ptr<View> sheet_;
    std::shared_ptr<View> toolbar_;
    std::shared_ptr<View> toolbarEdge_;  // the hairline between bar and wheel
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<PickerView> picker_;
};

}  // namespace kit
