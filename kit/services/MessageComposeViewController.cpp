#include "kit/services/MessageComposeViewController.h"

#include <atomic>

#include "kit/services/SystemScreen.h"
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
    setView(page.view);
    updateLabels();
}

void MessageComposeViewController::updateLabels() {
    if (bodyLabel_) bodyLabel_->setText(body_);
}

bool MessageComposeViewController::deliverResult(MessageComposeResult result) {
    auto composer = presentedOnTop<MessageComposeViewController>();
    if (!composer || composer->finished_) return false;
    composer->finished_ = true;
    if (auto delegate = composer->messageComposeDelegate()) delegate->messageComposeViewControllerDidFinish(*composer, result);
    return true;
}

}  // namespace kit::services
