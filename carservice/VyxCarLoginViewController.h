#pragma once
// The car service's login: phone number (shown in groups of 3, 4 and 4 digits) and a
// six-character password, which travels and is kept only scrambled. Presented by the
// car home as the root of a modal stack of its own; registration is pushed from here.

#include <memory>
#include <string>

#include "app/PMViewController.h"
#include "kit/ui/TextField.h"

class VyxCarLoginViewController : public PMViewController, public kit::TextFieldDelegate {
    KIT_OBJECT;

public:
    static constexpr size_t kPasswordLength = 6;
    static constexpr kit::TimeInterval kCloseDelay = 0.5;

protected:
    VyxCarLoginViewController();

public:
    ~VyxCarLoginViewController() override;

    void viewDidLoad() override;
    std::function<void(kit::Control&)> actionNamed(const std::string& name) override;

    // Checks the two fields and logs in.
    void onLogin();
    // Pushes the registration.
    void onRegist();
    // Both fields give up the keyboard.
    void hideKeyWindow();

    bool textFieldShouldReturn(kit::TextField& textField) override;
    // Formats the phone field as the rider types and deletes; other fields take any edit.
    bool shouldChangeCharactersInRange(kit::TextField& textField, kit::TextRange range,
                                       const std::string& replacement) override;

    const std::shared_ptr<kit::TextField>& loginTextField() const { return loginTextField_; }
    const std::shared_ptr<kit::TextField>& passwordTextField() const { return passwordTextField_; }

private:
    std::shared_ptr<kit::TextField> loginTextField_;
    std::shared_ptr<kit::TextField> passwordTextField_;
};
