/*
 * Shows the notice board: a table of notice titles in which one row at a time is open, showing the
 * notice's source, content and date in a shared view under its title, plus a trailing row that
 * loads the next page. Each appearance starts the pull header loading, and the header's trigger
 * asks for the first page. That reply replaces the list, is cached in user defaults for the next
 * load, and raises a generation counter so that any next-page reply asked for against the old list
 * is dropped. Next pages are requested when the load-more row is built, one at a time, and are
 * appended. The single open view is moved between cells by cellForRowAtIndexPath, and its height
 * is added to the open row's.
 */
#include "more/NoticeViewController.h"

#include "app/ASTableViewController.h"
#include "core/PublicStatistics.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/DateFormatter.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Device.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "more/NoticeCell.h"
#include "util/DictionaryHelpers.h"
#include "util/StringHelpers.h"
#include "util/ViewControllerHelpers.h"
#include "util/ViewHelpers.h"
#include "util/TableViewHelpers.h"

using kit::Value;

namespace {

constexpr double kRowHeight = 44;
constexpr double kOpenWidth = 280;
constexpr const char* kLoadMoreIdentifier = "Cell";

// Body text is two points above the small system size; fillOpenView also uses this size as the
// date line's height.
double textFontSize() { return kit::Font::smallSystemFontSize() + 2; }

// Type "1" is what loadData sends for the first page and "2" what loadMore sends, keyed by
// "looktime", for a next page.
Value noticesRequest(const char* type) { return Value::dictionary({{"method", "getnotices"}, {"type", type}}); }

// What a notice shows, in the forms a reply may give them.
bool isShownField(const Value& field) { return field.isString() || field.isNumber(); }

}  // namespace

Value NoticeViewController::cacheValue(const Value& notices) {
    // Keeps only the four shown fields of each notice, and only while the JSON of the whole array
    // stays within kNoticeCacheBytes: bytes counts the two brackets plus each entry and one
    // separator. With a limit of 100, entries of 40 and 50 bytes give 2+41+51 = 94 and both stay;
    // a third of 10 bytes gives 105, so it and every later notice are left out.
    Value cache = Value::array();
    size_t bytes = 2;
    for (const Value& notice : notices.asArray()) {
        Value kept = Value::dictionary();
        for (const char* key : {"title", "name", "content", "modifytime"})
            if (const Value* field = notice.find(key); field && isShownField(*field)) kept.set(key, *field);
        bytes += kept.toJSON().size() + 1;
        if (bytes > kNoticeCacheBytes) break;
        cache.append(std::move(kept));
    }
    return cache;
}

NoticeViewController::~NoticeViewController() {
    // The header's delegate is cleared so it calls nothing on this screen once the screen is gone.
    if (refreshHeaderView_) refreshHeaderView_->setDelegate({});
    // The overlay was lent to the navigation controller's view; it leaves with the screen.
    if (hud_) hud_->removeFromSuperview();
}

void NoticeViewController::viewDidLoad() {
    kit::TableViewController::viewDidLoad();
    Public::event("notice");
    configureLeftBarButtonUniformly(*this);
    navigationItem()->setTitle("公告牌");

    auto table = tableView();
    table->setBackgroundColor(kit::Color::rgb255(234, 247, 252));
    table->setBackgroundView(nullptr);
    table->setSeparatorStyle(kit::TableViewCellSeparatorStyle::SingleLine);
    table->setTableFooterView(kit::make<kit::View>());
    // A zero inset on system version 7 and later lets separators run the full width of the table.
    if (kit::Device::current().systemVersionNumber() >= 7.0) table->setSeparatorInset({});

    // A header kept from an earlier load is reused and only refreshes its last-updated date.
    if (!refreshHeaderView_) refreshHeaderView_ = kit::PullToRefreshHeader::addedTo(*table, weakSelf<NoticeViewController>());
    else refreshHeaderView_->refreshLastUpdatedDate();

    // Built once: the body label wraps over any number of lines and the date label sits below it;
    // both are found later by tag, and fillOpenView sizes them.
    openView_ = kit::make<kit::View>();
    openView_->setBackgroundColor(kit::Color::clear());
    auto text = labelWithFrame({}, "", kit::Color::black(), kit::TextAlignment::Left,
                               kit::Font::systemFont(textFontSize()));
    text->setTag(kTextTag);
    text->setBackgroundColor(kit::Color::white());
    text->setNumberOfLines(0);
    openView_->addSubview(text);
    auto date = labelWithFrame({}, "", kit::Color::gray(), kit::TextAlignment::Left,
                               kit::Font::systemFont(kit::Font::smallSystemFontSize()));
    date->setTag(kDateTag);
    openView_->addSubview(date);
    // -1 means no notice is open.
    openIndex_ = -1;

    emptyImageView_ = kit::make<kit::ImageView>(kit::Image::named("notice_bg_empty.png"));
    emptyImageView_->setContentMode(kit::ContentMode::Center);

    auto navigation = navigationController();
    auto container = navigation ? navigation->view() : view();
    hud_ = kit::make<kit::ProgressHUD>(container.get());
    container->addSubview(hud_);
    hud_->setLabelText("正在查询...");

    // Notices cached from an earlier first page show at once, before any reply, though only with
    // the fields the cache keeps.
    Value cache = kit::UserDefaults::standard().valueForKey(kNoticeCacheKey);
    if (cache.isArray() && cache.size() > 0) {
        datas_ = cache;
        table->reloadData();
    }
}

void NoticeViewController::viewWillAppear(bool animated) {
    kit::TableViewController::viewWillAppear(animated);
    kit::NotificationCenter::defaultCenter().post(kHideCustomTabBarNotification);
    // Every appearance fetches anew through the header, so coming back from another screen also
    // reloads.
    refreshHeaderView_->beginLoading(*tableView());
}

// --- Loading ---

void NoticeViewController::reloadTableViewDataSource() {
    // Stays true until doneLoadingTableViewData, which firstPageAnswered schedules; the header
    // reads it to know that loading is under way.
    reloading_ = true;
    loadData();
}

void NoticeViewController::doneLoadingTableViewData() {
    reloading_ = false;
    refreshHeaderView_->scrollViewDataSourceDidFinishedLoading(*tableView());
}

void NoticeViewController::loadData() {
    hud_->show(true);
    std::weak_ptr<NoticeViewController> weak = weakSelf<NoticeViewController>();
    TarvexEngine::shareEngine()->pathURL(TarvexEngine::busOperationURL(), noticesRequest("1"), "GET", RequestOptions{},
                                         this, [weak](const ApiResult& result) {
                                             if (auto screen = weak.lock()) screen->firstPageAnswered(result);
                                         });
}

void NoticeViewController::firstPageAnswered(const ApiResult& result) {
    hud_->hide(true);
    std::weak_ptr<NoticeViewController> weak = weakSelf<NoticeViewController>();
    // Loading ends kDoneLoadingDelay seconds after any reply, failed or not.
    kit::dispatch::after(kDoneLoadingDelay, [weak] {
        if (auto screen = weak.lock()) screen->doneLoadingTableViewData();
    });
    const Value& notices = result.data();
    // A failure or a reply that is not an array keeps the list, cache, open notice and paging
    // state as they were; only the table and its empty background are refreshed.
    if (notices.isArray()) {
        auto& defaults = kit::UserDefaults::standard();
        defaults.setObject(cacheValue(notices), kNoticeCacheKey);
        defaults.synchronize();
        datas_ = notices;
        // A next page asked for the list that was here would follow the wrong notice.
        ++listGeneration_;
        if (moreRequest_) moreRequest_->cancel();
        moreRequest_.reset();
        // An open notice stays open by its index while the list still has that row;
        // its text is laid out again, as the row may hold another notice now.
        if (openIndex_ >= int(datas_.size())) openIndex_ = -1;
        // With no row open, including after the rider closed one, the first notice opens, so every
        // first page with notices arrives with one open.
        if (openIndex_ < 0 && datas_.size() > 0) openIndex_ = 0;
        if (openIndex_ >= 0) fillOpenView();
        else openView_->removeFromSuperview();
        // A page of kFullPage notices or more adds the load-more row; a shorter page hides it.
        isLoadMore_ = datas_.size() >= kFullPage;
    }
    auto table = tableView();
    // An empty list shows the empty image behind the table, as does a failed first reply when
    // nothing was cached.
    table->setBackgroundView(datas_.size() == 0 ? emptyImageView_ : nullptr);
    table->reloadData();
}

void NoticeViewController::loadMore() {
    // One page at a time: building the load-more row again while its page is on the
    // way asks for nothing.
    if (moreRequest_) return;
    Value params = noticesRequest("2");
    // The next page is keyed by the last notice's "modifytime"; an empty list sends an empty
    // value.
    params.set("looktime", datas_.size() > 0 ? textValueForKey(datas_[datas_.size() - 1], "modifytime") : "");
    std::weak_ptr<NoticeViewController> weak = weakSelf<NoticeViewController>();
    // The generation at request time; firstPageAnswered raises it, so a reply to this request
    // arriving after a new first page is dropped.
    const uint64_t generation = listGeneration_;
    moreRequest_ = TarvexEngine::shareEngine()->pathURL(
        TarvexEngine::busOperationURL(), params, "GET", RequestOptions{}, this, [weak, generation](const ApiResult& result) {
            auto screen = weak.lock();
            if (!screen || generation != screen->listGeneration_) return;
            screen->nextPageAnswered(result);
        });
}

void NoticeViewController::nextPageAnswered(const ApiResult& result) {
    // Cleared first so the next build of the load-more row can ask for the following page.
    moreRequest_.reset();
    const Value& page = result.data();
    // A failure, or a reply that is no list, ends the paging.
    size_t count = 0;
    if (page.isArray()) {
        for (const Value& notice : page.asArray()) datas_.append(notice);
        count = page.size();
    }
    // A page shorter than kFullPage, or zero notices on failure, removes the load-more row, so
    // paging stops until a new first page brings it back.
    isLoadMore_ = count >= kFullPage;
    tableView()->reloadData();
}

void NoticeViewController::fillOpenView() {
    auto text = std::dynamic_pointer_cast<kit::Label>(openView_->viewWithTag(kTextTag));
    auto date = std::dynamic_pointer_cast<kit::Label>(openView_->viewWithTag(kDateTag));
    // With no open row, an index past the list or a label not found, the labels keep what they
    // showed.
    if (openIndex_ < 0 || openIndex_ >= int(datas_.size()) || !text || !date) return;
    const Value& notice = datas_[size_t(openIndex_)];
    if (!notice.isDictionary()) {
        // Nothing of an earlier notice may stay in the open row.
        text->setText("");
        date->setText("");
        return;
    }
    const std::string body = kit::text::format("来源:%s\n       %s", textValueForKey(notice, "name").c_str(),
                                               textValueForKey(notice, "content").c_str());
    // The body is measured at the fixed open width, and the date sits 5 below it, one text size
    // high; with a text size of 14 and a 60-high body, the open view is 60+5+14 = 79 high and
    // heightForRowAtIndexPath makes the row 44+79 = 123.
    const double h = heightWithFont(body, kit::Font::systemFont(textFontSize()), kOpenWidth);
    text->setFrame({0, 0, kOpenWidth, h});
    text->setText(body);
    const double dateHeight = textFontSize();
    date->setFrame({0, h + 5, kOpenWidth, dateHeight});
    // A "modifytime" that is absent or unreadable formats as 0.
    date->setText(kit::DateFormatter::format(double(getLongLongValueValueForKey(notice, "modifytime", 0)),
                                             "yyyy年MM月dd日 HH:mm"));
    openView_->setFrame({30, 40, kOpenWidth, h + 5 + dateHeight});
}

// --- Header ---

void NoticeViewController::refreshHeaderDidTriggerRefresh(kit::PullToRefreshHeader&) { reloadTableViewDataSource(); }

bool NoticeViewController::refreshHeaderDataSourceIsLoading(kit::PullToRefreshHeader&) { return reloading_; }

std::optional<kit::TimeInterval> NoticeViewController::refreshHeaderDataSourceLastUpdated(kit::PullToRefreshHeader&) {
    // Reports the moment it is asked rather than when data last arrived.
    return kit::Clock::currentTime();
}

// --- Table ---

void NoticeViewController::scrollViewDidScroll(kit::ScrollView& scrollView) {
    if (refreshHeaderView_) refreshHeaderView_->scrollViewDidScroll(scrollView);
}

void NoticeViewController::scrollViewDidEndDragging(kit::ScrollView& scrollView, bool) {
    if (refreshHeaderView_) refreshHeaderView_->scrollViewDidEndDragging(scrollView);
}

int NoticeViewController::numberOfRowsInSection(kit::TableView&, int) {
    // One row more than the notices while another page may follow; the load-more row is always
    // last.
    return int(datas_.size()) + (isLoadMore_ ? 1 : 0);
}

double NoticeViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
    // The open row grows by the open view's height as fillOpenView last laid it out.
    if (indexPath.row == openIndex_ && openIndex_ < int(datas_.size())) return kRowHeight + openView_->frame().height();
    return kRowHeight;
}

std::shared_ptr<kit::TableViewCell> NoticeViewController::loadMoreCell(kit::TableView&) {
    auto cell = loadingMoreCell(kLoadMoreIdentifier);
    cell->setBackgroundColor(kit::Color::clear());
    // Building the row is what requests the next page, so the request goes out as soon as the row
    // is built; loadMore ignores repeats while a page is on its way.
    loadMore();
    return cell;
}

std::shared_ptr<kit::TableViewCell> NoticeViewController::cellForRowAtIndexPath(kit::TableView& tableView,
                                                                               const kit::IndexPath& indexPath) {
    if (indexPath.row >= int(datas_.size())) return loadMoreCell(tableView);
    auto cell = std::dynamic_pointer_cast<NoticeCell>(tableView.dequeueReusableCellWithIdentifier(NoticeCell::kReuseIdentifier));
    if (!cell) cell = NoticeCell::fromNib();
    cell->setBackgroundColor(kit::Color::clear());
    cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
    const Value& notice = datas_[size_t(indexPath.row)];
    cell->titleLabel()->setText(textValueForKey(notice, "title"));
    const bool open = indexPath.row == openIndex_;
    auto arrow = cell->accessoryImageView();
    // The arrow is centred vertically in the 44-high row at its image's own size, keeping its x.
    arrow->setImage(kit::Image::named(open ? "plan_bottom.png" : "plan_top.png"));
    if (auto image = arrow->image()) {
        const kit::Size size = image->size();
        arrow->setFrame({arrow->frame().x(), (kRowHeight - size.height) / 2, size.width, size.height});
    }
    if (open) {
        // The one open view leaves any cell that holds it before joining this one, so it is never
        // in two cells.
        openView_->removeFromSuperview();
        cell->addSubview(openView_);
    } else if (openView_->superview().get() == cell.get()) {
        // A reused cell gives back the open notice it held.
        openView_->removeFromSuperview();
    }
    return cell;
}

void NoticeViewController::didSelectRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // The load-more row is no notice: it only waits for its page.
    if (indexPath.row >= int(datas_.size())) return;
    // Tapping the open notice closes it; tapping another opens that one and closes the old, as
    // only one index is kept.
    if (indexPath.row == openIndex_) {
        openIndex_ = -1;
        openView_->removeFromSuperview();
    } else {
        openIndex_ = indexPath.row;
    }
    // The new open notice is laid out before reloadData asks for heights, so its row grows by the
    // new text's height; with nothing open fillOpenView returns at once.
    fillOpenView();
    tableView.reloadData();
}
