#include "kit/services/MailComposeViewController.h"

#include <atomic>

#include "kit/services/SystemScreen.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

namespace kit::services {

namespace {

std::atomic<bool> mailAvailable{true};

constexpr double kSubjectHeight = 30;

}  // namespace

bool MailComposeViewController::canSendMail() { return mailAvailable.load(); }

void MailComposeViewController::setCanSendMail(bool available) { mailAvailable = available; }

void MailComposeViewController::resetForTests() { mailAvailable = true; }

void MailComposeViewController::setSubject(std::string subject) {
    subject_ = std::move(subject);
    updateLabels();
}

void MailComposeViewController::setMessageBody(std::string body, bool isHTML) {
    body_ = std::move(body);
    isHTML_ = isHTML;
    updateLabels();
}

void MailComposeViewController::loadView() {
    ComposerPage page = makeComposerPage("新邮件", kSubjectHeight);
    const double width = page.view->bounds().size.width;
    subjectLabel_ = make<Label>(Rect(kComposerMargin, kComposerHeaderHeight, width - 2 * kComposerMargin, kSubjectHeight));
    subjectLabel_->setName("subject");
    page.view->addSubview(subjectLabel_);
    bodyLabel_ = page.body;
    setView(page.view);
    updateLabels();
}

void MailComposeViewController::updateLabels() {
    if (!subjectLabel_) return;
    subjectLabel_->setText("主题: " + subject_);
    bodyLabel_->setText(body_);
}

bool MailComposeViewController::deliverResult(MailComposeResult result) {
    auto composer = presentedOnTop<MailComposeViewController>();
    if (!composer || composer->finished_) return false;
    composer->finished_ = true;
    if (auto delegate = composer->mailComposeDelegate()) delegate->mailComposeControllerDidFinish(*composer, result);
    return true;
}

}  // namespace kit::services
