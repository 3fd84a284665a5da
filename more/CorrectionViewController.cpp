/*
 * Fills in and sends the correction form on top of LineFormViewController's text view, contact
 * field and submit helper. viewDidLoad logs an event, sets the title and prefills the sentence
 * when a line is known. onSubmit trims both inputs, refuses an empty text with an alert and sends
 * a commit_feedback request. onCancel clears both inputs.
 */
#include "more/CorrectionViewController.h"

#include "core/PublicMessages.h"
#include "core/PublicStatistics.h"
#include "kit/foundation/Text.h"
#include "kit/services/DeviceIdentifier.h"
#include "kit/ui/NavigationBar.h"

void CorrectionViewController::viewDidLoad() {
    LineFormViewController::viewDidLoad();
    Public::event("correction");
    navigationItem()->setTitle("线路纠错");
    textView_->setPlaceholder("请输入您的纠错信息");
    // Without a line the text stays empty and the placeholder shows.
    if (sub_)
        textView_->setText(kit::text::format("线路%s路(%s--%s)有错,应该是 ", sub_->name().c_str(),
                                             sub_->begin_station().c_str(), sub_->end_station().c_str()));
}

void CorrectionViewController::onSubmit() {
    onHideKeywindow();
    // Trimmed first, so a text of blanks alone counts as empty.
    const std::string comment = trimBlanks(textView_->text());
    const std::string contact = trimBlanks(textField_->text());
    if (comment.empty()) {
        Public::alertOK("", "纠错信息不能为空");
        return;
    }
    // The sender is the device's identifier, not a typed name. The null callback means nothing
    // follows success.
    submit(kit::Value::dictionary({{"method", "commit_feedback"},
                                   {"sublineid", kit::text::format("%d", sub_ ? int32_t(sub_->key()) : 0)},
                                   {"custname", kit::services::DeviceIdentifier::identifier()},
                                   {"contact", contact},
                                   {"comment", comment}}),
           nullptr);
}

void CorrectionViewController::onCancel() {
    textField_->setText("");
    textView_->setText("");
}
