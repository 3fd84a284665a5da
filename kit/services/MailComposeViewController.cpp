/*
 * Implements the mail composer screen. loadView builds the page with makeComposerPage, adds a
 * subject row under the header, and wires the two buttons: send finishes at once, while cancel
 * opens a draft sheet whose delete and save buttons come back through clickedButtonAtIndex. Every
 * path to the delegate, including deliverResult from outside, goes through finish, which answers
 * only once per composer. Whether mail can be sent is one process-wide switch, which resetForTests
 * turns back on.
 */
#include "kit/services/MailComposeViewController.h"

#include <atomic>

#include "kit/services/SystemScreen.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

namespace kit::services {

namespace {

// Atomic, so the switch can be read and set from any thread; it starts on.
std::atomic<bool> mailAvailable{true};

// Passed both to makeComposerPage and as the subject label's height, so the page and the label
// agree.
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
    // The label spans the page between the two margins, under the header: for example, a 320-wide
    // page with 16-point margins gives a 288-wide label.
    subjectLabel_ = make<Label>(Rect(kComposerMargin, kComposerHeaderHeight, width - 2 * kComposerMargin, kSubjectHeight));
    subjectLabel_->setName("subject");
    page.view->addSubview(subjectLabel_);
    bodyLabel_ = page.body;
    // The buttons hold only a weak pointer, so they never keep the composer alive; a tap after it
    // is gone does nothing.
    std::weak_ptr<MailComposeViewController> weak = weakSelf<MailComposeViewController>();
    page.send->addAction(ControlEventTouchUpInside, [weak](Control&) {
        if (auto self = weak.lock()) self->finish(MailComposeResult::Sent);
    });
    page.cancel->addAction(ControlEventTouchUpInside, [weak](Control&) {
        // Cancel does not finish the composer; it first asks about the draft.
        if (auto self = weak.lock()) self->offerDraft();
    });
    setView(page.view);
    updateLabels();
}

void MailComposeViewController::offerDraft() {
    // Once the composer has finished, cancel no longer opens a sheet.
    if (finished_) return;
    draftSheet_ = make<ActionSheet>("", std::static_pointer_cast<ActionSheetDelegate>(self<MailComposeViewController>()),
                                    "取消", "删除草稿", std::vector<std::string>{"存储草稿"});
    draftSheet_->showInView(view().get());
}

void MailComposeViewController::clickedButtonAtIndex(ActionSheet& sheet, int buttonIndex) {
    // The sheet's own cancel button matches neither index, so it closes the sheet and leaves the
    // composer open.
    if (buttonIndex == sheet.destructiveButtonIndex()) finish(MailComposeResult::Cancelled);
    else if (buttonIndex == sheet.firstOtherButtonIndex()) finish(MailComposeResult::Saved);
}

bool MailComposeViewController::finish(MailComposeResult result) {
    // finished_ is set before the delegate is called, so a second choice made during or after that
    // call returns false.
    if (finished_) return false;
    finished_ = true;
    // A choice from elsewhere while the draft sheet is up answers it too.
    if (draftSheet_) draftSheet_->dismissWithClickedButtonIndex(draftSheet_->cancelButtonIndex(), false);
    // With no delegate left, the result is dropped, but the composer still counts as finished.
    if (auto delegate = mailComposeDelegate()) delegate->mailComposeControllerDidFinish(*this, result);
    return true;
}

void MailComposeViewController::updateLabels() {
    // Before loadView there are no labels, and loadView calls this itself, so a subject or body
    // set earlier still shows. Both labels are set together, so checking one is enough.
    if (!subjectLabel_) return;
    subjectLabel_->setText("主题: " + subject_);
    bodyLabel_->setText(body_);
}

bool MailComposeViewController::deliverResult(MailComposeResult result) {
    // Null, and so false, when the deepest presented screen is not a mail composer.
    auto composer = presentedOnTop<MailComposeViewController>();
    return composer && composer->finish(result);
}

}  // namespace kit::services
