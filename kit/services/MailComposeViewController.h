#pragma once
// Stand-in for the system mail composer: a full-screen screen, presented modally, that
// shows the subject and the body it was given until the rider sends, saves or cancels
// the mail, or sending fails. Whether the device has a mail account is a switch. The
// rider chooses with the composer's buttons ("发送"; "取消", which asks in a sheet
// whether to delete the draft or keep it, as the phone's does) or through the driver
// (deliverResult); either way the choice reaches the delegate once, and the delegate
// dismisses the composer itself.

#include <memory>
#include <string>

#include "kit/ui/ActionSheet.h"
#include "kit/ui/ViewController.h"

namespace kit {
class Label;
}

namespace kit::services {

class MailComposeViewController;

enum class MailComposeResult { Cancelled, Saved, Sent, Failed };

class MailComposeViewControllerDelegate {
public:
    virtual ~MailComposeViewControllerDelegate() = default;
    virtual void mailComposeControllerDidFinish(MailComposeViewController& controller, MailComposeResult result) = 0;
};

class MailComposeViewController : public ViewController, public ActionSheetDelegate {
    KIT_OBJECT;

protected:
    MailComposeViewController() = default;

public:
    // Whether a mail account is set up (yes unless switched off).
    static bool canSendMail();
    static void setCanSendMail(bool available);

    const std::string& subject() const { return subject_; }
    void setSubject(std::string subject);
    const std::string& messageBody() const { return body_; }
    bool isHTML() const { return isHTML_; }
    void setMessageBody(std::string body, bool isHTML);
    std::shared_ptr<MailComposeViewControllerDelegate> mailComposeDelegate() const { return delegate_.lock(); }
    void setMailComposeDelegate(std::weak_ptr<MailComposeViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    void loadView() override;

    // The composer on screen (the deepest presented screen) finishes with the result.
    // False when no mail composer is on screen or it has already finished.
    static bool deliverResult(MailComposeResult result);
    static void resetForTests();

    // The draft sheet's buttons: "删除草稿" cancels the mail, "存储草稿" saves it.
    void clickedButtonAtIndex(ActionSheet& sheet, int buttonIndex) override;

private:
    void updateLabels();
    // The one way a choice reaches the delegate; false once the composer has finished.
    bool finish(MailComposeResult result);
    void offerDraft();

    std::string subject_;
    std::string body_;
    bool isHTML_ = false;
    std::weak_ptr<MailComposeViewControllerDelegate> delegate_;
    bool finished_ = false;
    std::shared_ptr<Label> subjectLabel_;
    std::shared_ptr<Label> bodyLabel_;
    std::shared_ptr<ActionSheet> draftSheet_;
};

}  // namespace kit::services
