#include "kit/services/MailComposeViewController.h"

#include <atomic>

#include "kit/ui/Application.h"
#include "kit/ui/Color.h"
#include "kit/ui/Device.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

namespace kit::services {

namespace {

std::atomic<bool> mailAvailable{true};

constexpr double kMargin = 10;
constexpr double kHeaderHeight = 64;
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
    const Rect bounds = Device::current().screenBounds();
    auto view = make<View>(bounds);
    view->setBackgroundColor(Color::white());
    auto title = make<Label>(Rect(0, 20, bounds.size.width, kHeaderHeight - 20));
    title->setText("新邮件");
    title->setTextAlignment(TextAlignment::Center);
    view->addSubview(title);
    subjectLabel_ = make<Label>(Rect(kMargin, kHeaderHeight, bounds.size.width - 2 * kMargin, kSubjectHeight));
    subjectLabel_->setName("subject");
    view->addSubview(subjectLabel_);
    const double bodyTop = kHeaderHeight + kSubjectHeight + kMargin;
    bodyLabel_ = make<Label>(Rect(kMargin, bodyTop, bounds.size.width - 2 * kMargin, bounds.size.height - bodyTop));
    bodyLabel_->setName("body");
    bodyLabel_->setNumberOfLines(0);
    view->addSubview(bodyLabel_);
    setView(view);
    updateLabels();
}

void MailComposeViewController::updateLabels() {
    if (!subjectLabel_) return;
    subjectLabel_->setText("主题: " + subject_);
    bodyLabel_->setText(body_);
}

bool MailComposeViewController::deliverResult(MailComposeResult result) {
    // A composer is presented over everything else, so it is the deepest presented screen.
    auto window = Application::shared().keyWindow();
    if (!window || !window->rootViewController()) return false;
    std::shared_ptr<ViewController> top = window->rootViewController();
    while (auto presented = top->presentedViewController()) top = presented;
    auto composer = std::dynamic_pointer_cast<MailComposeViewController>(top);
    if (!composer || composer->finished_) return false;
    composer->finished_ = true;
    if (auto delegate = composer->mailComposeDelegate()) delegate->mailComposeControllerDidFinish(*composer, result);
    return true;
}

}  // namespace kit::services
