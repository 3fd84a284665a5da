// The car service's login as a rider uses it: the phone number formatted in groups as it
// is typed and deleted (also in the middle), a paste kept as pasted, the checks made
// before any request, and what a login that succeeds or fails shows and keeps.

#include <gtest/gtest.h>

#include <string>

#include "carservice/CarTesting.h"
#include "carservice/VyxCarLoginViewController.h"
#include "carservice/VyxHomeViewController.h"
#include "core/PublicChecksums.h"
#include "kit/ui/TextField.h"
#include "sim/Fault.h"

namespace {

using car_testing::kPassword;
using car_testing::kPhone;
using testing_support::clearToast;
using testing_support::toast;

class CarLogin : public car_testing::CarAppTest {
protected:
    void SetUp() override {
        // Every case starts at the login screen, reached as a rider reaches it: the car home, then
        // the user button with nobody logged in.
        CarAppTest::SetUp();
        launchApp();
        EXPECT_EQ(driver->runCommand("car"), "ok");
        driver->wait(1);
        home_ = carTop<VyxHomeViewController>();
        ASSERT_TRUE(home_);
        home_->goUser();
        driver->wait(1);
        auto stack = overCarStack();
        ASSERT_TRUE(stack);
        login_ = std::dynamic_pointer_cast<VyxCarLoginViewController>(stack->topViewController());
        ASSERT_TRUE(login_);
        // The toast and the request log are cleared so that each test sees only what it causes.
        clearToast();
        simulator.clearRequests();
    }

    std::string phoneText() const { return login_->loginTextField()->text(); }
    // Returns an empty string when the command gives back no value.
    std::string run(const std::string& command) { return driver->runCommand(command).value_or(""); }
    // Types into the phone field key by key.
    void keys(const std::string& digits) {
        // The tap focuses the field so that the keys command types into it one key at a time,
        // through the grouping, unlike driver->type, which the paste test uses.
        EXPECT_TRUE(driver->tap("@loginTextField").ok);
        EXPECT_EQ(run("keys " + digits), "ok");
    }
    void password(const std::string& text) {
        EXPECT_TRUE(driver->tap("@passwordTextField").ok);
        EXPECT_TRUE(driver->type(text));
    }

    std::shared_ptr<VyxHomeViewController> home_;
    std::shared_ptr<VyxCarLoginViewController> login_;
};

// A space goes in after the third and the seventh digit. The last four keys complete 138 0013 8000
// and the trailing 9 is refused; the caret stands at 13, eleven digits plus two spaces.
TEST_F(CarLogin, ElevenDigitsTypedShowInGroupsOfThreeFourAndFourAndATwelfthIsRefused) {
    EXPECT_EQ(login_->title(), "登录");
    keys("138");
    EXPECT_EQ(phoneText(), "138");
    keys("0");
    EXPECT_EQ(phoneText(), "138 0");
    keys("0138");
    EXPECT_EQ(phoneText(), "138 0013 8");
    keys("0009");
    EXPECT_EQ(phoneText(), "138 0013 8000");
    EXPECT_EQ(run("caret"), "13");
}

TEST_F(CarLogin, DeletingAtTheStartOfAGroupTakesTheSpaceAndTheRestOfTheNumber) {
    struct Case {
        const char* name;
        const char* typed;
        const char* caret;  // "" for the end
        const char* left;
    };
    // The caret counts characters including spaces. In 138 0013 8000, caret 10 sits after the 8
    // that starts the third group, and caret 5 after the 0 that starts the second.
    const Case cases[] = {
        {"the only digit of the second group", "1384", "", "138"},
        {"a digit at the end of a group", "1380013", "", "138 001"},
        {"the first digit of the third group, at the end", "13800138", "", "138 0013"},
        {"the first digit of the third group of a full number", "13800138000", "10", "138 0013"},
        {"the first digit of the second group of a full number", "13800138000", "5", "138"},
        {"a digit inside a group", "13800138000", "7", "138 003 8000"},
    };
    // Each case empties the field first, so the typing starts from nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        login_->loginTextField()->setText("");
        keys(c.typed);
        // An empty caret string leaves the caret at the end, where the typing left it.
        if (*c.caret) {
            EXPECT_EQ(run(std::string("caret ") + c.caret), c.caret);
        }
        EXPECT_EQ(run("delete"), "ok");
        // Deleting the first digit of a group drops the space and everything after it. A digit
        // deleted inside a group only shortens that group, so caret 7 turns 138 0013 8000 into 138
        // 003 8000.
        EXPECT_EQ(phoneText(), c.left);
    }
    // Deleting on to the empty field.
    login_->loginTextField()->setText("");
    keys("13800");
    // Nine deletes against the six characters of 138 00: deleting past the start leaves the field
    // empty, and the command still answers ok.
    EXPECT_EQ(run("delete 9"), "ok");
    EXPECT_EQ(phoneText(), "");
}

TEST_F(CarLogin, APastedNumberStaysAsPastedAndLogsIn) {
    seedMember();
    EXPECT_TRUE(driver->tap("@loginTextField").ok);
    // driver->type enters the whole number in one go, and it stays unspaced, as it was pasted.
    EXPECT_TRUE(driver->type(kPhone));
    EXPECT_EQ(phoneText(), kPhone);
    EXPECT_TRUE(driver->type("1")) << "the keyboard is still there";
    EXPECT_EQ(phoneText(), kPhone) << "a twelfth digit is refused";
    password(kPassword);
    EXPECT_TRUE(driver->tap("@loginButton").ok);
    settle();
    ASSERT_EQ(carCalls("login").size(), 1u);
    // The number is sent exactly as shown, with no spaces to remove.
    EXPECT_EQ(carCalls("login")[0].param("user_name"), kPhone);
}

TEST_F(CarLogin, WrongLengthsAreToldWithoutARequest) {
    struct Case {
        const char* name;
        const char* phone;
        const char* password;
        const char* tip;
        const char* focused;
    };
    const Case cases[] = {
        {"ten digits", "1380013800", "123456", "请输入正确的手机号码", "loginTextField"},
        {"no number", "", "123456", "请输入正确的手机号码", "loginTextField"},
        {"five characters", "13800138000", "12345", "请输入正确的密码", "passwordTextField"},
        {"seven characters", "13800138000", "1234567", "请输入正确的密码", "passwordTextField"},
        {"no password", "13800138000", "", "请输入正确的密码", "passwordTextField"},
    };
    // Fields are filled directly. A phone of other than 11 digits, or a password of other than six
    // characters, gives its toast and focuses the field at fault.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearToast();
        login_->loginTextField()->setText(c.phone);
        login_->passwordTextField()->setText(c.password);
        EXPECT_TRUE(driver->tap("@loginButton").ok);
        settle();
        EXPECT_EQ(toast(), c.tip);
        // carCalls with no name covers every call, so not even another request went out.
        EXPECT_TRUE(carCalls().empty());
        auto focused = std::string(c.focused) == "loginTextField" ? login_->loginTextField() : login_->passwordTextField();
        EXPECT_TRUE(focused->isFirstResponder());
    }
}

TEST_F(CarLogin, ASuccessfulLoginKeepsTheMemberSaysSoAndClosesHalfASecondLater) {
    // A member is seeded with the password ab12cd, typed below into the password field.
    const int64_t id = seedMember(kPhone, "ab12cd");
    keys("13800138000");
    password("ab12cd");
    // The return key of the password field logs in.
    EXPECT_EQ(run("type \\n"), "ok");
    settle();
    ASSERT_EQ(carCalls("login").size(), 1u);
    EXPECT_EQ(carCalls("login")[0].param("pwd"), Public::encodeWithString("ab12cd"));
    EXPECT_EQ(toast(), "登录成功");
    EXPECT_TRUE(VyxUser::isLogin());
    EXPECT_EQ(VyxUser::sharedUser()->key(), id);
    EXPECT_EQ(VyxUser::sharedUser()->password(), Public::encodeWithString("ab12cd"));
    // The encoded password, as it would appear as a JSON string, must not be in the settings file.
    EXPECT_EQ(car_testing::settingsFileText().find(kit::Value(Public::encodeWithString("ab12cd")).toJSON()),
              std::string::npos);

    // The login is still up at 0.45 seconds and gone by 1.45, leaving the car home on top.
    driver->wait(0.45);
    EXPECT_TRUE(overCarStack()) << "still up";
    driver->wait(1);
    EXPECT_FALSE(overCarStack());
    EXPECT_TRUE(carTop<VyxHomeViewController>()) << "back on the car home";
}

TEST_F(CarLogin, ARefusedLoginShowsTheServersTextAndKeepsTheFields) {
    seedMember();
    keys("13800138000");
    password("654321");
    // A wrong password against a seeded member.
    EXPECT_TRUE(driver->tap("@loginButton").ok);
    settle();
    EXPECT_EQ(toast(), "用户名或密码错误");
    EXPECT_FALSE(VyxUser::isLogin());
    // The server's message shows as the toast, both fields keep what was typed (the phone still
    // grouped), and the login stays up.
    EXPECT_EQ(phoneText(), "138 0013 8000");
    EXPECT_EQ(login_->passwordTextField()->text(), "654321");
    driver->wait(1);
    EXPECT_TRUE(overCarStack()) << "the login stays";
}

TEST_F(CarLogin, ASuccessWithoutAMemberIsAFailureAndKeepsNothing) {
    seedMember();
    struct Case {
        const char* name;
        const char* body;
    };
    // Each body claims success but has no usable member id: data of another type, none, zero,
    // negative, or 4294967297, which is 2^32 + 1 and would read as 1 if cut to 32 bits.
    const Case cases[] = {
        {"data of another kind", R"({"success": true, "data": "hello"})"},
        {"no data", R"({"success": true})"},
        {"no id", R"({"success": true, "data": {"user_name": "13800138000"}})"},
        {"id 0", R"({"success": true, "data": {"user_id": 0, "user_name": "13800138000"}})"},
        {"a negative id", R"({"success": true, "data": {"user_id": -7}})"},
        {"an id beyond 32 bits whose low bits are 1", R"({"success": true, "data": {"user_id": 4294967297}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Fault fault;
        fault.kind = sim::Fault::Kind::Body;
        fault.body = c.body;
        simulator.setFault("login", fault);
        clearToast();
        login_->loginTextField()->setText(kPhone);
        login_->passwordTextField()->setText("ab12cd");
        EXPECT_TRUE(driver->tap("@loginButton").ok);
        settle();
        // Each case is the failure 查询失败, with nothing kept in memory, in the user defaults, in the
        // secret store or in the settings file.
        EXPECT_EQ(toast(), "查询失败");
        EXPECT_FALSE(VyxUser::isLogin());
        EXPECT_EQ(VyxUser::sharedUser()->key(), 0);
        EXPECT_FALSE(kit::UserDefaults::standard().objectForKey(VyxUser::kUserLocalKey));
        EXPECT_FALSE(car_testing::keptSecret());
        EXPECT_EQ(car_testing::settingsFileText().find(VyxUser::kUserLocalKey), std::string::npos);
        driver->wait(1);
        EXPECT_TRUE(overCarStack()) << "the login stays";
    }
}

TEST_F(CarLogin, TheReturnKeyOfThePhoneFieldMovesToThePassword) {
    keys("1380");
    EXPECT_EQ(run("type \\n"), "ok");
    // The return key in the phone field only moves the focus to the password and sends nothing.
    EXPECT_TRUE(login_->passwordTextField()->isFirstResponder());
    EXPECT_TRUE(carCalls().empty());
}

}  // namespace
