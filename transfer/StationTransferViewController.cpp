/*
 * Runs the station-to-station form: two text fields with a drop-down of suggested names, voice
 * input, a swap button and a search button. While a field is being edited, each keystroke
 * refilters the drop-down, which sits under that field and is sized to fit above the keyboard. A
 * tapped suggestion fills the field recorded in selectTextField_. A search trims both names,
 * requires both and sends the get_line_by_stations query; when lines come back, it announces both
 * stations and pushes the list of lines. Suggestions are read from the user defaults on a
 * background queue and handed to the drop-down on the main queue.
 */
#include "transfer/StationTransferViewController.h"

#include <cmath>

#include "bus/LineByStationViewController.h"
#include "core/PublicMessages.h"
#include "core/TarvexEngine.h"
#include "core/Voice.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Device.h"
#include "kit/ui/NavigationController.h"
#include "transfer/StationPlanViewController.h"
#include "util/ViewControllerHelpers.h"

namespace {

// Nothing in the application writes this key; the form reads it all the same.
constexpr const char* kSuggestionsKey = "StationCacheKey";
// Fixed heights, in points, used to fit the drop-down between its top and the keyboard.
constexpr double kNavigationBarHeight = 44;
constexpr double kKeyboardHeight = 216;
// The keyboard's suggestion bar.
constexpr double kKeyboardBarHeight = 34;
constexpr double kListAnimation = 0.2;

std::string trimmed(const std::string& text) { return kit::text::trim(text); }

}  // namespace

StationTransferViewController::StationTransferViewController() { setNibName("StationTransferViewController"); }

StationTransferViewController::~StationTransferViewController() {
    // The overlay lives on the navigation controller's view, which outlives the form.
    if (HUD_) HUD_->removeFromSuperview();
}

void StationTransferViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    setTitle("站站查询");
    configureBackground(*this);
    configureLeftBarButtonUniformly(*this);

    startTextField_ = outlet<kit::TextField>("startTextField");
    endTextField_ = outlet<kit::TextField>("endTextField");
    // One delegate serves both fields; the editing callbacks tell them apart by pointer or through
    // selectTextField_.
    auto delegate = std::static_pointer_cast<kit::TextFieldDelegate>(self<StationTransferViewController>());
    for (const auto& field : {startTextField_, endTextField_})
        if (field) field->setDelegate(delegate);

    // Starts with zero height, so it stays invisible until a field begins editing.
    ddList_ = kit::make<DDList>(kit::Rect(kListX, 44, kListWidth, 0));
    ddList_->setDelegate(std::static_pointer_cast<PassValueDelegate>(self<StationTransferViewController>()));
    ddList_->setShowAll(false);
    view()->addSubview(ddList_);

    // Names set before the view loads prefill the fields; an empty name leaves its field as the
    // nib has it.
    if (!startNode_.empty() && startTextField_) startTextField_->setText(startNode_);
    if (!endNode_.empty() && endTextField_) endTextField_->setText(endNode_);

    auto nav = navigationController();
    auto host = nav ? nav->view() : view();
    HUD_ = kit::make<kit::ProgressHUD>(host.get());
    HUD_->setLabelText("请稍候...");
    host->addSubview(HUD_);

    loadSuggestions();
}

void StationTransferViewController::loadSuggestions() {
    std::weak_ptr<StationTransferViewController> weak = weakSelf<StationTransferViewController>();
    kit::dispatch::async(kit::dispatch::Priority::Default, [weak] {
        kit::Array stored = kit::UserDefaults::standard().arrayForKey(kSuggestionsKey);
        // With nothing stored, the drop-down keeps its current list.
        if (stored.empty()) return;
        // A stored entry that is not a text is offered as an empty row.
        std::vector<std::string> candidates;
        for (const kit::Value& entry : stored) candidates.push_back(entry.isString() ? entry.asString() : "");
        // The list is handed over on the main queue; the weak capture drops it if the form has
        // closed.
        kit::dispatch::main([weak, candidates = std::move(candidates)]() mutable {
            if (auto screen = weak.lock()) screen->ddList_->setAlls(std::move(candidates));
        });
    });
}

std::function<void(kit::Control&)> StationTransferViewController::actionNamed(const std::string& name) {
    std::weak_ptr<StationTransferViewController> weak = weakSelf<StationTransferViewController>();
    // Wraps a no-argument member function in a handler that holds the screen weakly. showVoice
    // needs the sender, so it gets its own lambda.
    auto run = [weak](void (StationTransferViewController::*action)()) {
        return [weak, action](kit::Control&) {
            if (auto screen = weak.lock()) ((*screen).*action)();
        };
    };
    if (name == "showVoice:")
        return [weak](kit::Control& sender) {
            if (auto screen = weak.lock()) screen->showVoice(sender);
        };
    if (name == "replaceAddress:") return run(&StationTransferViewController::replaceAddress);
    if (name == "searchText:") return run(&StationTransferViewController::searchText);
    if (name == "hideKeyWindow:") return run(&StationTransferViewController::hideKeyWindow);
    // Any other name gets no handler.
    return nullptr;
}

// ---- Editing -------------------------------------------------------------------

void StationTransferViewController::filterSuggestions(std::string text) {
    ddList_->setSearchText(std::move(text));
    ddList_->updateData();
}

void StationTransferViewController::setDDListHidden(bool hidden) {
    kit::Rect frame = ddList_->frame();
    double height = 0;
    if (!hidden) {
        double screen = kit::Device::current().applicationFrame().height();
        // The room is the screen height less the bar, the list's top, the keyboard and its bar,
        // truncated. A 460-point screen with the list at y 100 leaves 460 - 44 - 100 - 216 - 34 =
        // 66, and the list's height comes from heightShowing given that room.
        height = ddList_->heightShowing(
            std::trunc(screen - kNavigationBarHeight - frame.y() - kKeyboardHeight - kKeyboardBarHeight));
    }
    frame.size.height = height;
    // Hiding only sets the height to 0; the list stays in the view.
    kit::View::animate(kListAnimation, [&] { ddList_->setFrame(frame); });
}

void StationTransferViewController::textFieldDidBeginEditing(kit::TextField& textField) {
    // Held weakly, so passValueIndex knows which field to fill; textFieldDidEndEditing clears it.
    selectTextField_ = std::static_pointer_cast<kit::TextField>(textField.self());
    filterSuggestions(textField.text());
    kit::Rect frame = ddList_->frame();
    // The list moves under the edited field before it is resized, because setDDListHidden measures
    // the room from the list's top.
    frame.origin.y = &textField == startTextField_.get() ? kListYUnderStart : kListYUnderEnd;
    ddList_->setFrame(frame);
    setDDListHidden(false);
}

bool StationTransferViewController::shouldChangeCharactersInRange(kit::TextField& textField, kit::TextRange range,
                                                                  const std::string& replacement) {
    // The edit is applied to a UTF-16 copy because range counts UTF-16 units. The clamps keep an
    // overlong range from throwing: text "ab" with range {5, 3} inserts at 2 and removes nothing.
    std::u16string text = kit::text::toUtf16(textField.text());
    size_t from = std::min(range.location, text.size());
    text.replace(from, std::min(range.length, text.size() - from), kit::text::toUtf16(replacement));
    filterSuggestions(kit::text::fromUtf16(text));
    setDDListHidden(false);
    // The field then applies the edit itself; the filter above already ran on the resulting text.
    return true;
}

bool StationTransferViewController::textFieldShouldClear(kit::TextField&) {
    // Clearing shows the list filtered by empty text.
    filterSuggestions("");
    setDDListHidden(false);
    return true;
}

bool StationTransferViewController::textFieldShouldReturn(kit::TextField& textField) {
    textField.resignFirstResponder();
    return true;
}

void StationTransferViewController::textFieldDidEndEditing(kit::TextField&) {
    setDDListHidden(true);
    selectTextField_.reset();
}

void StationTransferViewController::passValueIndex(int index) {
    const auto& results = ddList_->resultList();
    auto field = selectTextField_.lock();
    // An index outside the filtered results, or no field being edited, is ignored.
    if (index < 0 || size_t(index) >= results.size() || !field) return;
    field->setText(results[size_t(index)]);
    // Resigning ends editing, and textFieldDidEndEditing then hides the list.
    field->resignFirstResponder();
}

void StationTransferViewController::hideKeyWindow() {
    setDDListHidden(true);
    for (const auto& field : {startTextField_, endTextField_})
        if (field) field->resignFirstResponder();
}

// ---- Buttons -------------------------------------------------------------------

void StationTransferViewController::showVoice(kit::Control& sender) {
    hideKeyWindow();
    // The sender's tag picks the field once the recognised text arrives; any tag other than
    // kStartVoiceTag fills the end field.
    btnTag_ = sender.tag();
    std::weak_ptr<StationTransferViewController> weak = weakSelf<StationTransferViewController>();
    Voice::sharedVoice()->showInView(view(), [weak](const std::string& text) {
        auto screen = weak.lock();
        if (!screen) return;
        auto& field = screen->btnTag_ == kStartVoiceTag ? screen->startTextField_ : screen->endTextField_;
        if (field) field->setText(text);
    });
}

void StationTransferViewController::replaceAddress() {
    // Without both fields nothing is swapped.
    if (!startTextField_ || !endTextField_) return;
    std::string start = startTextField_->text();
    startTextField_->setText(endTextField_->text());
    endTextField_->setText(std::move(start));
}

void StationTransferViewController::searchText() {
    hideKeyWindow();
    // Names are trimmed before the checks and the request, so a name of only blanks counts as
    // empty.
    const std::string start = trimmed(startTextField_ ? startTextField_->text() : "");
    const std::string end = trimmed(endTextField_ ? endTextField_->text() : "");
    if (start.empty()) {
        Public::alertOK("", "请输入起点");
        if (startTextField_) startTextField_->becomeFirstResponder();
    }
    if (end.empty()) {
        Public::alertOK("", "请输入终点");
        if (endTextField_) endTextField_->becomeFirstResponder();
    }
    // Nothing is sent unless both names are non-empty.
    if (start.empty() || end.empty()) return;

    HUD_->show(true);
    kit::Value params = kit::Value::dictionary(
        {{"method", "get_line_by_stations"}, {"begin_station", start}, {"end_station", end}, {"mapType", ""}});
    std::weak_ptr<StationTransferViewController> weak = weakSelf<StationTransferViewController>();
    // start and end are captured by value, so editing the fields while the request is pending does
    // not change what searchFinished receives.
    TarvexEngine::shareEngine()->pathURL(TarvexEngine::busOperationURL(), params, "GET", {}, this,
                                         [weak, start, end](const ApiResult& reply) {
                                             auto screen = weak.lock();
                                             if (!screen) return;
                                             screen->HUD_->hide(true);
                                             // The client has shown its toast.
                                             if (!reply.ok()) return;
                                             screen->searchFinished(start, end, reply.data());
                                         });
}

void StationTransferViewController::searchFinished(const std::string& start, const std::string& end,
                                                   const kit::Value& lines) {
    // When no lines come back, the form stays on screen with an alert and nothing is posted.
    if (!lines.isArray() || lines.size() == 0) {
        Public::alertOK("", "无线路直达,请重新输入");
        return;
    }
    // The station tab counts both stations as used.
    auto& center = kit::NotificationCenter::defaultCenter();
    center.post(kStationUpdateDataNotification, kit::Value(start));
    center.post(kStationUpdateDataNotification, kit::Value(end));

    auto list = kit::make<StationPlanViewController>();
    list->setStartNode(start);
    list->setEndNode(end);
    // The list receives the raw entries and sorts them itself when its view loads.
    list->setDatas(lines.asArray());
    if (auto nav = navigationController()) nav->pushViewController(list, true);
}
