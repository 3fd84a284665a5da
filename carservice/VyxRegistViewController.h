#pragma once
// Registration, step 1: the phone number and the captcha sent to it by SMS, with a
// resend button that counts down 60 seconds once a captcha is on its way.

#include <memory>

#include "app/PMViewController.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/Button.h"
#include "kit/ui/TextField.h"

class VyxRegistViewController : public PMViewController, public kit::TextFieldDelegate {
    KIT_OBJECT;

public:
    static constexpr int kCountdownSeconds = 60;

protected:
    VyxRegistViewController();

public:
    ~VyxRegistViewController() override;

    void viewDidLoad() override;
    std::function<void(kit::Control&)> actionNamed(const std::string& name) override;

    // Asks for a captcha for the phone number.
    void sendVerify();
    // Checks the captcha, then opens step 2.
    void next();
    // The countdown: n seconds left (0 ends it).
    void setLast_time(int n);
    int last_time() const { return last_time_; }
    void timeMinus();
    const std::shared_ptr<kit::Timer>& timer() const { return timer_; }

    bool shouldChangeCharactersInRange(kit::TextField& textField, kit::TextRange range,
                                       const std::string& replacement) override;
    bool textFieldShouldReturn(kit::TextField& textField) override;

private:
    void resignFields();

    std::shared_ptr<kit::TextField> phoneTextField_;
    std::shared_ptr<kit::TextField> verifyTextField_;
    std::shared_ptr<kit::Button> verifyButton_;
    std::shared_ptr<kit::Timer> timer_;
    int last_time_ = 0;
};
