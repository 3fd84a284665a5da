/*
 * Registration step one. The verify button requests a captcha for the typed phone and starts a
 * per-second countdown on itself. next() checks the phone and a six-unit captcha with the server,
 * then pushes the password step carrying both values. Both fields format what is typed through the
 * shared grouped-field helpers. The return key moves from the phone field to the captcha field,
 * and from there to next(). The countdown state is last_time_ and timer_: setLast_time() arms a
 * one-shot timer whose tick calls timeMinus(), and a zero ends the chain and re-enables the
 * button.
 */
#include "carservice/VyxRegistViewController.h"

#include "carservice/VyxFieldFormat.h"
#include "carservice/VyxPasswordViewController.h"
#include "carservice/VyxCarApi.h"
#include "carservice/VyxUser.h"
#include "core/PublicDevice.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Text.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"

namespace {

// Pause between a confirmed captcha and pushing the password step.
constexpr kit::TimeInterval kPushDelay = 0.1;

// countdownTitle(59) gives "重新获取验证码(59)".
std::string countdownTitle(int seconds) { return "重新获取验证码(" + std::to_string(seconds) + ")"; }

}  // namespace

VyxRegistViewController::VyxRegistViewController() { setNibName("VyxRegistViewController"); }

// Invalidates the pending countdown tick and detaches both field delegates, so no timer or field
// calls into a destroyed screen.
VyxRegistViewController::~VyxRegistViewController() {
    if (timer_) timer_->invalidate();
    if (phoneTextField_) phoneTextField_->setDelegate({});
    if (verifyTextField_) verifyTextField_->setDelegate({});
}

void VyxRegistViewController::viewDidLoad() {
    PMViewController::viewDidLoad();
    setTitle("注册");
    view()->setBackgroundColor(kit::Color::rgb255(247, 247, 247));
    phoneTextField_ = outlet<kit::TextField>("phoneTextField");
    verifyTextField_ = outlet<kit::TextField>("verifyTextField");
    verifyButton_ = outlet<kit::Button>("verifyButton");
    auto delegate = std::static_pointer_cast<kit::TextFieldDelegate>(self<VyxRegistViewController>());
    // Both fields share this screen as their delegate. An outlet that failed to load is skipped.
    for (const auto& field : {phoneTextField_, verifyTextField_})
        if (field) field->setDelegate(delegate);
    if (phoneTextField_) phoneTextField_->becomeFirstResponder();
}

std::function<void(kit::Control&)> VyxRegistViewController::actionNamed(const std::string& name) {
    std::weak_ptr<VyxRegistViewController> weak = weakSelf<VyxRegistViewController>();
    // Wraps a member function into an action that holds the screen weakly, so "sendVerify:" and
    // "next:" share one pattern. Any other name gets no action.
    auto run = [weak](void (VyxRegistViewController::*action)()) {
        return [weak, action](kit::Control&) {
            if (auto screen = weak.lock()) ((*screen).*action)();
        };
    };
    if (name == "sendVerify:") return run(&VyxRegistViewController::sendVerify);
    if (name == "next:") return run(&VyxRegistViewController::next);
    return nullptr;
}

void VyxRegistViewController::resignFields() {
    if (phoneTextField_) phoneTextField_->resignFirstResponder();
    if (verifyTextField_) verifyTextField_->resignFirstResponder();
}

void VyxRegistViewController::sendVerify() {
    // The countdown's disabled button takes no taps; a caller of the action alike.
    if (verifyButton_ && !verifyButton_->isEnabled()) return;
    // The phone is passed through vyx::withoutSpaces before it is validated and sent, because the
    // field shows it in grouped form.
    const std::string phone = vyx::withoutSpaces(phoneTextField_ ? phoneTextField_->text() : "");
    if (!Public::validateMobile(phone)) {
        showTip("请输入正确的手机号码");
        if (phoneTextField_) phoneTextField_->becomeFirstResponder();
        return;
    }
    resignFields();
    showHUD();
    std::weak_ptr<VyxRegistViewController> weak = weakSelf<VyxRegistViewController>();
    VyxCarApi::getCaptcha(phone, this, [weak, phone](const ApiResult& result) {
                kit::dispatch::main([weak, phone, result] {
                    auto screen = weak.lock();
                    if (!screen) return;
                    screen->hideHUD();
                    // The countdown starts only after a successful reply, from kCountdownSeconds.
                    // A failed request leaves the button enabled for another try.
                    if (!result.ok()) return;
                    screen->showTipWaitHUD("验证码已经发送到" + phone);
                    screen->setLast_time(kCountdownSeconds);
                });
            });
}

// Stores the count, then updates the button on the main queue. The first nonzero call disables the
// button and sets its title. Later ticks find it already disabled and change only the title
// label's text: 60, 59, and so on down to 1. Then 0 re-enables the button, restores "获取验证码" and
// arms no timer.
void VyxRegistViewController::setLast_time(int n) {
    last_time_ = n;
    std::weak_ptr<VyxRegistViewController> weak = weakSelf<VyxRegistViewController>();
    kit::dispatch::main([weak, n] {
        auto screen = weak.lock();
        if (!screen || !screen->verifyButton_) return;
        auto& button = *screen->verifyButton_;
        if (n != 0) {
            if (button.isEnabled()) {
                button.setEnabled(false);
                button.setTitle(countdownTitle(n));
            } else if (auto label = button.titleLabel()) {
                label->setText(countdownTitle(n));
            }
            // Each second is a fresh one-shot timer armed by the tick before.
            screen->timer_ = kit::Timer::scheduledTimer(1.0, [weak](kit::Timer&) {
                if (auto s = weak.lock()) s->timeMinus();
            });
        } else {
            button.setEnabled(true);
            button.setTitle("获取验证码");
        }
    });
}

// One tick: the stored count minus one goes back through setLast_time(), which also arms the next
// tick.
void VyxRegistViewController::timeMinus() { setLast_time(last_time_ - 1); }

// The fields resign first, so the keyboard drops even when a check fails. The phone is checked
// before the captcha, and the failing field gets focus back.
void VyxRegistViewController::next() {
    resignFields();
    const std::string phone = vyx::withoutSpaces(phoneTextField_ ? phoneTextField_->text() : "");
    const std::string captcha = vyx::withoutSpaces(verifyTextField_ ? verifyTextField_->text() : "");
    if (!Public::validateMobile(phone)) {
        showTip("请输入正确的手机号码");
        if (phoneTextField_) phoneTextField_->becomeFirstResponder();
        return;
    }
    // Counts UTF-16 units of the captcha after vyx::withoutSpaces, so "12345" is refused before
    // any request is sent.
    if (kit::text::utf16Length(captcha) != 6) {
        showTip("请输入正确的验证码");
        if (verifyTextField_) verifyTextField_->becomeFirstResponder();
        return;
    }
    showHUD();
    std::weak_ptr<VyxRegistViewController> weak = weakSelf<VyxRegistViewController>();
    VyxCarApi::checkCaptcha(phone, captcha, this, [weak, phone, captcha](const ApiResult& result) {
                kit::dispatch::main([weak, phone, captcha, result] {
                    auto screen = weak.lock();
                    if (!screen) return;
                    screen->hideHUD();
                    if (!result.ok()) return;
                    // Only a confirmed captcha leads on. The new password screen gets the phone
                    // and captcha from this request, not the fields' current text.
                    kit::dispatch::after(kPushDelay, [weak, phone, captcha] {
                        auto screen = weak.lock();
                        if (!screen || !screen->navigationController()) return;
                        auto password = kit::make<VyxPasswordViewController>();
                        password->setPhone(phone);
                        password->setCaptcha(captcha);
                        screen->navigationController()->pushViewController(password, true);
                    });
                });
            });
}

// The phone and captcha fields each go through the shared grouped-field helper with their own
// format, and its answer decides whether the typed change is applied. Any other field accepts
// every change.
bool VyxRegistViewController::shouldChangeCharactersInRange(kit::TextField& textField, kit::TextRange range,
                                                            const std::string& replacement) {
    if (&textField == phoneTextField_.get())
        return vyx::shouldChangeGroupedField(textField, vyx::phoneFormat(), range, replacement);
    if (&textField == verifyTextField_.get())
        return vyx::shouldChangeGroupedField(textField, vyx::captchaFormat(), range, replacement);
    return true;
}

// Return in the phone field moves focus to the captcha field. Return anywhere else submits through
// next().
bool VyxRegistViewController::textFieldShouldReturn(kit::TextField& textField) {
    if (&textField == phoneTextField_.get()) {
        if (verifyTextField_) verifyTextField_->becomeFirstResponder();
    } else {
        next();
    }
    return true;
}
