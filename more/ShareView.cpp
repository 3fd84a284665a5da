/*
 * Shows a single action sheet, made once in didInit with this object as its delegate, and shares
 * the body, image and weakly held screen from the latest showWithBody through the service picked.
 * A pick takes effect only after kSharePickerDelay, through a weak pointer, and cancel does
 * nothing. Mail and SMS present a composer on the stored screen and dismiss it from the delegate
 * callbacks. Weibo and WeChat hand a message to their client; a WeChat that is missing or lacks
 * API support raises an alert, and that alert's non-cancel button opens the WeChat install URL.
 */
#include "more/ShareView.h"

#include "core/PublicMessages.h"
#include "core/PublicStatistics.h"
#include "kit/foundation/Dispatch.h"
#include "kit/services/WeChatClient.h"
#include "kit/services/WeiboClient.h"
#include "kit/ui/Application.h"
#include "kit/ui/Window.h"

using kit::services::MailComposeViewController;
using kit::services::MessageComposeViewController;

namespace {

// The sheet has gone before a composer, an alert or another application comes up.
constexpr double kSharePickerDelay = 0.1;
// Full quality for the JPEG that goes to Weibo and WeChat.
constexpr double kJPEGQuality = 1.0;

// No image gives an empty string, so a WeChat share after the text-only showWithBody carries empty
// image data.
std::string jpegOf(const kit::ImagePtr& image) { return image ? image->toJPEG(kJPEGQuality) : std::string(); }

}  // namespace

// A function-local static is built once, on the first call, so every caller gets the same object.
// That object is also the delegate of the sheet and the alerts.
std::shared_ptr<ShareView> ShareView::sharedView() {
    static const std::shared_ptr<ShareView> instance = kit::make<ShareView>();
    return instance;
}

// The other titles are in the order of the Button enum (mail, SMS, Weibo, WeChat), and showPicker
// switches on that index, so reordering one means reordering the other.
void ShareView::didInit() {
    actionSheet_ = kit::make<kit::ActionSheet>("好友分享", std::static_pointer_cast<kit::ActionSheetDelegate>(self<ShareView>()),
                                               "取消", "",
                                               std::vector<std::string>{"邮件", "短信", "新浪微博", "微信朋友圈"});
}

// Each call overwrites the previous call's body, image and screen. The screen is held weakly, so
// ShareView never keeps it alive, and the sheet appears over the key window rather than in that
// screen's view.
void ShareView::showWithBody(const std::string& body, kit::ImagePtr image, kit::ViewController& viewController) {
    Public::event("eleShare");
    body_ = body;
    image_ = std::move(image);
    viewController_ = viewController.weakSelf<kit::ViewController>();
    auto window = kit::Application::shared().keyWindow();
    actionSheet_->showInView(window.get());
}

// The index is passed on unchanged after the delay; showPicker alone decides what it means.
void ShareView::clickedButtonAtIndex(kit::ActionSheet& actionSheet, int buttonIndex) {
    if (buttonIndex == actionSheet.cancelButtonIndex()) return;
    kit::dispatch::after(kSharePickerDelay, [weak = weakSelf<ShareView>(), buttonIndex] {
        if (auto self = weak.lock()) self->showPicker(buttonIndex);
    });
}

void ShareView::showPicker(int buttonIndex) {
    // The screen that asked may have left during the delay: then nothing is shared.
    auto presenter = viewController_.lock();
    if (!presenter) return;
    // An index outside the Button enum falls to default and shares nothing.
    switch (buttonIndex) {
        case Mail:
            shareByMail(*presenter);
            break;
        case Message:
            shareByMessage(*presenter);
            break;
        case Weibo:
            shareToWeibo();
            break;
        case WeChat:
            shareToWeChat();
            break;
        default:
            break;
    }
}

// The image is not attached here or in SMS: only body_ goes into the composer.
void ShareView::shareByMail(kit::ViewController& presenter) {
    if (!MailComposeViewController::canSendMail()) {
        Public::alertOK("", "请设置邮件帐户来发送电子邮件");
        return;
    }
    auto mail = kit::make<MailComposeViewController>();
    mail->setSubject(kMailSubject);
    mail->setMessageBody(body_, false);
    // The delegate is a weak pointer; mailComposeControllerDidFinish closes the composer.
    mail->setMailComposeDelegate(weakSelf<ShareView>());
    presenter.presentViewController(mail, true);
}

// With no SMS ability the user gets an alert and no composer is created.
void ShareView::shareByMessage(kit::ViewController& presenter) {
    if (!MessageComposeViewController::canSendText()) {
        Public::alertOK("", "本设备没有短信功能");
        return;
    }
    auto message = kit::make<MessageComposeViewController>();
    message->setBody(body_);
    message->setMessageComposeDelegate(weakSelf<ShareView>());
    presenter.presentViewController(message, true);
}

// imageData stays nullopt without an image, so Weibo then gets a text-only message.
void ShareView::shareToWeibo() {
    kit::services::WeiboMessage message{body_, std::nullopt};
    if (image_) message.imageData = jpegOf(image_);
    // Weibo's answer reaches the application delegate through its callback URL.
    kit::services::WeiboClient::sendRequest(message);
}

// Both checks must pass. The alert is stored weakly in installAlert_ so the AlertView callback can
// tell it apart from any other alert this object delegates.
void ShareView::shareToWeChat() {
    using kit::services::WeChatClient;
    if (!WeChatClient::isWXAppInstalled() || !WeChatClient::isWXAppSupportApi()) {
        auto alert = kit::make<kit::AlertView>("分享失败", "您的未安装微信或版本太低,需要安装最新版本的微信",
                                               std::static_pointer_cast<kit::AlertViewDelegate>(self<ShareView>()),
                                               "暂不安装", std::vector<std::string>{"前往下载"});
        installAlert_ = alert;
        alert->show();
        return;
    }
    kit::services::WeChatSendMessageRequest request;
    // Marked text-only, WeChat shares the text; the media message travels along unused.
    request.bText = true;
    request.text = body_;
    // kWeChatSceneTimeline selects the timeline as the destination.
    request.scene = kWeChatSceneTimeline;
    auto icon = kit::Image::named("Icon.png");
    // The thumbnail comes from the app icon, or stays empty when that picture is not found.
    request.message.thumbData = icon ? icon->toPNG() : std::string();
    request.message.imageData = jpegOf(image_);
    request.message.title = kWeChatTitle;
    request.message.description = body_;
    WeChatClient::sendReq(request);
}

// An alert that is not the latest install alert is ignored, and so is its cancel button ("暂不安装").
// An expired weak pointer gives null, which matches no alert.
void ShareView::clickedButtonAtIndex(kit::AlertView& alertView, int buttonIndex) {
    if (&alertView != installAlert_.lock().get() || buttonIndex == alertView.cancelButtonIndex()) return;
    kit::Application::shared().openURL(kit::services::WeChatClient::getWXAppInstallUrl());
}

void ShareView::mailComposeControllerDidFinish(MailComposeViewController& controller,
                                               kit::services::MailComposeResult) {
    // The composer's own presenter takes it away, even when a later share named another screen.
    controller.dismissViewController(true);
}

void ShareView::messageComposeViewControllerDidFinish(MessageComposeViewController& controller,
                                                      kit::services::MessageComposeResult) {
    // The composer's own presenter takes it away, even when a later share named another screen.
    controller.dismissViewController(true);
}
