// The console's answers for the outside composers and share applications: the rider's
// choice in the mail or message composer on screen, and what the phone has installed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/frontend/Driver.h"
#include "kit/services/ImagePickerController.h"
#include "kit/services/MailComposeViewController.h"
#include "kit/services/MessageComposeViewController.h"
#include "kit/services/WeChatClient.h"
#include "kit/services/WeiboClient.h"
#include "kit/ui/Window.h"
#include "support/ServicesState.h"
#include "support/TestWorld.h"
#include "support/UiState.h"

using namespace kit;
using namespace kit::services;

namespace {

struct Finishes : MailComposeViewControllerDelegate, MessageComposeViewControllerDelegate {
    std::vector<std::string> heard;
    void mailComposeControllerDidFinish(MailComposeViewController& controller, MailComposeResult result) override {
        heard.push_back("mail " + std::to_string(int(result)));
        controller.dismissViewController(false);
    }
    void messageComposeViewControllerDidFinish(MessageComposeViewController& controller,
                                               MessageComposeResult result) override {
        heard.push_back("message " + std::to_string(int(result)));
        controller.dismissViewController(false);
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
