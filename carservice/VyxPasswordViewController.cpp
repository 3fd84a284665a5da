/*
 * Registration step two: it checks the length of the typed password, then sends the encoded
 * password with the phone and captcha from step one. On success it saves the returned member
 * locally and pushes the drive screen. The "next:" action and the return key both lead to next().
 * The destructor clears the field's delegate so the field keeps no link back to a destroyed
 * screen.
 */
#include "carservice/VyxPasswordViewController.h"

#include "carservice/VyxDriveViewController.h"
#include "carservice/VyxCarApi.h"
#include "carservice/VyxUser.h"
#include "core/PublicChecksums.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Text.h"
#include "kit/ui/NavigationController.h"

VyxPasswordViewController::VyxPasswordViewController() { setNibName("VyxPasswordViewController"); }

VyxPasswordViewController::~VyxPasswordViewController() {
    if (passwordTextField_) passwordTextField_->setDelegate({});
}

void VyxPasswordViewController::viewDidLoad() {
    PMViewController::viewDidLoad();
    setTitle("注册");
    view()->setBackgroundColor(kit::Color::rgb255(247, 247, 247));
    passwordTextField_ = outlet<kit::TextField>("passwordTextField");
    if (passwordTextField_) {
        passwordTextField_->setDelegate(std::static_pointer_cast<kit::TextFieldDelegate>(self<VyxPasswordViewController>()));
        passwordTextField_->becomeFirstResponder();
    }
}

std::function<void(kit::Control&)> VyxPasswordViewController::actionNamed(const std::string& name) {
    // The weak capture keeps the returned action from owning the screen; once the screen is gone,
    // a tap does nothing.
    std::weak_ptr<VyxPasswordViewController> weak = weakSelf<VyxPasswordViewController>();
    if (name == "next:") {
        return [weak](kit::Control&) {
            if (auto screen = weak.lock()) screen->next();
        };
    }
    return nullptr;
}

bool VyxPasswordViewController::textFieldShouldReturn(kit::TextField&) {
    next();
    return true;
}

void VyxPasswordViewController::next() {
    const std::string password = passwordTextField_ ? passwordTextField_->text() : "";
    // Only the length counts, as on the login screen.
    if (kit::text::utf16Length(password) != 6) {
        // Counts UTF-16 units, so "12345" (5 units) or a seven-character entry gets a tip and no
        // request is sent.
        showTip("密码必须为6位数字");
        return;
    }
    // The encoded form, not the typed text, is what is sent and what is later saved on the member.
    const std::string scrambled = Public::encodeWithString(password);
    passwordTextField_->resignFirstResponder();
    showHUD();
    std::weak_ptr<VyxPasswordViewController> weak = weakSelf<VyxPasswordViewController>();
    // The screen is held weakly, so a late reply neither keeps it alive nor touches it. The HUD is
    // hidden only if the screen still exists.
    VyxCarApi::registerVyxUser(phone_, scrambled, captcha_, this, [weak, scrambled](const ApiResult& result) {
                kit::dispatch::main([weak, scrambled, result] {
                    auto screen = weak.lock();
                    if (screen) screen->hideHUD();
                    if (!result.ok()) return;
                    // The member is logged in from here on, whether or not the screen stayed.
                    auto member = VyxUser::initWithDict(result.data());
                    member->setPassword(scrambled);
                    member->saveLocal();
                    // The push waits 0.1 s after the save. If the screen or its navigation stack
                    // is gone by then, nothing is pushed.
                    kit::dispatch::after(0.1, [weak] {
                        auto screen = weak.lock();
                        if (!screen || !screen->navigationController()) return;
                        screen->navigationController()->pushViewController(kit::make<VyxDriveViewController>(), true);
                    });
                });
            });
}
