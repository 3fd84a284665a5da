#pragma once
// The rider's conversation with the operator's support desk, as speech bubbles ("我"
// for the rider, "小帮手" for the desk's replies) above a send bar. The conversation is
// the feedback client's own list; it is fetched each time the screen comes on screen,
// on a pull of the list and after each message sent. Presented modally by the more
// tab, which sets the service's app key first.

#include <memory>
#include <optional>
#include <string>

#include "app/PMViewController.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/services/FeedbackClient.h"
#include "kit/ui/Button.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/PullToRefreshHeader.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Toolbar.h"
#include "util/ViewControllerHelpers.h"

class FeedbackChatViewController : public PMViewController,
                                   public BackOverride,
                                   public kit::TableViewDataSource,
                                   public kit::TableViewDelegate,
                                   public kit::TextFieldDelegate,
                                   public kit::PullToRefreshHeaderDelegate,
                                   public kit::services::FeedbackDataDelegate {
    KIT_OBJECT;

public:
    // The pull's loading state stays this long after a fetch has ended.
    static constexpr kit::TimeInterval kDoneLoadingDelay = 1.0;

protected:
    FeedbackChatViewController();

public:
    const std::string& appkey() const { return appkey_; }
    void setAppkey(const std::string& appkey) { appkey_ = appkey; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // The send button: posts "[city]" and the typed text.
    void sendFeedback();
    void scrollToBottom();
    void updateTableView();
    // The header's trigger (a pull, or the fetch each appearance starts).
    void refreshTrigger();
    void reloadTableViewDataSource();
    void doneLoadingTableViewData();
    bool isReloading() const { return reloading_; }
    // The uniform back button: the presented stack goes, not animated.
    void back() override;

    const std::shared_ptr<kit::TableView>& tableView() const { return mTableView_; }
    const std::shared_ptr<kit::Toolbar>& toolBar() const { return mToolBar_; }
    const std::shared_ptr<kit::TextField>& textField() const { return mTextField_; }
    const std::shared_ptr<kit::ProgressHUD>& hud() const { return HUD_; }
    const std::shared_ptr<kit::PullToRefreshHeader>& refreshHeaderView() const { return refreshHeaderView_; }

    // Header.
    void refreshHeaderDidTriggerRefresh(kit::PullToRefreshHeader& header) override { refreshTrigger(); }
    bool refreshHeaderDataSourceIsLoading(kit::PullToRefreshHeader& header) override { return reloading_; }
    std::optional<kit::TimeInterval> refreshHeaderDataSourceLastUpdated(kit::PullToRefreshHeader& header) override;

    // Feedback client.
    void fetchFinished(const std::optional<kit::services::FeedbackError>& error) override;
    void postFinished(const std::optional<kit::services::FeedbackError>& error) override;

    // Table.
    int numberOfRowsInSection(kit::TableView& tableView, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& tableView,
                                                              const kit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
    void scrollViewDidScroll(kit::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(kit::ScrollView& scrollView, bool willDecelerate) override;

    // Text field: the return key puts the keyboard away and sends nothing.
    bool textFieldShouldReturn(kit::TextField& textField) override;

private:
    void setFeedbackClient();
    void keyboardWillShow(const kit::Notification& notification);
    void keyboardWillHide(const kit::Notification& notification);
    void didTapAnywhere();
    const kit::Value* item(int row) const;

    std::string appkey_;
    std::shared_ptr<kit::TableView> mTableView_;
    std::shared_ptr<kit::Toolbar> mToolBar_;
    std::shared_ptr<kit::TextField> mTextField_;
    std::shared_ptr<const kit::services::FeedbackClient::Conversation> mFeedbackData_;
    std::shared_ptr<kit::services::FeedbackClient> feedbackClient_;
    std::shared_ptr<kit::TapGestureRecognizer> tapRecognizer_;
    std::shared_ptr<kit::ProgressHUD> HUD_;
    std::shared_ptr<kit::PullToRefreshHeader> refreshHeaderView_;
    bool reloading_ = false;
    bool shouldScrollToBottom_ = false;
};
