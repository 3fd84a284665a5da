/*
 * Declares the second registration step. The phone and captcha arrive through setters before the
 * screen is pushed, and next() sends them exactly as stored, as empty strings if they were never
 * set. next() runs from both the return key and the "next:" action.
 */
#pragma once
// Registration, step 2: a six-character password creates the account and logs the
// member in.

#include <memory>
#include <string>

#include "app/PMViewController.h"
#include "kit/ui/TextField.h"

class VyxPasswordViewController : public PMViewController, public kit::TextFieldDelegate {
    KIT_OBJECT;

protected:
    VyxPasswordViewController();

public:
    ~VyxPasswordViewController() override;

    void viewDidLoad() override;
    std::function<void(kit::Control&)> actionNamed(const std::string& name) override;
    bool textFieldShouldReturn(kit::TextField& textField) override;

    // From step 1, without spaces.
    const std::string& phone() const { return phone_; }
    void setPhone(std::string phone) { phone_ = std::move(phone); }
    const std::string& captcha() const { return captcha_; }
    void setCaptcha(std::string captcha) { captcha_ = std::move(captcha); }

    void next();

private:
    std::string phone_;
    std::string captcha_;
    std::shared_ptr<kit::TextField> passwordTextField_;
};
