/*
 * Runs the feedback conversation: a table of messages from the feedback client above a toolbar
 * holding a text field and a send button. viewDidLoad finds or builds the views, connects the
 * client through setFeedbackClient and listens for the keyboard; viewDidAppear starts the
 * pull-to-refresh header's loading. Sending posts through the client; postFinished clears the
 * field and fetches. fetchFinished reloads the table, may scroll to the last message, and ends the
 * header's loading state after kDoneLoadingDelay. Rows read mFeedbackData_, which with an app key
 * is the client's own conversation list.
 */
#include "more/FeedbackChatViewController.h"

#include "app/ASTableViewController.h"
#include "core/PublicCity.h"
#include "core/PublicMessages.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Text.h"
#include "kit/ui/Device.h"
#include "kit/ui/Font.h"
#include "kit/ui/Image.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/View.h"
#include "more/FeedbackBubbleCell.h"
#include "util/DictionaryHelpers.h"
#include "util/StringHelpers.h"
#include "util/ViewHelpers.h"

namespace {

// Messages of this type come from the other side: they get the helper's name and the reply bubble.
constexpr const char* kReplyType = "dev_reply";
constexpr double kContentFontSize = 14;
// Added to the wrapped text height of each row.
constexpr double kRowPadding = 40;
constexpr double kStandardBarHeight = 44;

double navigationBarHeight(const kit::ViewController& screen) {
    auto nav = screen.navigationController();
    // The bar height used in frame sums; 44 without a navigation controller.
    return nav ? nav->navigationBar()->frame().height() : kStandardBarHeight;
}

}  // namespace

FeedbackChatViewController::FeedbackChatViewController() { setNibName("FeedbackChatViewController"); }

void FeedbackChatViewController::viewDidLoad() {
    PMViewController::viewDidLoad();
    setTitle("用户反馈");
    mTableView_ = outlet<kit::TableView>("mTableView");
    mToolBar_ = outlet<kit::Toolbar>("mToolBar");
    auto root = view();
    const kit::Rect bounds = root->bounds();
    // Without its layout file the screen still works: a list above a send bar.
    if (!mToolBar_) {
        mToolBar_ = kit::make<kit::Toolbar>(
            kit::Rect{0, bounds.height() - kit::Toolbar::defaultHeight, bounds.width(), kit::Toolbar::defaultHeight});
        root->addSubview(mToolBar_);
    }
    if (!mTableView_) {
        mTableView_ = kit::make<kit::TableView>(kit::Rect{0, 0, bounds.width(), mToolBar_->frame().y()});
        // Inserted at index 0, under the toolbar, and as tall as the space above it.
        root->insertSubview(mTableView_, 0);
    }
    auto self = weakSelf<FeedbackChatViewController>();
    // The screen is alive during viewDidLoad, so these locks give a pointer to it.
    mTableView_->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self.lock()));
    mTableView_->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self.lock()));

    mTableView_->setBackgroundColor(kit::Color::patternImage(kit::Image::named("background.png")));
    if (kit::Toolbar::supportsBackgroundImages())
        mToolBar_->setBackgroundImage(kit::Image::filled({1, 1}, kit::Color::rgb255(117, 117, 117)),
                                      kit::ToolbarPosition::Bottom);
    else
        mToolBar_->setBarStyle(kit::BarStyle::Black);
    // The header is created once; on a later viewDidLoad the existing one only refreshes its date.
    if (!refreshHeaderView_)
        refreshHeaderView_ = kit::PullToRefreshHeader::addedTo(*mTableView_, weakSelf<FeedbackChatViewController>());
    else
        refreshHeaderView_->refreshLastUpdatedDate();

    // The send bar: the button at the right, the field taking the rest.
    const kit::Rect bar = mToolBar_->bounds();
    auto sendImage = kit::Image::named("send.png");
    // Without the image, the button is 60 × 30, placed 10 from the right edge and centred
    // vertically.
    const kit::Size sendSize = sendImage ? sendImage->size() : kit::Size{60, 30};
    auto send = buttonWithFrameBackgroundImage(
        {bar.width() - sendSize.width - 10, (bar.height() - sendSize.height) / 2, sendSize.width, sendSize.height},
        self, [self](kit::Control&) {
            if (auto screen = self.lock()) screen->sendFeedback();
        },
        "发送", sendImage);
    send->titleLabel()->setFont(kit::Font::systemFont(14));
    mToolBar_->addSubview(send);
    // The field starts 6 from the left and leaves 74 at the right of the bar.
    mTextField_ = kit::make<kit::TextField>(kit::Rect{6, 7, bar.width() - 74, 30});
    mTextField_->setBackgroundColor(kit::Color::white());
    mTextField_->setTextAlignment(kit::TextAlignment::Left);
    mTextField_->setContentVerticalAlignment(kit::ContentVerticalAlignment::Center);
    mTextField_->setBorderStyle(kit::TextBorderStyle::RoundedRect);
    mTextField_->setFont(kit::Font::systemFont(14));
    mTextField_->setClearButtonMode(kit::TextFieldViewMode::WhileEditing);
    mTextField_->setDelegate(std::static_pointer_cast<kit::TextFieldDelegate>(self.lock()));
    mTextField_->setAccessibilityLabel("反馈内容");
    mToolBar_->addSubview(mTextField_);

    // Must come before the reload, so the table reads the client's list rather than the empty one.
    setFeedbackClient();
    updateTableView();

    auto& center = kit::NotificationCenter::defaultCenter();
    auto me = self.lock();
    center.addObserver(me, kit::Keyboard::willShowNotification, &FeedbackChatViewController::keyboardWillShow);
    center.addObserver(me, kit::Keyboard::willHideNotification, &FeedbackChatViewController::keyboardWillHide);
    // The tap recognizer is created here but only added to the table while the keyboard shows.
    tapRecognizer_ = kit::make<kit::TapGestureRecognizer>(me, [self](kit::GestureRecognizer&) {
        if (auto screen = self.lock()) screen->didTapAnywhere();
    });
    // The first fetch's result scrolls to the newest message.
    shouldScrollToBottom_ = true;

    mTableView_->setSeparatorStyle(kit::TableViewCellSeparatorStyle::SingleLine);
    mTableView_->setTableFooterView(kit::make<kit::View>());
    if (kit::Device::current().systemVersionNumber() >= 7) mTableView_->setSeparatorInset({});

    HUD_ = kit::make<kit::ProgressHUD>(root.get());
    HUD_->setLabelText("正在查询...");
    root->addSubview(HUD_);
}

void FeedbackChatViewController::viewDidAppear(bool animated) {
    PMViewController::viewDidAppear(animated);
    kit::NotificationCenter::defaultCenter().post(kHideCustomTabBarNotification);
    // The header's loading state and its manual start: each appearance fetches.
    refreshHeaderView_->beginLoading(*mTableView_);
}

void FeedbackChatViewController::setFeedbackClient() {
    // An empty conversation first, so the table counts 0 rows when no key is set.
    mFeedbackData_ = std::make_shared<kit::services::FeedbackClient::Conversation>();
    feedbackClient_ = kit::services::FeedbackClient::sharedInstance();
    // Without an app key the client is given no delegate, and the screen stays empty.
    if (appkey_.empty()) return;
    feedbackClient_->setAppkey(appkey_,
                               std::static_pointer_cast<kit::services::FeedbackDataDelegate>(
                                   self<FeedbackChatViewController>()));
    // The client's own list, refilled in place by each fetch: no copy to keep in step.
    mFeedbackData_ = feedbackClient_->conversation();
}

void FeedbackChatViewController::sendFeedback() {
    // Only a fully empty field is ignored.
    if (mTextField_->text().empty()) return;
    HUD_->show(true);
    feedbackClient_->post(
        kit::Value::dictionary({{"content", kit::text::format("[%s]", Public::cityName().c_str()) + mTextField_->text()}}));
    mTextField_->resignFirstResponder();
    // After a send, the next fetch result scrolls to the bottom; a pull to refresh turns this off.
    shouldScrollToBottom_ = true;
}

void FeedbackChatViewController::postFinished(const std::optional<kit::services::FeedbackError>& error) {
    HUD_->hide(true);
    // On failure the text stays in the field and the error's description is shown.
    if (error) {
        Public::alertOK("", error->debugDescription());
        return;
    }
    mTextField_->setText("");
    // Fetches after a successful post so the sent message appears in the list.
    feedbackClient_->fetch();
}

void FeedbackChatViewController::fetchFinished(const std::optional<kit::services::FeedbackError>& error) {
    // A failed fetch keeps the old rows, but the scroll and the end of loading still happen.
    if (!error) updateTableView();
    if (shouldScrollToBottom_) scrollToBottom();
    // Ends the header's loading a little later, through a weak pointer, so a closed screen is not
    // touched.
    kit::dispatch::after(kDoneLoadingDelay, [self = weakSelf<FeedbackChatViewController>()] {
        if (auto screen = self.lock()) screen->doneLoadingTableViewData();
    });
}

void FeedbackChatViewController::updateTableView() { mTableView_->reloadData(); }

void FeedbackChatViewController::scrollToBottom() {
    const int rows = mTableView_->numberOfRowsInSection(0);
    // With 0 or 1 rows there is nothing to scroll; otherwise the last row is brought to the top.
    if (rows <= 1) return;
    mTableView_->scrollToRowAtIndexPath(kit::IndexPath::forRow(rows - 1, 0), kit::TableViewScrollPosition::Top, true);
}

void FeedbackChatViewController::refreshTrigger() {
    // A pull to refresh keeps the reader's place instead of jumping to the bottom.
    shouldScrollToBottom_ = false;
    reloadTableViewDataSource();
}

void FeedbackChatViewController::reloadTableViewDataSource() {
    // Without a key the client was never given this screen: a fetch would answer nobody.
    if (appkey_.empty()) return;
    // Stays set until doneLoadingTableViewData, which fetchFinished schedules.
    reloading_ = true;
    feedbackClient_->fetch();
}

void FeedbackChatViewController::doneLoadingTableViewData() {
    reloading_ = false;
    if (refreshHeaderView_) refreshHeaderView_->scrollViewDataSourceDidFinishedLoading(*mTableView_);
}

std::optional<kit::TimeInterval> FeedbackChatViewController::refreshHeaderDataSourceLastUpdated(
    kit::PullToRefreshHeader&) {
    // Always reports the present moment as the last update.
    return kit::Clock::currentTime();
}

void FeedbackChatViewController::scrollViewDidScroll(kit::ScrollView& scrollView) {
    if (refreshHeaderView_) refreshHeaderView_->scrollViewDidScroll(scrollView);
}

void FeedbackChatViewController::scrollViewDidEndDragging(kit::ScrollView& scrollView, bool) {
    // A pull past the header's threshold fetches again, once at a time.
    if (refreshHeaderView_) refreshHeaderView_->scrollViewDidEndDragging(scrollView);
}

void FeedbackChatViewController::back() { dismissViewController(false); }

void FeedbackChatViewController::keyboardWillShow(const kit::Notification& notification) {
    const kit::Value* duration = notification.userInfo.isDictionary()
                                     ? notification.userInfo.find(kit::Keyboard::animationDurationKey)
                                     : nullptr;
    // The keyboard's own animation duration when the notification carries one as a number,
    // otherwise the kit default.
    const double seconds = duration && duration->isNumber() ? duration->asDouble() : kit::Keyboard::animationDuration;
    const kit::Rect keyboard = kit::Keyboard::frameEnd(notification);
    // The keyboard's height in the table's coordinates.
    const double kh = mTableView_->convertRectFrom(keyboard, nullptr).height();
    const double viewHeight = view()->bounds().height();
    const double barHeight = navigationBarHeight(*this);
    auto self = weakSelf<FeedbackChatViewController>();
    // Example with a 480-high view, a 216 keyboard and a 44 bar: the toolbar moves to y = 480 −
    // 216 − 44 = 220 and the table becomes 480 − 44 − 216 = 220 high. When the animation ends, the
    // list scrolls to the last message.
    kit::View::animate(
        seconds, 0, 0,
        [&] {
            kit::Rect bar = mToolBar_->frame();
            mToolBar_->setFrame({bar.x(), viewHeight - kh - bar.height(), bar.width(), bar.height()});
            kit::Rect table = mTableView_->frame();
            mTableView_->setFrame({table.x(), table.y(), table.width(), viewHeight - barHeight - kh});
        },
        [self](bool) {
            if (auto screen = self.lock()) screen->scrollToBottom();
        });
    // While the keyboard shows, a tap on the table dismisses it.
    mTableView_->addGestureRecognizer(tapRecognizer_);
}

void FeedbackChatViewController::keyboardWillHide(const kit::Notification& notification) {
    const kit::Value* duration = notification.userInfo.isDictionary()
                                     ? notification.userInfo.find(kit::Keyboard::animationDurationKey)
                                     : nullptr;
    const double seconds = duration && duration->isNumber() ? duration->asDouble() : kit::Keyboard::animationDuration;
    const double viewHeight = view()->bounds().height();
    kit::View::beginAnimations("bottomBarDown");
    kit::View::setAnimationDuration(seconds);
    kit::View::setAnimationCurve(kit::AnimationCurve::EaseInOut);
    kit::Rect bar = mToolBar_->frame();
    // The toolbar returns to the bottom, and the table is as tall as the view less the navigation
    // bar.
    mToolBar_->setFrame({bar.x(), viewHeight - bar.height(), bar.width(), bar.height()});
    kit::Rect table = mTableView_->frame();
    mTableView_->setFrame({table.x(), table.y(), table.width(), viewHeight - navigationBarHeight(*this)});
    kit::View::commitAnimations();
    mTableView_->removeGestureRecognizer(tapRecognizer_.get());
}

void FeedbackChatViewController::didTapAnywhere() { mTextField_->resignFirstResponder(); }

bool FeedbackChatViewController::textFieldShouldReturn(kit::TextField& textField) {
    textField.resignFirstResponder();
    return true;
}

const kit::Value* FeedbackChatViewController::item(int row) const {
    // Null for a row outside the list, so rows never index past its end.
    if (!mFeedbackData_ || row < 0 || size_t(row) >= mFeedbackData_->size()) return nullptr;
    return &(*mFeedbackData_)[size_t(row)];
}

int FeedbackChatViewController::numberOfRowsInSection(kit::TableView&, int) {
    return mFeedbackData_ ? int(mFeedbackData_->size()) : 0;
}

double FeedbackChatViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
    const kit::Value* message = item(indexPath.row);
    const std::string content = message ? textValueForKey(*message, "content") : "";
    // Measured with the same 240 text width as the cell's bubble, plus 40 for the rest of the row.
    return heightWithFont(content, kit::Font::systemFont(kContentFontSize), FeedbackBubbleCell::kTextWidth) +
           kRowPadding;
}

std::shared_ptr<kit::TableViewCell> FeedbackChatViewController::cellForRowAtIndexPath(
    kit::TableView& tableView, const kit::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<FeedbackBubbleCell>(
        tableView.dequeueReusableCellWithIdentifier(FeedbackBubbleCell::kReuseIdentifier));
    if (!cell) cell = FeedbackBubbleCell::fromNib();
    cell->setBackgroundColor(kit::Color::clear());
    cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
    const kit::Value* message = item(indexPath.row);
    // A missing message reads as an empty dictionary, so every text comes out empty.
    const kit::Value empty = kit::Value::dictionary();
    const kit::Value& m = message ? *message : empty;
    cell->contentLabel()->setText(textValueForKey(m, "content"));
    cell->timeLabel()->setText(textValueForKey(m, "datetime"));
    const bool reply = textValueForKey(m, "type") == kReplyType;
    cell->nameLabel()->setText(reply ? "小帮手" : "我");
    auto bubble = kit::Image::named(reply ? "feedback_reply.png" : "feedback_talk.png");
    // Made stretchable so the one image can take whatever frame layoutSubviews gives the bubble.
    cell->talkImageView()->setImage(bubble ? bubble->stretchableImage(22, 12) : nullptr);
    // Makes layoutSubviews run again, so the bubble fits the new text on a reused cell.
    cell->setNeedsLayout();
    return cell;
}
