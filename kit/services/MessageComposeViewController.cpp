/*
 * Implements the text-message composer. loadView builds the page with no subject row, so the row
 * height is 0, and wires send and cancel straight to finish. deliverResult finishes the topmost
 * composer from outside. finish answers the delegate once per composer, and a process-wide atomic
 * switch says whether texts can be sent.
 */
#include "kit/services/MessageComposeViewController.h"

#include <atomic>

#include "kit/services/SystemScreen.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"

namespace kit::services {

namespace {

std::atomic<bool> textAvailable{true};

}  // namespace

bool MessageComposeViewController::canSendText() { return textAvailable.load(); }

void MessageComposeViewController::setCanSendText(bool available) { textAvailable = available; }

void MessageComposeViewController::resetForTests() { textAvailable = true; }

void MessageComposeViewController::setBody(std::string body) {
    body_ = std::move(body);
    updateLabels();
}

void MessageComposeViewController::loadView() {
    ComposerPage page = makeComposerPage("新信息", 0);
    bodyLabel_ = page.body;
    std::weak_ptr<MessageComposeViewController> weak = weakSelf<MessageComposeViewController>();
    // Builds one tap handler per result. Each handler holds only a weak pointer, so a tap after
    // the composer is gone does nothing.
    auto answer = [weak](MessageComposeResult result) {
        return [weak, result](Control&) {
            if (auto self = weak.lock()) self->finish(result);
        };
    };
    page.send->addAction(ControlEventTouchUpInside, answer(MessageComposeResult::Sent));
    page.cancel->addAction(ControlEventTouchUpInside, answer(MessageComposeResult::Cancelled));
    setView(page.view);
    updateLabels();
}

bool MessageComposeViewController::finish(MessageComposeResult result) {
    // Set before the delegate call, so a second tap, or a deliverResult after it, returns false.
    if (finished_) return false;
    finished_ = true;
    if (auto delegate = messageComposeDelegate()) delegate->messageComposeViewControllerDidFinish(*this, result);
    return true;
}

void MessageComposeViewController::updateLabels() {
    // There is no label before loadView. loadView calls this itself, so a body set earlier still
    // appears.
    if (bodyLabel_) bodyLabel_->setText(body_);
}

bool MessageComposeViewController::deliverResult(MessageComposeResult result) {
    // Null, and so false, when the deepest presented screen is not a message composer.
    auto composer = presentedOnTop<MessageComposeViewController>();
    return composer && composer->finish(result);
}

}  // namespace kit::services
