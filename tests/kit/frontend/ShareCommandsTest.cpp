// The console's answers for the outside composers and share applications: the rider's
// choice in the mail or message composer on screen (by the console or by the composer's
// own buttons), and what the phone has installed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/frontend/Driver.h"
#include "kit/services/ImagePickerController.h"
#include "kit/services/MailComposeViewController.h"
#include "kit/services/MessageComposeViewController.h"
#include "kit/services/WeChatClient.h"
#include "kit/services/WeiboClient.h"
#include "kit/ui/Application.h"
#include "kit/ui/Window.h"
#include "support/ServicesState.h"
#include "support/TestWorld.h"
#include "support/UiState.h"

using namespace kit;
using namespace kit::services;

namespace {

struct Finishes : MailComposeViewControllerDelegate, MessageComposeViewControllerDelegate {
    std::vector<std::string> heard;
    bool dismisses = true;
    void mailComposeControllerDidFinish(MailComposeViewController& controller, MailComposeResult result) override {
        heard.push_back("mail " + std::to_string(int(result)));
        if (dismisses) controller.dismissViewController(false);
    }
    void messageComposeViewControllerDidFinish(MessageComposeViewController& controller,
                                               MessageComposeResult result) override {
        heard.push_back("message " + std::to_string(int(result)));
        if (dismisses) controller.dismissViewController(false);
    }
};

class ShareCommandsTest : public testing_support::WorldTest<testing_support::UiState, testing_support::ServicesState> {
protected:
    void SetUp() override {
        window = make<Window>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }

    Driver driver{[] { return make<ApplicationDelegate>(); }};
    std::shared_ptr<ViewController> root = make<ViewController>();
    std::shared_ptr<Window> window;
    std::shared_ptr<Finishes> finishes = std::make_shared<Finishes>();
};

}  // namespace

TEST_F(ShareCommandsTest, TheComposerOnScreenShowsItsTextsAndHearsTheRidersChoiceOnce) {
    EXPECT_EQ(driver.runCommand("compose send"), "error: no composer on screen");

    auto mail = make<MailComposeViewController>();
    mail->setSubject("【朗途公交】查公交车还有多远");
    mail->setMessageBody("第一行\n第二行", false);
    mail->setMailComposeDelegate(finishes);
    root->presentViewController(mail, false);
    const std::string screen = driver.screenText();
    EXPECT_NE(screen.find("主题: 【朗途公交】查公交车还有多远"), std::string::npos) << screen;
    EXPECT_NE(screen.find("第一行\\n第二行"), std::string::npos) << screen;

    EXPECT_EQ(driver.runCommand("compose keep"), "error: compose send, cancel, save or fail");
    EXPECT_EQ(driver.runCommand("compose save"), "ok");
    EXPECT_EQ(finishes->heard, std::vector<std::string>{"mail 1"});
    EXPECT_EQ(root->presentedViewController(), nullptr);

    // Only a mail is kept as a draft; a message is sent, cancelled or fails.
    auto message = make<MessageComposeViewController>();
    message->setBody("短信正文");
    message->setMessageComposeDelegate(finishes);
    root->presentViewController(message, false);
    EXPECT_NE(driver.screenText().find("短信正文"), std::string::npos);
    EXPECT_EQ(driver.runCommand("compose save"), "error: no mail composer on screen");
    EXPECT_EQ(driver.runCommand("compose fail"), "ok");
    EXPECT_EQ(finishes->heard.back(), "message 2");

    // A composer that has answered and not yet gone hears nothing more.
    auto lingering = make<MessageComposeViewController>();
    root->presentViewController(lingering, false);
    EXPECT_EQ(driver.runCommand("compose cancel"), "ok");
    EXPECT_EQ(driver.runCommand("compose send"), "error: no composer on screen");
}

// What the rider clicks in the window reaches the delegate as the console's answers do:
// 发送 sends; a message's 取消 cancels; a mail's 取消 asks first, as the phone's sheet
// does, whether to delete the draft (cancelled) or keep it (saved).
TEST_F(ShareCommandsTest, TheComposersButtonsAnswerOnceAsTheConsoleDoes) {
    struct Case {
        const char* name;
        bool mail;
        std::vector<std::string> taps;
        const char* heard;
    };
    const Case cases[] = {
        {"message sent", false, {"发送"}, "message 1"},
        {"message cancelled", false, {"取消"}, "message 0"},
        {"mail sent", true, {"发送"}, "mail 2"},
        {"mail's draft deleted", true, {"取消", "删除草稿"}, "mail 0"},
        {"mail's draft saved", true, {"取消", "存储草稿"}, "mail 1"},
    };
    // The composer stays on screen after its answer, so a second answer could reach it.
    finishes->dismisses = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        finishes->heard.clear();
        std::shared_ptr<ViewController> composer;
        if (c.mail) {
            auto mail = make<MailComposeViewController>();
            mail->setMailComposeDelegate(finishes);
            composer = mail;
        } else {
            auto message = make<MessageComposeViewController>();
            message->setMessageComposeDelegate(finishes);
            composer = message;
        }
        root->presentViewController(composer, false);
        for (const auto& title : c.taps) EXPECT_TRUE(driver.tap(title).ok) << title;
        EXPECT_EQ(finishes->heard, std::vector<std::string>{c.heard});
        EXPECT_TRUE(Application::shared().visibleAlerts().empty());
        EXPECT_EQ(driver.runCommand("compose send"), "error: no composer on screen");
        EXPECT_TRUE(driver.tap("发送").ok);
        EXPECT_EQ(finishes->heard.size(), 1u);
        composer->dismissViewController(false);
    }
}

TEST_F(ShareCommandsTest, TheDraftSheetGoesBackToTheMailOrTakesTheConsolesAnswer) {
    auto mail = make<MailComposeViewController>();
    mail->setMailComposeDelegate(finishes);
    root->presentViewController(mail, false);

    EXPECT_TRUE(driver.tap("取消").ok);
    ASSERT_EQ(Application::shared().visibleAlerts().size(), 1u);
    // The sheet's own 取消 (the last match, over the composer's) only closes the sheet.
    EXPECT_TRUE(driver.tap("取消").ok);
    EXPECT_TRUE(Application::shared().visibleAlerts().empty());
    EXPECT_TRUE(finishes->heard.empty());
    EXPECT_EQ(root->presentedViewController(), mail);

    // An answer from the console while the sheet is up answers the sheet too.
    EXPECT_TRUE(driver.tap("取消").ok);
    EXPECT_EQ(driver.runCommand("compose send"), "ok");
    EXPECT_EQ(finishes->heard, std::vector<std::string>{"mail 2"});
    EXPECT_TRUE(Application::shared().visibleAlerts().empty());
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(ShareCommandsTest, DeviceAndShareApplicationSwitches) {
    struct Case {
        const char* command;
        bool mail, sms, camera, wechatInstalled, wechatApi, weibo;
    };
    const Case cases[] = {
        {"device mail off", false, true, true, true, true, true},
        {"device sms off", false, false, true, true, true, true},
        {"device camera off", false, false, false, true, true, true},
        {"device mail on", true, false, false, true, true, true},
        {"wechat old", true, false, false, true, false, true},
        {"wechat missing", true, false, false, false, false, true},
        {"wechat installed", true, false, false, true, true, true},
        {"weibo missing", true, false, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(driver.runCommand(c.command), "ok");
        EXPECT_EQ(MailComposeViewController::canSendMail(), c.mail);
        EXPECT_EQ(MessageComposeViewController::canSendText(), c.sms);
        EXPECT_EQ(ImagePickerController::isSourceTypeAvailable(ImagePickerController::SourceType::Camera), c.camera);
        EXPECT_EQ(WeChatClient::isWXAppInstalled(), c.wechatInstalled);
        EXPECT_EQ(WeChatClient::isWXAppSupportApi(), c.wechatApi);
        EXPECT_EQ(WeiboClient::isAppInstalled(), c.weibo);
    }
    for (const char* bad : {"device mail", "device fax on", "wechat old-ish", "weibo old"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(driver.runCommand(bad).value_or("").substr(0, 7), "error: ");
    }
}
