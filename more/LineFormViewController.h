#pragma once
// What the rating form and the correction form of a line direction share: a text view
// and an optional text field in a scroll view that grows by the keyboard's height, a
// return key in the text that moves on to the field, the overlay while the form is
// sent, and the end of a submission (a toast, then back).

#include <functional>
#include <memory>
#include <string>

#include "core/SubBus.h"
#include "core/TarvexEngine.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "kit/ui/ViewController.h"
#include "util/ASPlaceholderTextView.h"

class LineFormViewController : public kit::ViewController, public kit::TextFieldDelegate, public kit::TextViewDelegate {
    KIT_OBJECT;

protected:
    // fieldOffset: where the form scrolls to when the field starts editing, unless it
    // is further down already.
    LineFormViewController(std::string nibName, double fieldOffset);

public:
    ~LineFormViewController() override;

    const std::shared_ptr<SubBus>& sub() const { return sub_; }
    void setSub(std::shared_ptr<SubBus> sub) { sub_ = std::move(sub); }

    void viewDidLoad() override;
    std::function<void(kit::Control&)> actionNamed(const std::string& name) override;

    const std::shared_ptr<ASPlaceholderTextView>& textView() const { return textView_; }
    const std::shared_ptr<kit::TextField>& textField() const { return textField_; }
    const std::shared_ptr<kit::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<kit::ProgressHUD>& progressHUD() const { return hud_; }

    void keyboardWasShown(const kit::Notification& notification);
    void keyboardWasHidden(const kit::Notification& notification);
    void textFieldDidBeginEditing(kit::TextField& textField) override;
    bool textFieldShouldReturn(kit::TextField& textField) override;
    bool shouldChangeTextInRange(kit::TextView& textView, kit::TextRange range, const std::string& replacement) override;

    virtual void onSubmit() = 0;
    virtual void onCancel();
    void onHideKeywindow();

    // Blanks and tabs cut off at both ends; line breaks stay.
    static std::string trimBlanks(const std::string& text);

protected:
    // Sends the bus API operation with the overlay up; once it succeeded, runs
    // `succeeded`, shows "提交成功" and leaves. A failure leaves the form as it is (the
    // client has shown its toast).
    void submit(kit::Value parameters, std::function<void()> succeeded);

    std::shared_ptr<SubBus> sub_;
    std::shared_ptr<ASPlaceholderTextView> textView_;
    std::shared_ptr<kit::TextField> textField_;
    std::shared_ptr<kit::ScrollView> scrollView_;
    std::shared_ptr<kit::ProgressHUD> hud_;

private:
    double fieldOffset_;
};
