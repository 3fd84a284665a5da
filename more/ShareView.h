#pragma once
// The one share sheet of the application, "好友分享": a text, and for Weibo and WeChat
// an image, shared by mail, SMS, Sina Weibo or the WeChat timeline. The last call's
// text, image and presenting screen are used; the screen is held weakly, so a screen
// that has gone before a choice takes effect shares nothing.

#include <memory>
#include <string>

#include "kit/services/MailComposeViewController.h"
#include "kit/services/MessageComposeViewController.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Image.h"
#include "kit/ui/ViewController.h"

class ShareView : public kit::Object,
                  public kit::ActionSheetDelegate,
                  public kit::AlertViewDelegate,
                  public kit::services::MailComposeViewControllerDelegate,
                  public kit::services::MessageComposeViewControllerDelegate {
    KIT_OBJECT;

public:
    // The sheet's buttons, in their order.
    enum Button { Mail = 0, Message = 1, Weibo = 2, WeChat = 3 };
    static constexpr const char* kMailSubject = "【朗途公交】查公交车还有多远";
    static constexpr const char* kWeChatTitle = "朗途公交-深圳公交候车神器";
    // Where the WeChat timeline is.
    static constexpr int kWeChatSceneTimeline = 1;

protected:
    ShareView() = default;

public:
    static std::shared_ptr<ShareView> sharedView();
    void didInit() override;

    void showWithBody(const std::string& body, kit::ImagePtr image, kit::ViewController& viewController);
    void showWithBody(const std::string& body, kit::ViewController& viewController) {
        showWithBody(body, nullptr, viewController);
    }

    const std::string& body() const { return body_; }
    const kit::ImagePtr& image() const { return image_; }
    std::shared_ptr<kit::ViewController> viewController() const { return viewController_.lock(); }
    const std::shared_ptr<kit::ActionSheet>& actionSheet() const { return actionSheet_; }

    void clickedButtonAtIndex(kit::ActionSheet& actionSheet, int buttonIndex) override;
    // Shares through the chosen service, once the sheet has gone.
    void showPicker(int buttonIndex);
    void clickedButtonAtIndex(kit::AlertView& alertView, int buttonIndex) override;

    void mailComposeControllerDidFinish(kit::services::MailComposeViewController& controller,
                                        kit::services::MailComposeResult result) override;
    void messageComposeViewControllerDidFinish(kit::services::MessageComposeViewController& controller,
                                               kit::services::MessageComposeResult result) override;

private:
    void shareByMail(kit::ViewController& presenter);
    void shareByMessage(kit::ViewController& presenter);
    void shareToWeibo();
    void shareToWeChat();

    std::string body_;
    kit::ImagePtr image_;
    std::weak_ptr<kit::ViewController> viewController_;
    std::shared_ptr<kit::ActionSheet> actionSheet_;
    std::weak_ptr<kit::AlertView> installAlert_;
};
