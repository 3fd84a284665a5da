#include "more/CommentViewController.h"

#include <algorithm>
#include <cmath>

#include "kit/foundation/DateFormatter.h"
#include "kit/foundation/Text.h"
#include "kit/ui/Device.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "more/CommentCell.h"
#include "more/CreateCommentViewController.h"
#include "util/DictionaryHelpers.h"
#include "util/StringHelpers.h"
#include "util/TableViewHelpers.h"
#include "util/ViewControllerHelpers.h"

using kit::Value;

namespace {

// The width at which a comment is wrapped to measure its row and label height.
constexpr double kCommentWidth = 298;
// Comments measured taller than this get a row and label sized to the text; shorter ones keep
// fixed heights.
constexpr double kTallComment = 36;

// Wrapped at kCommentWidth in a font two points above the small system size; row heights and label
// frames both use this, so they agree.
double commentHeight(const std::string& comment) {
    return heightWithFont(comment, kit::Font::systemFont(kit::Font::smallSystemFontSize() + 2), kCommentWidth);
}

// The line id as decimal text, "0" without a line. The request sends it and updateData compares a
// notification's "lineid" against it, so both must keep this format.
std::string lineIdText(const SubBus* sub) { return kit::text::format("%d", sub ? int32_t(sub->key()) : 0); }

// The totals come from the server and may be anything: they stop at the ends of the range
// rather than wrap.
int64_t saturatingAdd(int64_t a, int64_t b) {
    int64_t sum = 0;
    // Overflow can only happen when a and b share a sign, so b's sign gives the direction:
    // INT64_MAX + 1 gives INT64_MAX.
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? INT64_MAX : INT64_MIN;
}

int64_t saturatingMultiply(int64_t a, int64_t b) {
    int64_t product = 0;
    if (!__builtin_mul_overflow(a, b, &product)) return product;
    // The true product is positive when the signs match: 5 × INT64_MIN gives INT64_MIN, −5 ×
    // INT64_MIN gives INT64_MAX. A zero factor never overflows.
    return (a > 0) == (b > 0) ? INT64_MAX : INT64_MIN;
}

}  // namespace

CommentViewController::CommentViewController() { setNibName("CommentViewController"); }

// Detaches from the notification centre and the table so neither calls back into this screen. It
// also takes the HUD off its container, which may be the navigation controller's view and outlive
// this screen.
CommentViewController::~CommentViewController() {
    kit::NotificationCenter::defaultCenter().removeObserver(this);
    if (tableView_) {
        tableView_->setDelegate({});
        tableView_->setDataSource({});
    }
    if (hud_) hud_->removeFromSuperview();
}

void CommentViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    // An outlet missing from the layout becomes a fresh view that is never added anywhere, so the
    // code below meets no null; such a view is not shown.
    auto outletOr = [this]<class T>(const char* name, std::shared_ptr<T>& into) {
        into = outlet<T>(name);
        if (!into) into = kit::make<T>();
    };
    outletOr("tableView", tableView_);
    outletOr("headerView", headerView_);
    outletOr("scoreLabel", scoreLabel_);
    outletOr("commentLabel", commentLabel_);
    outletOr("detailLabel", detailLabel_);

    auto self = this->self<CommentViewController>();
    kit::NotificationCenter::defaultCenter().addObserver(self, kCommentUpdateDataNotification,
                                                         &CommentViewController::updateData);
    configureLeftBarButtonUniformly(*this);
    std::weak_ptr<CommentViewController> weak = self;
    // The button holds the screen weakly, so it does not keep the screen alive.
    configureRightBarButtonItemImage(*this, kit::Image::named("nav_comment.png"), [weak](kit::Control&) {
        if (auto screen = weak.lock()) screen->onCreate();
    });
    navigationItem()->setTitle(sub_ ? sub_->name() : std::string());
    // Totals and paging start afresh; loadData fills them from page 1.
    sumScore_ = 0;
    sumCount_ = 0;
    currentPage_ = 1;
    headerView_->setBackgroundColor(kit::Color::rgb255(234, 247, 252));
    detailLabel_->setText(kit::text::format("(%s-%s)", sub_ ? sub_->begin_station().c_str() : "",
                                            sub_ ? sub_->end_station().c_str() : ""));
    tableView_->setDataSource(self);
    tableView_->setDelegate(self);
    tableView_->setSeparatorStyle(kit::TableViewCellSeparatorStyle::SingleLine);
    // From system 7 on, separators run the full width.
    if (kit::Device::current().systemVersionNumber() >= 7.0) tableView_->setSeparatorInset({});
    hideEmptyCells(*tableView_);

    auto navigation = navigationController();
    // With a navigation controller, the HUD covers its whole view, bar included; the destructor
    // removes it from there.
    auto container = navigation ? navigation->view() : view();
    hud_ = kit::make<kit::ProgressHUD>(container.get());
    container->addSubview(hud_);
    hud_->setLabelText("正在查询...");
    loadData();
}

Value CommentViewController::scoreRequest(int page) const {
    return Value::dictionary({{"method", "get_score"},
                              {"sublineid", lineIdText(sub_.get())},
                              {"pageno", kit::text::format("%d", page)},
                              {"pagesize", kit::text::format("%d", kPageSize)}});
}

std::string CommentViewController::ownIdentity(const Value& rating) {
    // Fields are joined with the 0x1F control character, so name "ab" with comment "c" keys
    // differently from name "a" with comment "bc".
    return textValueForKey(rating, "cust_name") + '\x1f' + textValueForKey(rating, "comment") + '\x1f' +
           std::to_string(getIntValueForKey(rating, "score", 0));
}

std::string CommentViewController::identity(const Value& rating) {
    // The time is rounded to whole units with "%.0f", the same form the rating form stamps.
    return ownIdentity(rating) + '\x1f' + kit::text::format("%.0f", getDoubleValueForKey(rating, "modifytime", 0));
}

void CommentViewController::loadData() {
    // The HUD shows until the answer, whatever it is, arrives.
    hud_->show(true);
    std::weak_ptr<CommentViewController> weak = weakSelf<CommentViewController>();
    TarvexEngine::shareEngine()->pathURL(
        TarvexEngine::busOperationURL(), scoreRequest(1), "GET", RequestOptions{}, this, [weak](const ApiResult& result) {
            auto screen = weak.lock();
            // The screen is gone: the answer is dropped.
            if (!screen) return;
            screen->hud_->hide(true);
            const Value& reply = result.data();
            if (reply.isDictionary()) {
                if (reply["records"].isArray()) {
                    screen->datas_ = reply["records"];
                    screen->shown_.clear();
                    // A new first page starts the bookkeeping over; ratings put first by
                    // updateData are no longer in the list.
                    screen->ownRatings_.clear();
                    for (const Value& record : screen->datas_.asArray()) screen->shown_.insert(identity(record));
                    // A full page of 10 shows the load-more row; 9 or fewer hides it.
                    screen->isLoadMore_ = screen->datas_.size() >= size_t(kPageSize);
                }
                if (reply["summary"].isDictionary()) {
                    const Value& summary = reply["summary"];
                    int64_t sum = 0;
                    // The total of stars given: star5 = 2 and star4 = 1 give 5×2 + 4×1 = 14.
                    for (int k = 1; k <= 5; ++k)
                        sum = saturatingAdd(sum, saturatingMultiply(
                                                     k, getLongLongValueValueForKey(summary, "star" + std::to_string(k), 0)));
                    screen->sumScore_ = sum;
                    // The count comes from "starcount" itself, not from adding up the star fields.
                    screen->sumCount_ = getLongLongValueValueForKey(summary, "starcount", 0);
                }
            }
            // Runs on any answer, so an empty or failed reply still redraws the background and the
            // header.
            screen->reloadTable();
        });
}

void CommentViewController::loadMore() {
    // One page at a time, and the page number moves on only with a request that goes
    // out: building the load-more row again while its page is on the way asks for nothing.
    if (moreRequest_) return;
    ++currentPage_;
    std::weak_ptr<CommentViewController> weak = weakSelf<CommentViewController>();
    // Held until nextPageAnswered resets it; while it is set, the guard above keeps further rows
    // from asking.
    moreRequest_ = TarvexEngine::shareEngine()->pathURL(
        TarvexEngine::busOperationURL(), scoreRequest(currentPage_), "GET", RequestOptions{}, this,
        [weak](const ApiResult& result) {
            if (auto screen = weak.lock()) screen->nextPageAnswered(result);
        });
}

void CommentViewController::nextPageAnswered(const ApiResult& result) {
    // Cleared first, so even a failed or empty answer lets the next load-more row ask again.
    moreRequest_.reset();
    const Value& reply = result.data();
    size_t count = 0;
    if (reply.isDictionary() && reply["records"].isArray()) {
        for (const Value& record : reply["records"].asArray()) {
            // Already shown with the same time: e.g. the last rating of page 1, pushed onto page 2
            // by a newer rating, is skipped here.
            if (!shown_.insert(identity(record)).second) continue;
            auto own = std::find(ownRatings_.begin(), ownRatings_.end(), ownIdentity(record));
            // Same rater, text and score as a rating put first by updateData: this is the server's
            // copy, so it is dropped. One entry is erased per copy, so a rating sent twice drops
            // two copies.
            if (own != ownRatings_.end()) {
                ownRatings_.erase(own);
                continue;
            }
            datas_.append(record);
        }
        // The page's length, not what it added, tells whether another follows.
        count = reply["records"].size();
    }
    // A failed answer counts as an empty page and removes the load-more row.
    isLoadMore_ = count >= size_t(kPageSize);
    tableView_->reloadData();
}

void CommentViewController::reloadTable() {
    // No ratings: an empty-state image fills the table's background instead of blank rows.
    if (datas_.size() == 0) {
        auto empty = kit::make<kit::ImageView>(kit::Image::named("comment_bg_empty.png"));
        empty->setContentMode(kit::ContentMode::Center);
        tableView_->setBackgroundView(empty);
    } else {
        tableView_->setBackgroundView(nullptr);
    }
    setScoreView();
    tableView_->reloadData();
}

int CommentViewController::halfStars(int64_t sumScore, int64_t sumCount) {
    // No ratings, or a negative count, gives no stars rather than dividing by zero.
    if (sumCount < 1) return 0;
    // The totals come from the server: an average outside one to five stars is shown at
    // the nearest end, and never converts out of an int's range.
    return int(std::clamp(std::round(2.0 * double(sumScore) / double(sumCount)), 0.0, 10.0));
}

void CommentViewController::setScoreView() {
    // The count is clamped into an int32 before it is formatted with %d.
    commentLabel_->setText(kit::text::format("共有%d人参与评价", int32_t(std::clamp<int64_t>(sumCount_, INT32_MIN, INT32_MAX))));
    const int n = halfStars(sumScore_, sumCount_);
    scoreLabel_->setText(kit::text::format("%.1f", n * 0.5));
    for (int k = 1; k <= 5; ++k) {
        auto star = std::dynamic_pointer_cast<kit::ImageView>(headerView_->viewWithTag(kFirstStarTag + k - 1));
        if (!star) continue;
        // With n = 9, stars 1 to 4 have n ≥ 2k and are yellow, and star 5 has n = 2k − 1 and is
        // half.
        const char* image = n >= 2 * k       ? "comment_star_yellow.png"
                            : n == 2 * k - 1 ? "comment_star_half.png"
                                             : "comment_star_gray.png";
        star->setImage(kit::Image::named(image));
    }
}

void CommentViewController::updateData(const kit::Notification& notification) {
    // Only a dictionary is taken as a rating; anything else, or no object, is ignored.
    const Value* rating = notification.valueObject();
    if (!rating || !rating->isDictionary()) return;
    // Every list that is open hears of every rating: only this line's takes it.
    if (textValueForKey(*rating, "lineid") != lineIdText(sub_.get())) return;
    // The rating goes on top, so a new array is built with it first and the old list after it.
    Value list = Value::array();
    list.append(*rating);
    for (const Value& record : datas_.asArray()) list.append(record);
    datas_ = std::move(list);
    // Only the identity without time is kept: the server stamps its own time, so the server's copy
    // is recognised by ownIdentity alone.
    ownRatings_.push_back(ownIdentity(*rating));
    // The totals grow here without asking the server: a score of 4 adds 1 to the count and 4 to
    // the sum.
    sumCount_ = saturatingAdd(sumCount_, 1);
    sumScore_ = saturatingAdd(sumScore_, getIntValueForKey(*rating, "score", 0));
    reloadTable();
    // Brings the new rating, now row 0, into view.
    scrollToTop(*tableView_);
}

void CommentViewController::onCreate() {
    auto form = kit::make<CreateCommentViewController>();
    form->navigationItem()->setTitle(navigationItem()->title());
    form->setSub(sub_);
    // The form is pushed only inside a navigation controller; otherwise nothing appears.
    if (auto navigation = navigationController()) navigation->pushViewController(form, true);
}

int CommentViewController::numberOfRowsInSection(kit::TableView&, int) {
    // One extra row, the load-more row, while another page may follow.
    return int(datas_.size()) + (isLoadMore_ ? 1 : 0);
}

double CommentViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
    // The load-more row is 44 high. A comment measured at 50 gives 50 + 29 = 79; any comment up to
    // 36 gives 65.
    if (indexPath.row >= int(datas_.size())) return 44;
    const double h = commentHeight(textValueForKey(datas_[size_t(indexPath.row)], "comment"));
    return h > kTallComment ? h + 29 : 65;
}

std::shared_ptr<kit::TableViewCell> CommentViewController::cellForRowAtIndexPath(kit::TableView& tableView,
                                                                                const kit::IndexPath& indexPath) {
    // Building the load-more row is what asks for the next page; loadMore's guard keeps repeated
    // builds from asking twice.
    if (indexPath.row >= int(datas_.size())) {
        auto cell = loadingMoreCell("Cell");
        loadMore();
        return cell;
    }
    auto cell =
        std::dynamic_pointer_cast<CommentCell>(tableView.dequeueReusableCellWithIdentifier(CommentCell::kReuseIdentifier));
    if (!cell) cell = CommentCell::fromNib();
    cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
    const Value& rating = datas_[size_t(indexPath.row)];
    cell->nameLabel()->setText(textValueForKey(rating, "cust_name"));
    const std::string comment = textValueForKey(rating, "comment");
    cell->contentLabel()->setText(comment);
    const double h = commentHeight(comment);
    kit::Rect frame = cell->contentLabel()->frame();
    // A reused cell may carry a tall frame from an earlier row, so short comments get the layout's
    // height back.
    frame.size.height = h > kTallComment ? h : cell->contentHeight();
    cell->contentLabel()->setFrame(frame);
    cell->timeLabel()->setText(kit::DateFormatter::format(getDoubleValueForKey(rating, "modifytime", 0), "MM-dd HH:mm"));
    const int score = getIntValueForKey(rating, "score", 0);
    // Whole stars only: score 3 lights tags 11 to 13. A score above 5 lights all five, and 0 or
    // less lights none.
    for (int k = 1; k <= 5; ++k)
        if (auto star = std::dynamic_pointer_cast<kit::ImageView>(cell->viewWithTag(CommentCell::kFirstStarTag + k - 1)))
            star->setImage(kit::Image::named(k <= score ? "comment_star_yellow.png" : "comment_star_gray.png"));
    return cell;
}
