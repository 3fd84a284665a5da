#pragma once
// The modal alert: a title, a message, optional text fields and a row or column of
// buttons in a 270-point box centred over a dimmed screen. It is not part of the
// window's tree: once shown it is one of the application's visible alerts, drawn above
// the key window and given every touch until a button dismisses it. Buttons are
// indexed in the order added, the cancel button first when the constructor gets one.

#include <memory>
#include <string>
#include <vector>

#include "kit/ui/ButtonSheet.h"

namespace kit {

class AlertView;
class Label;
class TextField;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    // The rider tapped a button; the alert is then dismissed with that index.
    virtual void clickedButtonAtIndex(AlertView& alertView, int buttonIndex) {}
    // The system took the alert away without a button (kit never does: alerts stay up
    // through background and foreground, as on the phone).
    virtual void alertViewCancel(AlertView& alertView) {}
    virtual void willPresentAlertView(AlertView& alertView) {}
    virtual void didPresentAlertView(AlertView& alertView) {}
    virtual void willDismissWithButtonIndex(AlertView& alertView, int buttonIndex) {}
    virtual void didDismissWithButtonIndex(AlertView& alertView, int buttonIndex) {}
};

enum class AlertViewStyle { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

class AlertView : public ButtonSheet {
    KIT_OBJECT;

public:
    static constexpr double boxWidth = 270;
    static constexpr double buttonHeight = 44;

protected:
    // An empty cancel title means no cancel button.
    AlertView(std::string title, std::string message, std::shared_ptr<AlertViewDelegate> delegate = nullptr,
              std::string cancelButtonTitle = {}, std::vector<std::string> otherButtonTitles = {});
    AlertView() : AlertView({}, {}) {}

public:
    void didInit() override;

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const std::string& message() const { return message_; }
    void setMessage(std::string message);
    std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { delegate_ = std::move(delegate); }

    AlertViewStyle alertViewStyle() const { return style_; }
    void setAlertViewStyle(AlertViewStyle style);
    // The style's fields: login then password; nullptr beyond them.
    std::shared_ptr<TextField> textFieldAtIndex(int index) const;

    // Puts the alert over the key window; the first text field takes the keyboard.
    void show() { present(nullptr); }

    const std::shared_ptr<View>& boxView() const { return box_; }
    void layoutSubviews() override;
    // "title | message" (whichever is present).
    std::string describeText() const override;

protected:
    View& buttonContainer() override { return *box_; }
    void styleButton(Button& button, int index) override;
    void didShow() override;
    void willHide() override;
    void tellWillPresent() override;
    void tellDidPresent() override;
    void tellClicked(int buttonIndex) override;
    void tellWillDismiss(int buttonIndex) override;
    void tellDidDismiss(int buttonIndex) override;

private:
    void rebuildTextFields();

    std::string title_, message_;
    std::weak_ptr<AlertViewDelegate> delegate_;
    AlertViewStyle style_ = AlertViewStyle::Default;
    std::vector<std::shared_ptr<TextField>> textFields_;
    std::shared_ptr<View> box_;
    std::shared_ptr<Label> titleLabel_, messageLabel_;
};

}  // namespace kit
