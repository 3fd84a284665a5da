// Registration as a rider goes through it from the login, against the simulator's car
// service: the captcha and its countdown, the grouped fields, the password that creates
// and logs in the member, the licence step that cannot go back, and the last step that
// closes everything or goes on to reserve a car.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "carservice/CarTesting.h"
#include "carservice/VyxCarLoginViewController.h"
#include "carservice/VyxDriveViewController.h"
#include "carservice/VyxFinishViewController.h"
#include "carservice/VyxHomeViewController.h"
#include "carservice/VyxPasswordViewController.h"
#include "carservice/VyxRegistViewController.h"
#include "carservice/VyxScreenLinks.h"
#include "kit/location/LocationSource.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "sim/Fault.h"
#include "util/ViewControllerHelpers.h"

namespace {

using car_testing::kPassword;

// Tests for rider registration in the car service, run in the simulator. Each test starts on step
// 1 of registration, reached from the car home through the login screen. The fixture's helpers
// find views by outlet with an "@" prefix and type through the driver's console commands. They
// read the captcha the simulated service issued, so a test can answer it the way a rider would.
// throughStep1 and throughStep2 build on each other so that later tests start deeper in the flow,
// and tests assert on the simulator's recorded requests, the toast text and which screen is on
// top.
sim::Fault envelopeFault(int errcode, std::string msg) {
    sim::Fault fault;
    fault.kind = sim::Fault::Kind::Envelope;
    fault.errcode = errcode;
    fault.msg = std::move(msg);
    return fault;
}

using testing_support::clearToast;
using testing_support::toast;
// Eleven digits, so it passes the local phone check; tests expect it to reach the service
// unchanged.
constexpr const char* kNewPhone = "13912345678";

class CarRegistration : public car_testing::CarAppTest {
protected:
    // The order matters: the car home must be on top before goUser opens the login over it, and
    // that login's stack is where the register button lives.
    void SetUp() override {
        CarAppTest::SetUp();
        launchApp();
        EXPECT_EQ(driver->runCommand("car"), "ok");
        driver->wait(1);
        home_ = carTop<VyxHomeViewController>();
        ASSERT_TRUE(home_);
        home_->goUser();
        driver->wait(1);
        ASSERT_TRUE(overCarStack());
        ASSERT_TRUE(driver->tap("注册新用户").ok);
        driver->wait(1);
        step1_ = top<VyxRegistViewController>();
        ASSERT_TRUE(step1_);
        // Clears the toast and the recorded requests from the steps above, so each test counts
        // only its own calls.
        clearToast();
        simulator.clearRequests();
    }

    template <class T>
    std::shared_ptr<T> top() {
        // Yields null both when no stack covers the car screens and when the top screen is of
        // another type.
        auto stack = overCarStack();
        return stack ? std::dynamic_pointer_cast<T>(stack->topViewController()) : nullptr;
    }
    // A command that returns no value reads as "", which never equals "ok".
    std::string run(const std::string& command) { return driver->runCommand(command).value_or(""); }
    // Tapping the outlet first gives that field the focus, so the keys land in it and not in
    // whichever field had it before.
    void keysInto(const std::string& outlet, const std::string& text) {
        const auto tapped = driver->tap("@" + outlet);
        EXPECT_TRUE(tapped.ok) << tapped.message;
        EXPECT_EQ(run("keys " + text), "ok");
    }
    std::string field(const std::string& outlet) {
        auto view = std::dynamic_pointer_cast<kit::TextField>(driver->find("@" + outlet));
        return view ? view->text() : "<none>";
    }
    std::shared_ptr<kit::Button> verifyButton() {
        return std::dynamic_pointer_cast<kit::Button>(driver->find("@verifyButton"));
    }
    std::string verifyTitle() {
        auto button = verifyButton();
        // "" when the button or its label cannot be found.
        return button && button->titleLabel() ? button->titleLabel()->text() : "";
    }
    // Asks for a captcha for the phone and has the answer; unless told not to, waits
    // until the overlay has faded, as a rider would before typing on.
    void sendCaptcha(const std::string& phone = kNewPhone, bool untilOverlayGone = true) {
        keysInto("phoneTextField", phone);
        ASSERT_TRUE(driver->tap("@verifyButton").ok);
        // settle lets the captcha request and its answer complete before the wait starts.
        settle();
        // With no wait, a countdown test reads the title while it still shows 60.
        driver->wait(untilOverlayGone ? 0.5 : 0);
    }
    // Reads the code the simulated service issued for that phone, or "" if it issued none.
    std::string captcha(const std::string& phone = kNewPhone) { return cars().captchaFor(phone).value_or(""); }
    // Step 1 done: the password screen is on top.
    std::shared_ptr<VyxPasswordViewController> throughStep1() {
        sendCaptcha();
        keysInto("verifyTextField", captcha());
        EXPECT_TRUE(driver->tap("下一步").ok);
        settle();
        // The captcha's tip has gone by the time the rider types the password.
        driver->wait(2);
        clearToast();
        return top<VyxPasswordViewController>();
    }
    std::shared_ptr<VyxDriveViewController> throughStep2(const std::string& password = kPassword) {
        auto step2 = throughStep1();
        EXPECT_TRUE(step2);
        // The password is typed with driver->type into the focused field, not through keysInto.
        EXPECT_TRUE(driver->tap("@passwordTextField").ok);
        EXPECT_TRUE(driver->type(password));
        EXPECT_TRUE(driver->tap("@nextButton").ok);
        settle();
        driver->wait(0.5);
        return top<VyxDriveViewController>();
    }

    std::shared_ptr<VyxHomeViewController> home_;
    std::shared_ptr<VyxRegistViewController> step1_;
};

// Each one-second wait takes one off the count, so the title reads (59) after 1 s and (1) after 59
// s. One more second restores the first title and enables the button.
TEST_F(CarRegistration, TheCountdownTicksEverySecondFromSixtyThenOffersANewCaptcha) {
    EXPECT_EQ(step1_->title(), "注册");
    sendCaptcha(kNewPhone, false);
    ASSERT_EQ(carCalls("getCaptcha").size(), 1u);
    EXPECT_EQ(carCalls("getCaptcha")[0].param("phone_num"), kNewPhone) << "sent without the spaces";
    EXPECT_EQ(verifyTitle(), "重新获取验证码(60)");
    EXPECT_FALSE(verifyButton()->isEnabled());
    driver->wait(0.3);
    // The toast is checked after 0.3 s, once it has appeared.
    EXPECT_EQ(toast(), std::string("验证码已经发送到") + kNewPhone);
    for (int left = 59; left >= 1; --left) {
        driver->wait(1);
        ASSERT_EQ(verifyTitle(), "重新获取验证码(" + std::to_string(left) + ")") << "after " << 60 - left << " s";
        ASSERT_FALSE(verifyButton()->isEnabled());
    }
    // The console reads the button as the rider does, by what its title shows.
    EXPECT_THAT(driver->screenText(),
                testing::HasSubstr("Button (185, 160, 120, 40) \"重新获取验证码(1)\" @verifyButton"));
    driver->wait(1);
    EXPECT_EQ(verifyTitle(), "获取验证码");
    EXPECT_TRUE(verifyButton()->isEnabled());
    // No further tick.
    driver->wait(5);
    EXPECT_EQ(verifyTitle(), "获取验证码");
    // last_time back at zero shows the countdown ended and did not just stop showing.
    EXPECT_EQ(step1_->last_time(), 0);
}

TEST_F(CarRegistration, AFailedCaptchaRequestStartsNoCountdownAndABadPhoneSendsNothing) {
    // Seven digits fail the local check, so the screen toasts and sends nothing.
    keysInto("phoneTextField", "1391234");
    ASSERT_TRUE(driver->tap("@verifyButton").ok);
    driver->wait(0.5);
    EXPECT_EQ(toast(), "请输入正确的手机号码");
    EXPECT_TRUE(carCalls("getCaptcha").empty());

    simulator.setFault("getCaptcha", envelopeFault(30001, "短信发送太频繁"));
    // Run before retyping, so the seven digits already in the field do not stay in front of the
    // new number.
    run("delete 20");
    sendCaptcha();
    ASSERT_EQ(carCalls("getCaptcha").size(), 1u);
    driver->wait(0.5);
    EXPECT_EQ(toast(), "短信发送太频繁");
    EXPECT_TRUE(verifyButton()->isEnabled());
    EXPECT_EQ(verifyTitle(), "获取验证码");
    // Two more seconds with the same title shows no countdown started after the refused request.
    driver->wait(2);
    EXPECT_EQ(verifyTitle(), "获取验证码");
}

TEST_F(CarRegistration, LeavingStepOneStopsTheCountdown) {
    sendCaptcha(kNewPhone, false);
    ASSERT_EQ(verifyTitle(), "重新获取验证码(60)");
    // Weak pointers watch the timer and the screen without keeping either alive.
    std::weak_ptr<kit::Timer> timer = step1_->timer();
    ASSERT_TRUE(timer.lock() && timer.lock()->isValid());
    std::weak_ptr<VyxRegistViewController> gone = step1_;
    // The fixture's own reference must go, or the screen could never be freed.
    step1_.reset();
    back(*top<VyxRegistViewController>());
    driver->wait(1);
    EXPECT_TRUE(gone.expired()) << "the countdown does not keep the screen";
    EXPECT_TRUE(timer.expired() || !timer.lock()->isValid());
    // Leaves time for any late tick to run after the screen is gone.
    driver->wait(5);
}

TEST_F(CarRegistration, TheCaptchaShowsInTwoGroupsAndIsSentWithoutTheSpace) {
    sendCaptcha();
    const std::string code = captcha();
    ASSERT_EQ(code.size(), 6u);
    // The first three digits are checked alone, before the space between the groups appears.
    keysInto("verifyTextField", code.substr(0, 3));
    EXPECT_EQ(field("verifyTextField"), code.substr(0, 3));
    EXPECT_EQ(run("keys " + code.substr(3)), "ok");
    EXPECT_EQ(field("verifyTextField"), code.substr(0, 3) + " " + code.substr(3));
    EXPECT_EQ(run("keys 7"), "ok");
    EXPECT_EQ(field("verifyTextField"), code.substr(0, 3) + " " + code.substr(3)) << "a seventh is refused";
    // Deleting the first character of the second group takes the space with it.
    EXPECT_EQ(run("caret 5"), "5");
    EXPECT_EQ(run("delete"), "ok");
    EXPECT_EQ(field("verifyTextField"), code.substr(0, 3));
    EXPECT_EQ(run("keys " + code.substr(3)), "ok");

    EXPECT_TRUE(driver->tap("下一步").ok);
    settle();
    ASSERT_EQ(carCalls("checkCaptcha").size(), 1u);
    EXPECT_EQ(carCalls("checkCaptcha")[0].param("captcha"), code);
    EXPECT_EQ(carCalls("checkCaptcha")[0].param("phone_num"), kNewPhone);
    // Two halves of the 0.1 s delay: step 1 is still on top at 0.05 s and step 2 has replaced it
    // by 0.1 s.
    driver->wait(0.05);
    EXPECT_TRUE(top<VyxRegistViewController>()) << "step 2 comes 0.1 s after the answer";
    driver->wait(0.05);
    auto step2 = top<VyxPasswordViewController>();
    ASSERT_TRUE(step2);
    EXPECT_EQ(step2->phone(), kNewPhone);
    EXPECT_EQ(step2->captcha(), code);
}

TEST_F(CarRegistration, StepOneChecksItsFieldsBeforeAskingAndStaysOnARefusedCaptcha) {
    sendCaptcha();
    // Five digits fail the local check, so no request goes out.
    keysInto("verifyTextField", "12345");
    EXPECT_TRUE(driver->tap("下一步").ok);
    driver->wait(0.5);
    EXPECT_EQ(toast(), "请输入正确的验证码");
    EXPECT_TRUE(carCalls("checkCaptcha").empty());

    // The sixth digit makes the field complete, so the check is sent, and its answer keeps the
    // rider on step 1.
    run("keys 6");
    EXPECT_TRUE(driver->tap("下一步").ok);
    settle();
    driver->wait(1);
    ASSERT_EQ(carCalls("checkCaptcha").size(), 1u);
    EXPECT_TRUE(top<VyxRegistViewController>()) << "a wrong code keeps the rider on step 1";
}

TEST_F(CarRegistration, APasswordOfSixLettersRegistersAndLogsTheMemberIn) {
    auto step2 = throughStep1();
    ASSERT_TRUE(step2);
    EXPECT_TRUE(driver->tap("@passwordTextField").ok);
    // Five letters are refused with the six-digit toast before any request is made.
    EXPECT_TRUE(driver->type("abcde"));
    EXPECT_TRUE(driver->tap("@nextButton").ok);
    driver->wait(0.5);
    EXPECT_EQ(toast(), "密码必须为6位数字");
    EXPECT_TRUE(carCalls("registerVyxUser").empty());

    // With "f" added the field holds six letters, which this screen accepts.
    EXPECT_TRUE(driver->type("f"));
    // By its text, as a rider reads it: the button, not the screen's title of the same text.
    const auto tapped = driver->tap("注册");
    EXPECT_THAT(tapped.message, testing::HasSubstr("Button")) << tapped.message;
    settle();
    auto calls = carCalls("registerVyxUser");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].param("pwd"), sim::CarService::scramble("abcdef")) << "only the scrambled text travels";
    EXPECT_EQ(calls[0].param("user_name"), kNewPhone);
    // The login state is read 0.2 s after the response.
    driver->wait(0.2);
    EXPECT_TRUE(VyxUser::isLogin());
    EXPECT_EQ(VyxUser::sharedUser()->phone(), kNewPhone);
    EXPECT_EQ(VyxUser::sharedUser()->password(), sim::CarService::scramble("abcdef"));
    EXPECT_TRUE(top<VyxDriveViewController>());
}

TEST_F(CarRegistration, AFailedRegistrationLeavesTheRiderLoggedOutOnStepTwo) {
    auto step2 = throughStep1();
    ASSERT_TRUE(step2);
    // The taken-phone code arrives in the response envelope, so the app shows its message.
    simulator.setFault("registerVyxUser", envelopeFault(sim::CarService::kPhoneTaken, "该手机号已注册"));
    EXPECT_TRUE(driver->tap("@passwordTextField").ok);
    EXPECT_TRUE(driver->type(kPassword));
    EXPECT_TRUE(driver->tap("@nextButton").ok);
    settle();
    driver->wait(1);
    EXPECT_EQ(toast(), "该手机号已注册");
    EXPECT_FALSE(VyxUser::isLogin());
    // The same step 2 instance is still on top, so the screen was neither replaced nor popped.
    EXPECT_EQ(top<VyxPasswordViewController>(), step2);
}

TEST_F(CarRegistration, StepsThreeAndFourCannotGoBackAndSkippingKeepsTheMemberLoggedIn) {
    auto step3 = throughStep2();
    ASSERT_TRUE(step3);
    // Written as a loop over screens, though only step 3 is in the list.
    for (const std::shared_ptr<kit::ViewController>& screen : std::vector<std::shared_ptr<kit::ViewController>>{step3}) {
        EXPECT_TRUE(screen->navigationItem()->hidesBackButton());
        EXPECT_FALSE(screen->navigationItem()->leftBarButtonItem());
    }
    const auto skipped = driver->tap("跳过");
    EXPECT_TRUE(skipped.ok) << skipped.message;
    driver->wait(1);
    auto step4 = top<VyxFinishViewController>();
    if (!step4) ADD_FAILURE() << driver->screenText();
    ASSERT_TRUE(step4);
    EXPECT_TRUE(step4->navigationItem()->hidesBackButton());
    EXPECT_FALSE(step4->navigationItem()->leftBarButtonItem());
    EXPECT_TRUE(VyxUser::isLogin());
    // A skipped licence step uploads nothing, so the status stays at 1.
    EXPECT_EQ(VyxUser::sharedUser()->drive_status(), 1) << "as the server sent it: nothing uploaded";

    EXPECT_TRUE(driver->tap("完成").ok);
    driver->wait(1);
    EXPECT_FALSE(overCarStack()) << "the registration and the login beneath it are closed";
    // The home on top is the instance SetUp found, so it was revealed, not rebuilt.
    EXPECT_EQ(carTop<VyxHomeViewController>(), home_);
}

TEST_F(CarRegistration, ReserveOnTheLastStepOpensACarHalfASecondPlusATenthLater) {
    std::vector<std::shared_ptr<VyxCar>> opened;
    // Replaces the car-detail link so the test records which car was opened and gets a blank
    // screen back.
    VyxScreenLinks::carDetail() = [&opened](const std::shared_ptr<VyxCar>& car) {
        opened.push_back(car);
        return std::static_pointer_cast<kit::ViewController>(kit::make<kit::ViewController>());
    };
    // A location fix lets the home load its cars, so there is a car to reserve.
    kit::LocationSource::deliverFix(kit::Location(22.52, 113.90));
    settle();
    ASSERT_FALSE(home_->vyxCars().empty());
    ASSERT_TRUE(throughStep2());
    EXPECT_TRUE(driver->tap("跳过").ok);
    driver->wait(1);
    EXPECT_TRUE(driver->tap("预约").ok);
    // At 0.55 s no car has opened yet; at 0.65 s it has, past the 0.6 s total of 0.5 s plus 0.1 s.
    driver->wait(0.55);
    EXPECT_TRUE(opened.empty()) << "the notice goes out at 0.5 s, the home opens the car 0.1 s after";
    driver->wait(0.1);
    ASSERT_EQ(opened.size(), 1u);
    // The car opened is the last one in the home's list.
    EXPECT_EQ(opened[0], home_->vyxCars().back());
}

}  // namespace
