#pragma once
// Stand-in for the system text-message composer: a full-screen screen, presented
// modally, that shows the body it was given until the rider sends or cancels the
// message, or sending fails. Whether the device can send text messages is a switch.
// The rider chooses with the composer's buttons ("发送", "取消") or through the driver
// (deliverResult); either way the choice reaches the delegate once, and the delegate
// dismisses the composer itself.

#include <memory>
#include <string>

#include "kit/ui/ViewController.h"

namespace kit {
class Label;
}

namespace kit::services {

class MessageComposeViewController;

enum class MessageComposeResult { Cancelled, Sent, Failed };

class MessageComposeViewControllerDelegate {
public:
    virtual ~MessageComposeViewControllerDelegate() = default;
    virtual void messageComposeViewControllerDidFinish(MessageComposeViewController& controller,
                                                       MessageComposeResult result) = 0;
};

class MessageComposeViewController : public ViewController {
    KIT_OBJECT;

protected:
    MessageComposeViewController() = default;

public:
    // Whether the device sends text messages (yes unless switched off).
    static bool canSendText();
    static void setCanSendText(bool available);

    const std::string& body() const { return body_; }
    void setBody(std::string body);
    std::shared_ptr<MessageComposeViewControllerDelegate> messageComposeDelegate() const { return delegate_.lock(); }
    void setMessageComposeDelegate(std::weak_ptr<MessageComposeViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    void loadView() override;

    // The composer on screen (the deepest presented screen) finishes with the result.
    // False when no message composer is on screen or it has already finished.
    static bool deliverResult(MessageComposeResult result);
    static void resetForTests();

private:
    void updateLabels();
    // The one way a choice reaches the delegate; false once the composer has finished.
    bool finish(MessageComposeResult result);

    std::string body_;
    std::weak_ptr<MessageComposeViewControllerDelegate> delegate_;
    bool finished_ = false;
    std::shared_ptr<Label> bodyLabel_;
};

}  // namespace kit::services
