#pragma once
// The ratings of one line direction: a header with the average as stars and as a
// number and the count of ratings, then the ratings, newest first, ten a page with a
// load-more row. Its write button opens the rating form; a rating the form sent comes
// back through kCommentUpdateDataNotification and goes to the top without a request.
//
// Pages are asked for by number, so every rating added since the first page (this
// rider's, or anyone's) pushes ratings already shown onto the next page: a later page
// leaves out what the list holds already, so no rating shows twice.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/SubBus.h"
#include "core/TarvexEngine.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Value.h"
#include "kit/ui/Label.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

// Posted by the rating form after a rating was accepted; the object is the rating as a
// dictionary: "comment", "cust_name", "lineid", "modifytime" and "score", all texts.
inline constexpr const char* kCommentUpdateDataNotification = "CommentUpdateData";

class CommentViewController : public kit::ViewController,
                              public kit::TableViewDataSource,
                              public kit::TableViewDelegate {
    KIT_OBJECT;

public:
    static constexpr int kPageSize = 10;
    // The header's stars are tagged kFirstStarTag to kFirstStarTag + 4.
    static constexpr int kFirstStarTag = 11;

protected:
    CommentViewController();

public:
    ~CommentViewController() override;

    const std::shared_ptr<SubBus>& sub() const { return sub_; }
    void setSub(std::shared_ptr<SubBus> sub) { sub_ = std::move(sub); }

    void viewDidLoad() override;

    void loadData();
    // The page after the last one asked for, unless one is already on its way.
    void loadMore();
    void reloadTable();
    void setScoreView();
    void updateData(const kit::Notification& notification);
    void onCreate();

    // The average in half stars: 2 x sum / count rounded half away from zero; 0 without ratings.
    static int halfStars(int64_t sumScore, int64_t sumCount);

    const kit::Value& datas() const { return datas_; }
    int64_t sumScore() const { return sumScore_; }
    int64_t sumCount() const { return sumCount_; }
    int currentPage() const { return currentPage_; }
    bool isLoadMore() const { return isLoadMore_; }
    const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<kit::View>& headerView() const { return headerView_; }
    const std::shared_ptr<kit::Label>& scoreLabel() const { return scoreLabel_; }
    const std::shared_ptr<kit::Label>& commentLabel() const { return commentLabel_; }
    const std::shared_ptr<kit::Label>& detailLabel() const { return detailLabel_; }
    const std::shared_ptr<kit::ProgressHUD>& progressHUD() const { return hud_; }

    int numberOfRowsInSection(kit::TableView& tableView, int section) override;
    double heightForRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& tableView,
                                                              const kit::IndexPath& indexPath) override;

private:
    kit::Value scoreRequest(int page) const;
    // Who rated, what, when and how: no two ratings of a direction share it.
    static std::string identity(const kit::Value& rating);
    // The same without the time, which this device and the server each stamp.
    static std::string ownIdentity(const kit::Value& rating);
    void nextPageAnswered(const ApiResult& result);

    std::shared_ptr<SubBus> sub_;
    kit::Value datas_ = kit::Value::array();
    // The identities of the server's ratings in datas_.
    std::set<std::string> shown_;
    // Ratings sent from this device and put first without a request, until the server's
    // copy of each turns up on a later page.
    std::vector<std::string> ownRatings_;
    int64_t sumScore_ = 0;
    int64_t sumCount_ = 0;
    int currentPage_ = 1;
    bool isLoadMore_ = false;
    std::shared_ptr<kit::TableView> tableView_;
    std::shared_ptr<kit::View> headerView_;
    std::shared_ptr<kit::Label> scoreLabel_;
    std::shared_ptr<kit::Label> commentLabel_;
    std::shared_ptr<kit::Label> detailLabel_;
    std::shared_ptr<kit::ProgressHUD> hud_;
    TarvexEngine::Request moreRequest_;
};
