/*
 * Logs a member in from a phone field and a password field. onLogin checks the phone and the
 * password length locally, scrambles the password with Public::encodeWithString and calls
 * VyxCarApi::login. A success builds the member record from the reply, keeps the scrambled
 * password in it and dismisses the screen after kCloseDelay. The return key moves from phone to
 * password and then logs in. The phone is grouped as it is typed through vyx::phoneFormat.
 */
#include "carservice/VyxCarLoginViewController.h"

#include "carservice/VyxCarApi.h"
#include "carservice/VyxFieldFormat.h"
#include "carservice/VyxScreenLinks.h"
#include "carservice/VyxUser.h"
#include "core/PublicChecksums.h"
#include "core/PublicDevice.h"
#include "core/PublicMessages.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Text.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/View.h"

VyxCarLoginViewController::VyxCarLoginViewController() { setNibName("VyxCarLoginViewController"); }

VyxCarLoginViewController::~VyxCarLoginViewController() {
    if (loginTextField_) loginTextField_->setDelegate({});
    if (passwordTextField_) passwordTextField_->setDelegate({});
}

void VyxCarLoginViewController::viewDidLoad() {
    PMViewController::viewDidLoad();
    setTitle("登录");
    view()->setBackgroundColor(kit::Color::rgb255(247, 247, 247));
    loginTextField_ = outlet<kit::TextField>("loginTextField");
    passwordTextField_ = outlet<kit::TextField>("passwordTextField");
    // Both fields get the screen as a weak delegate, and the destructor clears them again.
    for (const auto& field : {loginTextField_, passwordTextField_})
        if (field) field->setDelegate(std::weak_ptr<kit::TextFieldDelegate>(self<VyxCarLoginViewController>()));
}

std::function<void(kit::Control&)> VyxCarLoginViewController::actionNamed(const std::string& name) {
    std::weak_ptr<VyxCarLoginViewController> weak = weakSelf<VyxCarLoginViewController>();
    auto run = [weak](void (VyxCarLoginViewController::*action)()) {
        return [weak, action](kit::Control&) {
            if (auto screen = weak.lock()) ((*screen).*action)();
        };
    };
    if (name == "onLogin:") return run(&VyxCarLoginViewController::onLogin);
    if (name == "onRegist:") return run(&VyxCarLoginViewController::onRegist);
    if (name == "hideKeyWindow:") return run(&VyxCarLoginViewController::hideKeyWindow);
    // Names not handled here fall through to the base screen's actions.
    return PMViewController::actionNamed(name);
}

void VyxCarLoginViewController::hideKeyWindow() {
    if (loginTextField_) loginTextField_->resignFirstResponder();
    if (passwordTextField_) passwordTextField_->resignFirstResponder();
}

void VyxCarLoginViewController::onLogin() {
    hideKeyWindow();
    if (!loginTextField_ || !passwordTextField_) return;
    // The spaces the grouping inserts are removed before the phone is checked and sent.
    const std::string phone = vyx::withoutSpaces(loginTextField_->text());
    const std::string password = passwordTextField_->text();
    if (!Public::validateMobile(phone)) {
        showTip("请输入正确的手机号码");
        loginTextField_->becomeFirstResponder();
        return;
    }
    // Characters as the rider sees them count, not bytes.
    if (kit::text::utf16Length(password) != kPasswordLength) {
        showTip("请输入正确的密码");
        passwordTextField_->becomeFirstResponder();
        return;
    }
    const std::string scrambled = Public::encodeWithString(password);
    showHUD();
    std::weak_ptr<VyxCarLoginViewController> weak = weakSelf<VyxCarLoginViewController>();
    // The scrambled text, never the typed password, is both sent and kept in the member record.
    VyxCarApi::login(phone, scrambled, this, [weak, scrambled](const ApiResult& result) {
        auto screen = weak.lock();
        if (screen) screen->hideHUD();
        // A failure only hides the HUD and leaves the screen open.
        if (!result.ok()) return;
        auto member = VyxUser::initWithDict(result.data());
        member->setPassword(scrambled);
        member->saveLocal();
        Public::alertOK("", "登录成功");
        // The close waits kCloseDelay after the alert and is skipped if the screen is gone by
        // then.
        kit::dispatch::after(kCloseDelay, [weak] {
            if (auto screen = weak.lock()) screen->dismissViewController(true);
        });
    });
}

void VyxCarLoginViewController::onRegist() {
    auto& link = VyxScreenLinks::registration();
    // Without an installed registration link the button does nothing.
    if (!link) return;
    if (auto navigation = navigationController()) navigation->pushViewController(link(), true);
}

bool VyxCarLoginViewController::textFieldShouldReturn(kit::TextField& textField) {
    if (&textField == loginTextField_.get()) {
        if (passwordTextField_) passwordTextField_->becomeFirstResponder();
    } else if (&textField == passwordTextField_.get()) {
        onLogin();
    }
    return true;
}

bool VyxCarLoginViewController::shouldChangeCharactersInRange(kit::TextField& textField, kit::TextRange range,
                                                              const std::string& replacement) {
    // Only the phone field is reformatted; password keystrokes pass unchanged.
    if (&textField != loginTextField_.get()) return true;
    return vyx::shouldChangeGroupedField(textField, vyx::phoneFormat(), range, replacement);
}
