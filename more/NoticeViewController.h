#pragma once
// The notice board: the operator's notices as an accordion (one row per title, at most
// one notice open, showing its source, text and date), stored so that it shows at once
// on the next visit, reloaded each time it comes on screen and on a pull, and grown
// page by page through a load-more row at its end.

#include <cstdint>
#include <memory>
#include <optional>

#include "core/TarvexEngine.h"
#include "kit/foundation/Value.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/PullToRefreshHeader.h"
#include "kit/ui/TableViewController.h"

// The board's last first page, newest first; the launch's notice check reads the
// newest one's time from it.
inline constexpr const char* kNoticeCacheKey = "noticeCache";

class NoticeViewController : public kit::TableViewController, public kit::PullToRefreshHeaderDelegate {
    KIT_OBJECT;

public:
    // The tags of the open notice's text and date labels.
    static constexpr int kTextTag = 9191;
    static constexpr int kDateTag = 9393;
    // A page this long may have more after it.
    static constexpr size_t kFullPage = 10;
    static constexpr kit::TimeInterval kDoneLoadingDelay = 0.5;
    // The stored first page: its notices in order while they fit in this many bytes.
    static constexpr size_t kNoticeCacheBytes = 256 * 1024;

    // What the store keeps of a first page: of each notice only what the board and the
    // launch check read ("title", "name", "content", "modifytime", as texts or
    // numbers), so that the settings file never takes a reply's nesting or size.
    static kit::Value cacheValue(const kit::Value& notices);

protected:
    explicit NoticeViewController(kit::TableViewStyle style) : kit::TableViewController(style) {}

public:
    ~NoticeViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The first page; the header's trigger.
    void loadData();
    // The page after the last notice loaded, unless one is already on its way.
    void loadMore();
    // Lays out the open notice's text and date.
    void fillOpenView();
    void reloadTableViewDataSource();
    void doneLoadingTableViewData();

    const kit::Value& datas() const { return datas_; }
    int openIndex() const { return openIndex_; }
    const std::shared_ptr<kit::View>& openView() const { return openView_; }
    bool isLoadMore() const { return isLoadMore_; }
    bool isReloading() const { return reloading_; }
    const std::shared_ptr<kit::PullToRefreshHeader>& refreshHeaderView() const { return refreshHeaderView_; }
    const std::shared_ptr<kit::ProgressHUD>& progressHUD() const { return hud_; }

    // Header.
    void refreshHeaderDidTriggerRefresh(kit::PullToRefreshHeader& header) override;
    bool refreshHeaderDataSourceIsLoading(kit::PullToRefreshHeader& header) override;
    std::optional<kit::TimeInterval> refreshHeaderDataSourceLastUpdated(kit::PullToRefreshHeader& header) override;

    // Table.
    void scrollViewDidScroll(kit::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(kit::ScrollView& scrollView, bool willDecelerate) override;
    int numberOfRowsInSection(kit::TableView& tableView, int section) override;
    double heightForRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& tableView,
                                                              const kit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& indexPath) override;

private:
    void firstPageAnswered(const ApiResult& result);
    void nextPageAnswered(const ApiResult& result);
    std::shared_ptr<kit::TableViewCell> loadMoreCell(kit::TableView& tableView);

    kit::Value datas_ = kit::Value::array();
    int openIndex_ = -1;
    std::shared_ptr<kit::View> openView_;
    bool isLoadMore_ = false;
    bool reloading_ = false;
    std::shared_ptr<kit::PullToRefreshHeader> refreshHeaderView_;
    std::shared_ptr<kit::ImageView> emptyImageView_;
    std::shared_ptr<kit::ProgressHUD> hud_;
    // The next page asked for and not yet answered.
    TarvexEngine::Request moreRequest_;
    // Raised by every first page, so that a next page asked for the list before it is
    // not added to the new one.
    uint64_t listGeneration_ = 0;
};
