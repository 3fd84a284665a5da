#pragma once
// The more tab: the entries that open the information and community screens (the
// incident-report platform and the subway map in the default city only), the
// reminders' settings, sharing of the application by mail or SMS, the store's review
// page, the about page and the version entry. The notice and feedback entries carry a
// dot while the launch checks' flags say something is new; opening one clears it.

#include <memory>

#include "app/PMViewController.h"
#include "kit/services/MailComposeViewController.h"
#include "kit/services/MessageComposeViewController.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/TableView.h"

namespace kit {
struct Notification;
}

class SettingViewController : public PMViewController,
                              public kit::TableViewDataSource,
                              public kit::TableViewDelegate,
                              public kit::ActionSheetDelegate,
                              public kit::services::MailComposeViewControllerDelegate,
                              public kit::services::MessageComposeViewControllerDelegate {
    KIT_OBJECT;

public:
    // The invitation shared by mail and SMS: five lines with the two download links.
    static std::string invitationText();
    static constexpr const char* kMailSubject = "【朗途公交】查公交车还有多远";

protected:
    SettingViewController() = default;

public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<kit::ImageView>& noticeView() const { return noticeView_; }
    const std::shared_ptr<kit::ImageView>& feedbackView() const { return feedbackView_; }

    void reloadData(const kit::Notification& notification);

    int numberOfSections(kit::TableView& tableView) override { return 3; }
    int numberOfRowsInSection(kit::TableView& tableView, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& tableView,
                                                              const kit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& indexPath) override;

    // The application's share sheet: 邮件 (0), 短信 (1).
    void clickedButtonAtIndex(kit::ActionSheet& actionSheet, int buttonIndex) override;
    // Opens the composer the sheet's button chose, once the sheet has gone.
    void showPicker(int buttonIndex);

    void mailComposeControllerDidFinish(kit::services::MailComposeViewController& controller,
                                        kit::services::MailComposeResult result) override;
    void messageComposeViewControllerDidFinish(kit::services::MessageComposeViewController& controller,
                                               kit::services::MessageComposeResult result) override;

private:
    enum class Entry { Alarm, Notice, Feedback, Waiting, Share, Subway, Comment, About, Version };
    static Entry entryAt(const kit::IndexPath& indexPath);

    void openNotices();
    void openFeedback();
    void showShareSheet();
    void openVersion();
    void push(std::shared_ptr<kit::ViewController> screen, bool hidesBottomBar);
    // Takes the dot off, stores the flag's NO and lets the tab's marker follow.
    void clearFlag(const std::shared_ptr<kit::ImageView>& dot, const char* key);

    std::shared_ptr<kit::TableView> tableView_;
    std::shared_ptr<kit::ImageView> noticeView_;
    std::shared_ptr<kit::ImageView> feedbackView_;
    std::weak_ptr<kit::ActionSheet> shareSheet_;
};
