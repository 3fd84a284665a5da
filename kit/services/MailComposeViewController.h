#pragma once
// Stand-in for the system mail composer: a full-screen screen, presented modally, that
// shows the subject and the body it was given until the rider sends, saves or cancels
// the mail, or sending fails. Whether the device has a mail account is a switch; the
// rider's choice comes from the driver (deliverResult) and reaches the composer on
// screen, whose delegate hears it once and dismisses the composer itself.

#include <memory>
#include <string>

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

class MailComposeViewController : public ViewController {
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

private:
    void updateLabels();

    std::string subject_;
    std::string body_;
    bool isHTML_ = false;
    std::weak_ptr<MailComposeViewControllerDelegate> delegate_;
    bool finished_ = false;
    std::shared_ptr<Label> subjectLabel_;
    std::shared_ptr<Label> bodyLabel_;
};

}  // namespace kit::services
