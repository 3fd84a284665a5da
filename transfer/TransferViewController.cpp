/*
 * Runs the transfer form, in which two text fields are backed by two endpoint objects, a
 * suggestion list is fed from the per-city search history, and a route search opens either the
 * plan list or a list of candidates. Editing flows through the text field callbacks: starting an
 * edit reloads the history and moves the list under the active field, each keystroke refilters the
 * list, and the end of an edit copies the field's text into its endpoint. Voice input, the map
 * picker and candidate picks also write both an endpoint and its field. `searchText` saves typed
 * names, checks the position fix, starts the search and arms a timeout overlay. The `searching_`
 * flag links the one answer to that run, and the `isSearch_` flag makes the next appearance search
 * again.
 */
#include "transfer/TransferViewController.h"

#include <algorithm>
#include <cmath>

#include "app/ASTableViewController.h"
#include "core/Cache.h"
#include "core/LocationManager.h"
#include "core/PublicCity.h"
#include "core/PublicDevice.h"
#include "core/PublicMessages.h"
#include "core/PublicStatistics.h"
#include "core/Voice.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Text.h"
#include "kit/map/PlaceCandidate.h"
#include "kit/map/TransitSearchError.h"
#include "kit/ui/Control.h"
#include "kit/ui/Device.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHUD.h"
#include "transfer/PlanListViewController.h"
#include "transfer/PoiListViewController.h"
#include "transfer/SelectMapViewController.h"

namespace {

// Where the suggestion list hangs: under the start field or under the end field.
constexpr double kListX = 54, kListWidth = 214;
// These are only y positions, applied when editing begins; the list's initial y of 44 and height
// of 0 last until the first edit.
constexpr double kListUnderStart = 64, kListUnderEnd = 116;
// Room the list leaves below itself for the bar over the keyboard.
constexpr double kListBottomMargin = 34;

// History is kept per city, so a change of city reads and writes a different list.
std::string historyKey() { return Public::perCityKey(kStationSearchCacheKey); }

// Only these two names carry a position that the text cannot rebuild, so they are never saved as
// history and the end of an edit keeps their coordinate.
bool keepsPosition(const std::string& name) {
    return name == TransferViewController::kMyLocation || name == TransferViewController::kPointOnMap;
}

void toast(const char* text) { Public::alertOK("", text); }

}  // namespace

TransferViewController::TransferViewController() { setNibName("TransferViewController"); }

TransferViewController::~TransferViewController() {
    // A pending timeout is invalidated together with the form.
    if (timer_) timer_->invalidate();
}

void TransferViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    setTitle("换乘查询");
    configureBackground(*this);

    // The endpoints start empty; `replaceAddress` swaps these pointers, and the plan list receives
    // these same objects.
    startNode_ = kit::make<kit::TransitEndpoint>();
    endNode_ = kit::make<kit::TransitEndpoint>();
    startTextField_ = outlet<kit::TextField>("startTextField");
    endTextField_ = outlet<kit::TextField>("endTextField");
    // Either outlet may be missing from the layout, so the delegate is set only on the fields that
    // exist.
    for (const auto& field : {startTextField_, endTextField_})
        if (field) field->setDelegate(weakSelf<TransferViewController>());

    startLocating();

    // A height of 0 keeps the list hidden; x and width stay fixed, while y is set per field once
    // editing begins.
    ddList_ = kit::make<DDList>(kit::Rect(kListX, 44, kListWidth, 0));
    ddList_->setDelegate(weakSelf<TransferViewController>());
    view()->addSubview(ddList_);
    loadHistory();

    // One overlay is created here and reused by every search.
    HUD_ = kit::make<kit::ProgressHUD>(view().get());
    view()->addSubview(HUD_);
    HUD_->setLabelText("请稍候...");

    // The form is the search delegate; `viewWillDisappear` clears this and `viewWillAppear` sets
    // it again.
    baiduSearch_ = kit::make<kit::TransitSearch>();
    baiduSearch_->setDelegate(weakSelf<TransferViewController>());
}

void TransferViewController::startLocating() {
    // The locator answers once (its first good fix) and stops, so an empty start is
    // filled at most once while the form lives.
    std::weak_ptr<TransferViewController> weak = weakSelf<TransferViewController>();
    LocationManager::sharedManager()->startUpdatingLocationWithSuccessHandler([weak](const kit::Location& fix) {
        auto self = weak.lock();
        // The handler returns when the field already has text, so a name typed or picked before
        // the first fix survives.
        if (!self || !self->startTextField_ || !self->startTextField_->text().empty()) return;
        self->startTextField_->setText(kMyLocation);
        self->startNode_->setName(kMyLocation);
        // The fix is converted into the map service's coordinates before it becomes the start's
        // position, which lets `searchText`'s check for "my location" pass.
        self->baiduCoordinate_ = Public::baiduCoorForWgs84(fix.coordinate());
        self->startNode_->setPosition(self->baiduCoordinate_);
    });
}

void TransferViewController::viewWillAppear(bool animated) {
    kit::ViewController::viewWillAppear(animated);
    // A tab root brings back the shell's bar that pushed screens slide away.
    kit::NotificationCenter::defaultCenter().post(kBringCustomTabBarToFrontNotification);
    // This restores the delegate that `viewWillDisappear` removed.
    baiduSearch_->setDelegate(weakSelf<TransferViewController>());
}

void TransferViewController::viewDidAppear(bool animated) {
    kit::ViewController::viewDidAppear(animated);
    // Back from the candidate list: the chosen place is set, so the search runs again
    // and may offer the other end's candidates next.
    if (isSearch_) {
        // The flag is cleared before the search so that a failed search does not repeat on the
        // next appearance.
        isSearch_ = false;
        searchText();
    }
}

void TransferViewController::viewWillDisappear(bool animated) {
    kit::ViewController::viewWillDisappear(animated);
    baiduSearch_->setDelegate({});
    // The delegate comes back with the form; an answer that arrives after that still
    // belongs to a search the rider left.
    dropSearch();
}

// Maps each layout action name, colon included, to a closure that holds the form weakly, so a
// control that outlives the form does nothing; an unknown name gets `nullptr`.
std::function<void(kit::Control&)> TransferViewController::actionNamed(const std::string& name) {
    std::weak_ptr<TransferViewController> weak = weakSelf<TransferViewController>();
    auto bind = [weak](void (TransferViewController::*action)()) {
        return [weak, action](kit::Control&) {
            if (auto self = weak.lock()) ((*self).*action)();
        };
    };
    auto bindSender = [weak](void (TransferViewController::*action)(kit::Control&)) {
        return [weak, action](kit::Control& sender) {
            if (auto self = weak.lock()) ((*self).*action)(sender);
        };
    };
    if (name == "showVoice:") return bindSender(&TransferViewController::showVoice);
    if (name == "goEditMap:") return bindSender(&TransferViewController::goEditMap);
    if (name == "replaceAddress:") return bind(&TransferViewController::replaceAddress);
    if (name == "searchText:") return bind(&TransferViewController::searchText);
    if (name == "hideKeyWindow:") return bind(&TransferViewController::hideKeyWindow);
    return nullptr;
}

// --- Editing ---

// The form lives as long as its tab: the history is read again whenever a field is
// edited, so that places searched since (and a change of city) reach the suggestions.
void TransferViewController::loadHistory() {
    std::vector<std::string> history;
    // Entries that are not strings are skipped.
    for (const auto& entry : Cache::sharedCache()->cacheWithKey(historyKey()))
        if (entry.isString()) history.push_back(entry.asString());
    ddList_->setAlls(std::move(history));
}

void TransferViewController::showSuggestions(const std::string& text) {
    ddList_->setSearchText(text);
    ddList_->updateData();
}

void TransferViewController::setDDListHidden(bool hidden) {
    const kit::Rect frame = ddList_->frame();
    double height = 0;
    if (!hidden) {
        const double applicationHeight = kit::Device::current().applicationFrame().height();
        // This is the room between the list's top and the keyboard. For example, an application
        // height of 460, a bar of 44, a list y of 64, a keyboard of 216 and a margin of 34 give
        // 102, and `trunc` drops any fraction before `heightShowing` picks the shown height within
        // it.
        height = ddList_->heightShowing(std::trunc(applicationHeight - kit::Device::current().navigationBarHeight -
                                                   frame.y() - kit::Keyboard::height - kListBottomMargin));
    }
    std::weak_ptr<DDList> list = ddList_;
    // The frame captured before the animation keeps x, y and width; only the height animates.
    kit::View::animate(0.2, [list, frame, height] {
        if (auto l = list.lock()) l->setFrame({frame.x(), frame.y(), frame.width(), height});
    });
}

void TransferViewController::textFieldDidBeginEditing(kit::TextField& textField) {
    // Any field that is not the start field counts as the end field.
    const bool isStart = &textField == startTextField_.get();
    selectTextField_ = isStart ? startTextField_ : endTextField_;
    loadHistory();
    showSuggestions(textField.text());
    const kit::Rect frame = ddList_->frame();
    // The list moves under the active field before it is unhidden, because `setDDListHidden`
    // measures its height from this y.
    ddList_->setFrame({frame.x(), isStart ? kListUnderStart : kListUnderEnd, frame.width(), frame.height()});
    setDDListHidden(false);
}

bool TransferViewController::shouldChangeCharactersInRange(kit::TextField& textField, kit::TextRange range,
                                                           const std::string& replacement) {
    // The range counts UTF-16 units, so the text is edited in UTF-16 and both ends are clamped.
    // For example, text "ab" with range {5,3} gives location 2 and length 0, which appends the
    // replacement.
    std::u16string text = kit::text::toUtf16(textField.text());
    const size_t location = std::min(range.location, text.size());
    text.replace(location, std::min(range.length, text.size() - location), kit::text::toUtf16(replacement));
    showSuggestions(kit::text::fromUtf16(text));
    setDDListHidden(false);
    // The field still applies the change itself; only the suggestions use the predicted text.
    return true;
}

bool TransferViewController::textFieldShouldClear(kit::TextField&) {
    // An empty filter offers the whole history.
    showSuggestions("");
    setDDListHidden(false);
    return true;
}

bool TransferViewController::textFieldShouldReturn(kit::TextField& textField) {
    textField.resignFirstResponder();
    return true;
}

void TransferViewController::textFieldDidEndEditing(kit::TextField& textField) {
    setDDListHidden(true);
    // Only the field that was edited changes its endpoint: the other may hold a place
    // picked from candidates or on the map, whose position must survive.
    std::shared_ptr<kit::TransitEndpoint> node;
    if (&textField == startTextField_.get()) node = startNode_;
    else if (&textField == endTextField_.get()) node = endNode_;
    if (node) {
        node->setName(textField.text());
        // `{0,0}` is how `goEditMap` recognises an endpoint without a position.
        if (!keepsPosition(textField.text())) node->setPosition({0, 0});
    }
    // After this, a late `passValueIndex` finds no field and does nothing.
    selectTextField_.reset();
}

void TransferViewController::passValueIndex(int index) {
    const auto& results = ddList_->resultList();
    auto field = selectTextField_.lock();
    // A missing field or an out-of-range index is ignored.
    if (!field || index < 0 || size_t(index) >= results.size()) return;
    field->setText(results[size_t(index)]);
    // Resigning ends the edit, which hides the list and writes the chosen name into the endpoint.
    field->resignFirstResponder();
}

void TransferViewController::hideKeyWindow() {
    setDDListHidden(true);
    // Resigning runs the end of editing only for a field that was being edited.
    startTextField_->resignFirstResponder();
    endTextField_->resignFirstResponder();
}

// --- Buttons ---

void TransferViewController::showVoice(kit::Control& sender) {
    // Any edit in progress ends first, so typed text reaches its endpoint before the spoken text
    // replaces a field.
    hideKeyWindow();
    btnTag_ = sender.tag();
    std::weak_ptr<TransferViewController> weak = weakSelf<TransferViewController>();
    Voice::sharedVoice()->showInView(view(), [weak](const std::string& text) {
        auto self = weak.lock();
        if (!self) return;
        const auto& field = self->btnTag_ == 2 ? self->startTextField_ : self->endTextField_;
        field->setText(text);
        // Calling the end-of-edit handler directly updates the endpoint exactly as typing would,
        // and it also clears the active field.
        self->textFieldDidEndEditing(*field);
    });
}

void TransferViewController::replaceAddress() {
    // What is being typed belongs to its endpoint before the endpoints change places.
    hideKeyWindow();
    // The whole endpoint objects change places, positions included, and both fields are then
    // rewritten from them.
    std::swap(startNode_, endNode_);
    startTextField_->setText(startNode_->name());
    endTextField_->setText(endNode_->name());
}

void TransferViewController::goEditMap(kit::Control& sender) {
    auto picker = kit::make<SelectMapViewController>();
    // A tag other than 0 or 1 opens the picker with no title and no starting coordinate.
    picker->setInd(sender.tag());
    picker->setDelegate(weakSelf<TransferViewController>());
    std::shared_ptr<kit::TransitEndpoint> node;
    if (sender.tag() == 0) {
        picker->setTitle("设置起点");
        node = startNode_;
    } else if (sender.tag() == 1) {
        picker->setTitle("设置终点");
        node = endNode_;
    }
    // A position counts only when both parts are non-zero.
    if (node && node->position().latitude != 0 && node->position().longitude != 0)
        picker->setCoordinate(node->position());
    pushHidingBars(picker);
}

void TransferViewController::didPickCandidate(bool start, const kit::PlaceCandidate& candidate) {
    settleEndpoint(start, candidate.name(), candidate.position());
    // Only a candidate pick asks for a new search; a point picked on the map waits for the rider.
    isSearch_ = true;
}

void TransferViewController::didPickPoint(bool start, kit::Coordinate2D position) {
    settleEndpoint(start, kPointOnMap, position);
}

void TransferViewController::settleEndpoint(bool start, const std::string& name, kit::Coordinate2D position) {
    const auto& node = start ? startNode_ : endNode_;
    node->setName(name);
    node->setPosition(position);
    (start ? startTextField_ : endTextField_)->setText(name);
}

void TransferViewController::pushHidingBars(const std::shared_ptr<kit::ViewController>& screen) {
    // Both the system bottom bar and the shell's custom bar are hidden; `viewWillAppear` posts the
    // notice that brings the custom bar back.
    screen->setHidesBottomBarWhenPushed(true);
    kit::NotificationCenter::defaultCenter().post(kHideCustomTabBarNotification);
    // Without a navigation controller, the bar notice is still posted but nothing is pushed.
    if (auto navigation = navigationController()) navigation->pushViewController(screen, true);
}

// --- Search ---

void TransferViewController::searchText() {
    // Ending the edits first makes both endpoints hold their fields' current text before the
    // history and checks run.
    hideKeyWindow();

    // The history is written before the position check, so a failed check still keeps
    // what was typed.
    for (const auto& field : {startTextField_, endTextField_}) {
        const std::string& text = field->text();
        if (!text.empty() && !keepsPosition(text)) Cache::sharedCache()->saveCacheWithKeyAndValue(historyKey(), text);
    }
    Public::event("transferSearch");

    for (const auto& node : {startNode_, endNode_}) {
        // Only "my location" without a fix stops the search; other names go ahead even without a
        // position.
        if (node->name() == kMyLocation && !node->hasPosition()) {
            toast("当前位置定位失败");
            return;
        }
    }
    // A search that is refused shows a toast and leaves `searching_` false, with no overlay and no
    // timer.
    if (!baiduSearch_->search(Public::cityName(), *startNode_, *endNode_)) {
        toast("搜索失败!");
        return;
    }
    // The flag is set only once the search is accepted; answers that arrive while it is false are
    // ignored.
    searching_ = true;
    HUD_->show(true);
    timer_ = kit::Timer::scheduledTimer(kSearchTimeout, weakSelf<TransferViewController>().lock(),
                                        &TransferViewController::HUDTimeOut);
}

void TransferViewController::HUDTimeOut(kit::Timer&) {
    // The timer has already fired, so it is dropped and `hideHUD` will not invalidate it again;
    // `searching_` stays set.
    timer_.reset();
    // The search goes on: an answer that still comes is handled as usual.
    for (const auto& hud : kit::ProgressHUD::allHUDsForView(view().get())) {
        hud->hide(true);
        toast("查询超时");
    }
}

void TransferViewController::hideHUD() {
    HUD_->hide(true);
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void TransferViewController::dropSearch() {
    // With no search pending, this leaves the overlay and the timer untouched.
    if (!searching_) return;
    searching_ = false;
    hideHUD();
}

void TransferViewController::didGetTransitResult(kit::TransitSearch& search,
                                                 const std::shared_ptr<kit::TransitResult>& result, int errorCode) {
    // Answers from another search object, after `dropSearch` or after a first answer are all
    // dropped.
    if (&search != baiduSearch_.get() || !searching_) return;
    searching_ = false;
    hideHUD();
    switch (errorCode) {
        case kit::TransitSearchError::kNone: {
            auto plans = kit::make<PlanListViewController>();
            plans->setPlans(result->plans());
            // The plan list shares the form's endpoint objects rather than receiving copies.
            plans->setStartNode(startNode_);
            plans->setEndNode(endNode_);
            pushHidingBars(plans);
            break;
        }
        case kit::TransitSearchError::kAmbiguousPlace: {
            if (!result) {
                toast("搜索结果未找到");
                break;
            }
            auto candidates = kit::make<PoiListViewController>();
            candidates->setDelegate(weakSelf<TransferViewController>());
            // The start's candidates are offered when it has two or more; otherwise the end's are.
            // The search that follows the pick may then offer the other end's.
            if (result->startCandidates().size() >= 2) {
                candidates->setType(0);
                candidates->setDatas(result->startCandidates());
                candidates->setTitle("选择起点");
            } else {
                candidates->setType(1);
                candidates->setDatas(result->endCandidates());
                candidates->setTitle("选择终点");
            }
            pushHidingBars(candidates);
            break;
        }
        case kit::TransitSearchError::kNotFound: toast("搜索结果未找到"); break;
        default: toast("搜索失败!"); break;
    }
}

void TransferViewController::back() {
    // The timer is stopped before the shared back handling leaves the form.
    if (timer_) timer_->invalidate();
    timer_.reset();
    ::back(*this);
}
