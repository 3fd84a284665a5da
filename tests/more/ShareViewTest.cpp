// The share sheet as the board's menu opens it: a text and a snapshot shared by mail,
// SMS, Weibo or the WeChat timeline over the screen that asked, with the share
// applications answering through their callback URLs.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ASTableViewController.h"
#include "app/ScreenLinks.h"
#include "kit/foundation/Settings.h"
#include "kit/services/CallLog.h"
#include "kit/services/MailComposeViewController.h"
#include "kit/services/MessageComposeViewController.h"
#include "kit/services/WeChatClient.h"
#include "kit/services/WeiboClient.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "more/ShareView.h"
#include "support/AppTesting.h"

using kit::services::MailComposeViewController;
using kit::services::MessageComposeViewController;
using kit::services::WeChatClient;
using kit::services::WeiboClient;
using testing_support::AppTest;
using testing_support::toast;

namespace {

kit::Application& shareApp() { return kit::Application::shared(); }

}  // namespace

class ShareViewTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        launch();
        // Four requests must arrive before the test body runs; a fatal failure here in SetUp skips
        // the body, so no test starts on a half-finished launch.
        ASSERT_TRUE(awaitRequests(4));
        settle();
    }

    // A screen pushed on the lines tab, as a board is.
    std::shared_ptr<kit::ViewController> pushScreen() {
        auto screen = kit::make<kit::ViewController>();
        // The push is not animated, and the zero wait lets the run loop finish it, so the screen
        // is on the stack when the caller gets it.
        lineTab()->pushViewController(screen, false);
        driver->wait(0);
        return screen;
    }
    std::shared_ptr<kit::NavigationController> lineTab() const {
        // Tab 0's controller is cast to a navigation controller; dynamic_pointer_cast gives null
        // if that tab holds anything else.
        return std::dynamic_pointer_cast<kit::NavigationController>(
            delegate()->tabBarController()->viewControllers().at(0));
    }
    void share(const std::string& text, const std::shared_ptr<kit::Image>& image, kit::ViewController& screen) {
        // The link is tested before the call because ScreenLinks::share() is only filled in during
        // launch; calling it empty would fail in a worse way.
        ASSERT_TRUE(ScreenLinks::share()) << "the launch fills the share link";
        ScreenLinks::share()(text, image, screen);
        // The zero wait lets the run loop put the sheet on screen, so that sheet() and
        // driver->alert can find it.
        driver->wait(0);
    }
    // Chooses on the sheet and lets its delay of a tenth of a second pass.
    void choose(const std::string& button) {
        ASSERT_TRUE(driver->alert(button)) << button;
        // 0.15 s covers the sheet's 0.1 s delay with a margin. The gone-screen test calls
        // driver->alert itself to stay inside that delay.
        driver->wait(0.15);
    }
    std::shared_ptr<kit::ActionSheet> sheet() const {
        const auto& alerts = shareApp().visibleAlerts();
        // Only the topmost visible alert is looked at, and it counts only if it is an ActionSheet.
        // A plain alert on top therefore gives null, and so does an empty list.
        return alerts.empty() ? nullptr : std::dynamic_pointer_cast<kit::ActionSheet>(alerts.back());
    }
    // A small filled image, so every service that converts the snapshot has real pixels to encode.
    static std::shared_ptr<kit::Image> snapshot() { return kit::Image::filled({40, 30}, kit::Color::rgb255(99, 189, 234)); }
    // An rfind starting at position 0 can match only at the start, so this is a starts-with test
    // on the encoded bytes.
    static bool isJPEG(const std::string& bytes) { return bytes.rfind("\xFF\xD8\xFF", 0) == 0; }
};

TEST_F(ShareViewTest, TheSheetOffersFourServicesAndCancellingDoesNothing) {
    auto screen = pushScreen();
    share("候车中", snapshot(), *screen);
    ASSERT_TRUE(sheet());
    EXPECT_EQ(sheet()->title(), "好友分享");
    std::vector<std::string> titles;
    // Titles are read by index, so the expected vector checks the order as well as the names.
    // There are four services, and cancel comes last at index 4.
    for (int i = 0; i < sheet()->numberOfButtons(); ++i) titles.push_back(sheet()->buttonTitleAtIndex(i));
    EXPECT_EQ(titles, (std::vector<std::string>{"邮件", "短信", "新浪微博", "微信朋友圈", "取消"}));
    EXPECT_EQ(sheet()->cancelButtonIndex(), 4);

    choose("取消");
    // A full second passes so that any delayed presentation would have happened before the checks
    // that nothing came.
    driver->wait(1);
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_EQ(alertCount(), 0u);
    EXPECT_TRUE(WeiboClient::sentMessages().empty());
    EXPECT_TRUE(WeChatClient::sentRequests().empty());
    const auto calls = kit::services::CallLog::entries();
    // Exactly one statistics event is logged even though the rider cancelled, so it is counted
    // when the sheet is used, not only when something is sent.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Statistics.event(eleShare)"), 1);
}

TEST_F(ShareViewTest, MailAndMessageComposersComeOverTheScreenWithTheText) {
    auto screen = pushScreen();
    share("12路离本站还有3站", snapshot(), *screen);
    choose("邮件");
    // The composer must be presented by the screen passed to share, not by the tab or navigation
    // controller.
    auto mail = std::dynamic_pointer_cast<MailComposeViewController>(screen->presentedViewController());
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->subject(), "【朗途公交】查公交车还有多远");
    EXPECT_EQ(mail->messageBody(), "12路离本站还有3站");
    EXPECT_FALSE(mail->isHTML());
    // After the result is delivered, the one-second wait lets the composer's dismissal finish
    // before presentedViewController is checked.
    EXPECT_TRUE(MailComposeViewController::deliverResult(kit::services::MailComposeResult::Sent));
    driver->wait(1);
    EXPECT_EQ(screen->presentedViewController(), nullptr);

    share("12路即将到站", snapshot(), *screen);
    choose("短信");
    auto message = std::dynamic_pointer_cast<MessageComposeViewController>(screen->presentedViewController());
    ASSERT_TRUE(message);
    EXPECT_EQ(message->body(), "12路即将到站");
    EXPECT_TRUE(MessageComposeViewController::deliverResult(kit::services::MessageComposeResult::Cancelled));
    driver->wait(1);
    EXPECT_EQ(screen->presentedViewController(), nullptr);

    // Without the device's means, a toast instead.
    MailComposeViewController::setCanSendMail(false);
    MessageComposeViewController::setCanSendText(false);
    // A null image is used here, so these toasts do not depend on a snapshot.
    share("候车中", nullptr, *screen);
    choose("邮件");
    EXPECT_EQ(toast(), "请设置邮件帐户来发送电子邮件");
    // The toast is cleared between the two cases, so the SMS check cannot pass on the mail toast
    // left over from before.
    testing_support::clearToast();
    share("候车中", nullptr, *screen);
    choose("短信");
    EXPECT_EQ(toast(), "本设备没有短信功能");
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

TEST_F(ShareViewTest, WeiboGetsTheTextAndTheSnapshotAsJPEGAndAnswersThroughItsCallback) {
    auto screen = pushScreen();
    // Two shares in a row; sentMessages keeps their order, so index 0 is the one with the picture.
    share("带图", snapshot(), *screen);
    choose("新浪微博");
    share("不带图", nullptr, *screen);
    choose("新浪微博");
    const auto sent = WeiboClient::sentMessages();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].text, "带图");
    ASSERT_TRUE(sent[0].imageData);
    // The snapshot goes in as a kit::Image and must come out encoded, starting with the JPEG
    // marker that isJPEG checks for.
    EXPECT_TRUE(isJPEG(*sent[0].imageData));
    EXPECT_EQ(sent[1].text, "不带图");
    EXPECT_FALSE(sent[1].imageData) << "a text-only message";
    // Weibo came back to the application with its answer.
    driver->wait(0);
    ASSERT_NE(topAlert(), nullptr);
    EXPECT_EQ(topAlert()->title(), "微博分享");
    EXPECT_EQ(topAlert()->message(), "新浪微博分享成功!");
}

TEST_F(ShareViewTest, WeChatGetsATextOnlyTimelineRequestWithItsMediaMessage) {
    auto screen = pushScreen();
    share("候车中", snapshot(), *screen);
    choose("微信朋友圈");
    const auto sent = WeChatClient::sentRequests();
    ASSERT_EQ(sent.size(), 1u);
    // bText is set, yet the media message is still filled. So the request carries both the plain
    // text and a message with the application icon as thumbnail and the snapshot as JPEG.
    EXPECT_TRUE(sent[0].bText);
    EXPECT_EQ(sent[0].text, "候车中");
    // The scene must equal 1 for the timeline choice on the sheet.
    EXPECT_EQ(sent[0].scene, 1);
    EXPECT_EQ(sent[0].message.title, "朗途公交-深圳公交候车神器");
    EXPECT_EQ(sent[0].message.description, "候车中");
    EXPECT_FALSE(sent[0].message.thumbData.empty()) << "the application's icon";
    EXPECT_TRUE(isJPEG(sent[0].message.imageData));
    driver->wait(0);
    ASSERT_NE(topAlert(), nullptr);
    EXPECT_EQ(topAlert()->message(), "微信朋友圈分享成功!");
}

TEST_F(ShareViewTest, WithoutAUsableWeChatTheRiderIsOfferedTheDownload) {
    // The download address is read from settings, so the test follows whatever the configuration
    // names.
    const std::string installURL = kit::Settings::shared().string("wechat.installURL");
    struct Case {
        const char* name;
        bool installed, supported;
        const char* button;
        bool opens;
    };
    const Case cases[] = {
        {"missing, not now", false, true, "暂不安装", false},
        {"missing, download", false, true, "前往下载", true},
        {"too old, download", true, false, "前往下载", true},
    };
    auto screen = pushScreen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both flags are set on every pass, so one case's values never carry over into the next.
        WeChatClient::setWXAppInstalled(c.installed);
        WeChatClient::setWXAppSupportApi(c.supported);
        // The count is taken before each share, so each case checks only the URLs it opened
        // itself.
        const size_t opened = shareApp().openedURLs().size();
        share("候车中", snapshot(), *screen);
        choose("微信朋友圈");
        ASSERT_NE(topAlert(), nullptr);
        EXPECT_EQ(topAlert()->title(), "分享失败");
        EXPECT_EQ(topAlert()->message(), "您的未安装微信或版本太低,需要安装最新版本的微信");
        // Any button must close the alert. Only the download button opens a URL, and both checks
        // after this line depend on that.
        EXPECT_TRUE(driver->alert(c.button));
        EXPECT_EQ(shareApp().openedURLs().size(), opened + (c.opens ? 1 : 0));
        if (c.opens) {
            EXPECT_EQ(shareApp().openedURLs().back(), installURL);
        }
        EXPECT_EQ(alertCount(), 0u);
    }
    // No case reaches the sender: a missing app and a too-old app both stop at the alert.
    EXPECT_TRUE(WeChatClient::sentRequests().empty());
}

TEST_F(ShareViewTest, TheLastShareNamesTheTextImageAndScreen) {
    auto first = pushScreen();
    share("第一块站牌", snapshot(), *first);
    choose("取消");
    auto second = pushScreen();
    share("第二块站牌", nullptr, *second);
    choose("邮件");
    // The shared view keeps only the most recent screen. After the first, cancelled share, the
    // mail composer must come over the second screen.
    EXPECT_EQ(ShareView::sharedView()->viewController(), second);
    auto mail = std::dynamic_pointer_cast<MailComposeViewController>(second->presentedViewController());
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->messageBody(), "第二块站牌");
    EXPECT_TRUE(MailComposeViewController::deliverResult(kit::services::MailComposeResult::Cancelled));
    driver->wait(1);
    // The first board's snapshot is not sent along with the second board's text.
    share("第二块站牌", nullptr, *second);
    choose("新浪微博");
    ASSERT_EQ(WeiboClient::sentMessages().size(), 1u);
    EXPECT_EQ(WeiboClient::sentMessages()[0].text, "第二块站牌");
    EXPECT_FALSE(WeiboClient::sentMessages()[0].imageData);
}

TEST_F(ShareViewTest, AScreenGoneBeforeTheDelayEndsSharesNothing) {
    for (const char* button : {"邮件", "微信朋友圈", "新浪微博"}) {
        SCOPED_TRACE(button);
        auto screen = pushScreen();
        share("候车中", snapshot(), *screen);
        // The button is pressed without choose's wait, so the screen leaves while the 0.1 s delay
        // is still running.
        ASSERT_TRUE(driver->alert(button));
        // The rider leaves at once; nothing else keeps the screen.
        lineTab()->popViewController(false);
        driver->wait(0);
        std::weak_ptr<kit::ViewController> gone = screen;
        screen.reset();
        // The screen must expire while the shared view still names it, which shows the share view
        // does not hold it strongly.
        ASSERT_TRUE(gone.expired());
        // 0.2 s is longer than the delay, so the delayed step has run against a dead screen.
        driver->wait(0.2);
        // Nothing may appear on the controllers that are still alive, in place of the screen that
        // is gone.
        EXPECT_EQ(lineTab()->presentedViewController(), nullptr);
        EXPECT_EQ(delegate()->tabBarController()->presentedViewController(), nullptr);
    }
    EXPECT_TRUE(WeChatClient::sentRequests().empty());
    EXPECT_TRUE(WeiboClient::sentMessages().empty());
}
