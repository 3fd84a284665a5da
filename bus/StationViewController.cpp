/*
 * Runs the station search tab. Its main table lists either frequent stations, read from a per-city
 * counting cache and sorted on their count, or nearby stations fetched from the bus API around the
 * rider's position. The active list is tracked in currentTag_ and shown by a sliding marker. A
 * search bar in the header drives a search display controller whose results table lists
 * suggestions fetched as the text changes; a sequence number drops answers to older text. Picking
 * a name from either table, or entering one by voice, leads to search, which fetches the lines
 * through that station and pushes a LineByStationViewController. Both tables share this object as
 * data source and delegate, told apart by isResultsTable.
 */
#include "bus/StationViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "app/ASTableViewController.h"
#include "bus/LineByStationViewController.h"
#include "core/Cache.h"
#include "core/LocationManager.h"
#include "core/PublicCity.h"
#include "core/PublicDevice.h"
#include "core/PublicMessages.h"
#include "core/TarvexEngine.h"
#include "core/Voice.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Text.h"
#include "kit/ui/Device.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TableViewCell.h"
#include "util/ArrayHelpers.h"
#include "util/DictionaryHelpers.h"
#include "util/TableViewHelpers.h"
#include "util/ViewHelpers.h"

namespace {

using kit::Value;

// Every row of both tables uses this height. The delete button and the divider in the main list
// are placed from it.
constexpr double stationRowHeight = 44;
constexpr double barOffset = 20;         // the search bar's place in the header, out of search mode
constexpr double voiceButtonX = 290;     // out of search mode
// Seconds the voice button takes to slide between its two positions.
constexpr double searchModeDuration = 0.3;
constexpr double stationMarkerDuration = 0.05;
constexpr const char* queryingText = "正在查询...";

// Posts a bare notification from this screen. The tab bar notifications in this file go through
// it.
void postFromStations(const char* name) { kit::NotificationCenter::defaultCenter().post(name); }

// A GET of the bus API's operation endpoint for the screen, with the client's default
// toast on failure.
void request(const kit::Object& screen, Value parameters, TarvexEngine::Completion completion) {
    TarvexEngine::shareEngine()->pathURL(TarvexEngine::busOperationURL(), parameters, "GET", {}, &screen,
                                         std::move(completion));
}

// What a list entry shows: a name, or the digits of a name the server sent as a number.
std::string displayText(const Value& name) {
    // A name that is neither a string nor a number, such as null, shows as empty text.
    if (name.isString()) return name.asString();
    return name.isNumber() ? name.description() : std::string();
}

// The names of a reply's entries once each, the first occurrence kept, in reply order
// (both sides of a street have a stop of the same name). Seen names are kept in a hash
// set, so a reply of any length is read in linear time.
kit::Array namesOnce(const Value& reply, std::string_view key) {
    kit::Array names;
    std::unordered_set<std::string> seen;
    seen.reserve(reply.size());
    for (const Value& station : reply.asArray()) {
        Value name = getStringValueForKey(station, key, Value(""));
        // One key per value as the values compare: a number as its integer or its
        // shortest exact digits (1 and 1.0 are one name), anything else as its JSON.
        std::string id;
        if (name.isString()) {
            id = "s" + name.asString();
        } else if (name.isNumber()) {
            const double d = name.asDouble();
            // Worked example: 3 and 3.0 both become "n3", while 2.5 goes through %.17g. A whole
            // value outside the int64 range, such as 1e19, is also printed with %.17g, so no
            // out-of-range cast happens. The s/n/j prefixes keep the string "3" apart from the
            // number 3.
            id = name.isInteger() ? "n" + std::to_string(name.asInt64())
                 : d == std::trunc(d) && std::fabs(d) < 9.2e18 ? "n" + std::to_string(int64_t(d))
                                                                : "n" + kit::text::format("%.17g", d);
        } else {
            id = "j" + name.toJSON();
        }
        // insert reports false for a key already seen, so only the first occurrence is appended,
        // with its original Value (string or number).
        if (seen.insert(std::move(id)).second) names.push_back(std::move(name));
    }
    return names;
}

// The station name of a notification: a text, as the lines screens send it.
std::optional<std::string> notifiedName(const kit::Notification& notification) {
    // A plain std::string object is tried first, then a string Value. Anything else gives no name,
    // and updateData ignores the notification.
    if (auto text = std::any_cast<std::string>(&notification.object)) return *text;
    if (auto value = notification.valueObject(); value && value->isString()) return value->asString();
    return std::nullopt;
}

}  // namespace

// Scoped per city, so each city keeps its own frequent list.
std::string StationViewController::frequentStationsKey() { return Public::perCityKey(kStationUseCacheKey); }

StationViewController::StationViewController() { setNibName("StationViewController"); }

std::function<void(kit::Control&)> StationViewController::actionNamed(const std::string& name) {
    std::weak_ptr<StationViewController> weak = weakSelf<StationViewController>();
    if (name == "selectedSegment:")
        return [weak](kit::Control& sender) {
            if (auto screen = weak.lock()) screen->selectedSegment(sender);
        };
    return nullptr;
}

void StationViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    headerView_ = outlet<kit::View>("headerView");
    firstLabel_ = outlet<kit::Label>("firstLabel");
    secondLabel_ = outlet<kit::Label>("secondLabel");
    selectedImageView_ = outlet<kit::ImageView>("selectedImageView");
    // Stations reported through this notification raise their use count; see updateData.
    kit::NotificationCenter::defaultCenter().addObserver(self<StationViewController>(), kStationUpdateDataNotification,
                                                         &StationViewController::updateData);
    // The navigation bar's title only: the tab keeps its own.
    navigationItem()->setTitle("站点查询");

    double headerHeight = 0;
    if (headerView_) {
        // The header is pinned to the left edge, and its height decides where the main table
        // starts.
        kit::Rect frame = headerView_->frame();
        frame.origin.x = 0;
        headerView_->setFrame(frame);
        headerView_->setBackgroundColor(kit::Color::clear());
        headerHeight = frame.height();
    }
    // Worked example: a 460-point application frame with an 80-point header leaves 460 − 44 − 49 −
    // 80 − 20 = 267 points of table. Without a header, the table starts at 0.
    const double height = kit::Device::current().applicationFrame().height() - 44 - 49 - headerHeight - 20;
    tableView_ = tableViewWithFrame({10, headerHeight, 300, height}, kit::TableViewStyle::Plain, nullptr,
                                    weakSelf<StationViewController>(), weakSelf<StationViewController>());
    tableView_->setBounces(false);
    tableView_->setBackgroundColor(kit::Color::clear());
    tableView_->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    if (systemVersion() >= 7.0) tableView_->setSeparatorInset({});
    view()->addSubview(tableView_);
    if (firstLabel_) firstLabel_->setTextColor(selectedColor());

    // Marks the frequent segment before anything loads. This does nothing if currentTag_ already
    // holds frequentTag.
    setCurrentTag(frequentTag);
    auto host = navigationController() ? navigationController()->view() : view();
    hud_ = kit::make<kit::ProgressHUD>(host.get());
    hud_->setLabelText(queryingText);
    host->addSubview(hud_);
    initSearch();
    // The first load waits for the next main-queue turn, after viewDidLoad has returned, and is
    // skipped if the screen is gone.
    kit::dispatch::main([weak = weakSelf<StationViewController>()] {
        if (auto screen = weak.lock()) screen->loadData(frequentTag);
    });
}

void StationViewController::initSearch() {
    // Starts barOffset down inside the header. Search mode moves it to 0, and ending search moves
    // it back.
    searchBar_ = searchBarWithFrame({0, barOffset, 320, 44}, true, kit::TextFieldViewMode::WhileEditing);
    // The driver finds it by this name, as an outlet.
    searchBar_->setName("searchBar");
    searchBar_->setDelegate(weakSelf<StationViewController>());
    searchBar_->setPlaceholder("请输入站点名称");
    searchBar_->setBackgroundColor(kit::Color::clear());
    searchBar_->setBarTintColor(kit::Color::clear());
    (headerView_ ? headerView_ : view())->addSubview(searchBar_);

    voiceBtn_ = buttonWithFrame({voiceButtonX, 10, 12, 24}, weakSelf(),
                                [weak = weakSelf<StationViewController>()](kit::Control&) {
                                    if (auto screen = weak.lock()) screen->showVoice();
                                },
                                kit::Image::named("home_v.png"));
    // The voice button sits inside the search bar, so it moves with the bar. setVoiceButtonX
    // slides it sideways.
    searchBar_->addSubview(voiceBtn_);

    // This screen is the contents controller, the delegate and the results data source and
    // delegate. The same table methods therefore serve both tables.
    searchDisplay_ = kit::make<kit::SearchDisplayController>(searchBar_, weakSelf<StationViewController>());
    searchDisplay_->setDelegate(weakSelf<StationViewController>());
    searchDisplay_->setSearchResultsDataSource(weakSelf<StationViewController>());
    searchDisplay_->setSearchResultsDelegate(weakSelf<StationViewController>());
    hideEmptyCells(*searchDisplay_->searchResultsTableView());
    if (systemVersion() >= 7.0) searchDisplay_->searchResultsTableView()->setSeparatorInset({});
}

void StationViewController::viewWillAppear(bool animated) {
    kit::ViewController::viewWillAppear(animated);
    // While search mode is active the custom bar stays hidden. Before system 7.0 the system tab
    // bar is also hidden, by resizing the tab controller's content.
    if (searchDisplay_ && searchDisplay_->isActive()) {
        postFromStations(kHideCustomTabBarNotification);
        if (systemVersion() < 7.0) makeTabBarHidden(true);
    } else {
        // A tab root brings back the shell's bar that pushed screens slide away.
        postFromStations(kBringCustomTabBarToFrontNotification);
    }
}

// ---- The main list --------------------------------------------------------------

void StationViewController::selectedSegment(kit::Control& sender) {
    // A tap on the segment already shown does nothing.
    if (sender.tag() == currentTag_) return;
    // The overlay opens for either segment. The nearby list closes it from its location or request
    // handlers.
    hud_->show(true);
    loadData(sender.tag());
    // The frequent list is at hand; only the nearby one waits for the position.
    if (sender.tag() == frequentTag) hideHUD();
}

void StationViewController::loadData(int tag) {
    if (tag == frequentTag) {
        // Entries that are not dictionaries are skipped, and a dictionary without a name adds an
        // empty string. An empty cache leaves datas_ empty, so the placeholder row shows.
        kit::Array entries =
            sortedArrayUsingDescriptorWithKey(Cache::sharedCache()->cacheWithKey(frequentStationsKey()), "count", false);
        datas_ = Value::array();
        for (const Value& entry : entries)
            if (entry.isDictionary()) datas_.append(getStringValueForKey(entry, "name", Value("")));
        setCurrentTag(frequentTag);
        scrollToTopAndReload(*tableView_);
        return;
    }
    // A tag that is neither frequent nor nearby is ignored.
    if (tag != nearbyTag) return;
    hud_->setLabelText("定位中...");
    std::weak_ptr<StationViewController> weak = weakSelf<StationViewController>();
    // The overlay stays up through the location fix and the request. The failure handler hides it
    // at once; otherwise requestNearby hides it once the reply is shown.
    LocationManager::sharedManager()->startUpdatingLocationWithSuccessHandler(
        [weak](const kit::Location& location) {
            if (auto screen = weak.lock()) screen->requestNearby(location);
        },
        [weak](const std::optional<kit::LocationError>&) {
            auto screen = weak.lock();
            if (!screen) return;
            screen->hideHUD();
            Public::alertOK("", "定位失败");
        });
}

void StationViewController::requestNearby(const kit::Location& location) {
    hud_->setLabelText(queryingText);
    // The device position is converted with Public::baiduCoorForWgs84 and sent with six decimal
    // places.
    const kit::Coordinate2D position = Public::baiduCoorForWgs84(location.coordinate());
    Value parameters = Value::dictionary({{"method", "get_station_refpos"},
                                          {"lat", kit::text::format("%.6f", position.latitude)},
                                          {"lng", kit::text::format("%.6f", position.longitude)}});
    request(*this, std::move(parameters), [weak = weakSelf<StationViewController>()](const ApiResult& reply) {
        auto screen = weak.lock();
        if (!screen) return;
        // A failed or non-array reply empties the list, so the placeholder row replaces stale
        // stations. datas_ and the tag change on the callback's queue, and the reload and the
        // overlay on the main queue.
        screen->datas_ = Value(reply.ok() && reply.data().isArray() ? namesOnce(reply.data(), "name") : kit::Array());
        screen->setCurrentTag(nearbyTag);
        kit::dispatch::main([weak] {
            auto screen = weak.lock();
            if (!screen) return;
            scrollToTopAndReload(*screen->tableView_);
            screen->hideHUD();
        });
    });
}

void StationViewController::setCurrentTag(int tag) {
    // An unchanged tag leaves the marker and the colours as they are.
    if (tag == currentTag_) return;
    currentTag_ = tag;
    auto selected = tag == nearbyTag ? secondLabel_ : firstLabel_;
    auto other = tag == nearbyTag ? firstLabel_ : secondLabel_;
    // Outlets may be missing, and each step is skipped when its view is null. Only the marker's x
    // moves, to the chosen label's centre converted into the marker's superview.
    kit::View::animate(stationMarkerDuration, [&] {
        if (selectedImageView_ && selected) {
            kit::Point center = selectedImageView_->center();
            center.x = selected->convertPointTo(selected->bounds().center(), selectedImageView_->superview().get()).x;
            selectedImageView_->setCenter(center);
        }
        if (selected) selected->setTextColor(selectedColor());
        if (other) other->setTextColor(kit::Color::black());
    });
}

void StationViewController::updateData(const kit::Notification& notification) {
    auto name = notifiedName(notification);
    if (!name) return;
    // Each notified name adds one to its count in the per-city cache. The list is rebuilt only
    // while the frequent list is showing.
    Cache::sharedCache()->saveCountCacheWithKeyAndValue(frequentStationsKey(), *name);
    if (currentTag_ == frequentTag) loadData(frequentTag);
}

void StationViewController::deleteHis(kit::Control& sender) {
    // Only the frequent list shows delete buttons, so a tap reaching here while nearby is ignored.
    if (currentTag_ == nearbyTag) return;
    // The button's tag is the row it was made for. A negative tag is clamped to 0, and a row past
    // the list returns null, so nothing is deleted.
    const Value* name = objectAtTheIndex(datas_, size_t(std::max(0, sender.tag())));
    if (!name || !name->isString()) return;
    Cache::sharedCache()->deleteCountWithKey(frequentStationsKey(), name->asString());
    loadData(currentTag_);
}

void StationViewController::changeCity() {
    // After a city change, the frequent list is rebuilt from the new city's cache key.
    setCurrentTag(frequentTag);
    loadData(frequentTag);
}

// Starts the same line lookup as picking a row, with the given name.
void StationViewController::tipNextVC(const std::string& name) { search(name); }

// ---- Suggestions ----------------------------------------------------------------

void StationViewController::textChanged(const std::string& text) {
    // Ends are trimmed of spaces and tabs and inner spaces removed; for example, " West Gate "
    // becomes "WestGate".
    const std::string name = kit::text::replaceAll(kit::text::trim(text, " \t"), " ", "");
    // Every change takes a new sequence number, even one that sends no request, so any reply still
    // in flight for earlier text is dropped.
    const uint64_t query = ++latestSuggestionQuery_;
    // Text under two UTF-16 units clears the suggestions without a request. A single CJK character
    // has length 1.
    if (kit::text::utf16Length(name) <= 1) {
        stations_ = Value::array();
        return;
    }
    Value parameters = Value::dictionary({{"method", "getmatchedstations"}, {"stationname", name}, {"mapType", ""}});
    request(*this, std::move(parameters), [weak = weakSelf<StationViewController>(), query](const ApiResult& reply) {
        auto screen = weak.lock();
        // An answer to text the rider has typed on from says nothing about the text now.
        if (!screen || query != screen->latestSuggestionQuery_) return;
        const Value& result = reply.data();
        // A failed reply leaves the previous suggestions in place.
        if (!reply.ok() || !result.isArray()) return;
        screen->stations_ = Value(namesOnce(result, "station_name"));
        kit::dispatch::main([weak] {
            auto screen = weak.lock();
            if (!screen) return;
            // The no-results text shows only when the reply held no names. Otherwise it is
            // cleared.
            screen->changeNoResultsText(screen->stations_.size() == 0 ? "未找到此站点" : "");
            screen->searchDisplay_->searchResultsTableView()->reloadData();
        });
    });
}

void StationViewController::changeNoResultsText(const std::string& text) {
    // The results table's subviews are searched once, on first use, for a label, which is taken as
    // the no-results label. If none is found, later calls change nothing.
    if (!lookedForNoResultLabel_) {
        lookedForNoResultLabel_ = true;
        for (const auto& subview : searchDisplay_->searchResultsTableView()->subviews()) {
            if (auto label = std::dynamic_pointer_cast<kit::Label>(subview)) {
                noResultLabel_ = label;
                break;
            }
        }
    }
    if (noResultLabel_) noResultLabel_->setText(text);
}

bool StationViewController::shouldReloadTableForSearchString(kit::SearchDisplayController&,
                                                             const std::string& searchString) {
    textChanged(searchString);
    // Below two units no request is made, so any no-results text from earlier text is cleared
    // here.
    if (kit::text::utf16Length(searchString) < 2) changeNoResultsText("");
    if (systemVersion() >= 7.0) {
        // Over the place of the shell's bar, which search mode slides away.
        const auto& results = searchDisplay_->searchResultsTableView();
        kit::Rect frame = results->frame();
        // The height runs 49 points past the bottom of this screen's view, measured from the
        // results table's own top.
        frame.size.height = view()->bounds().height() + 49 - frame.y();
        results->setFrame(frame);
    }
    return true;
}

// ---- Picking a station ----------------------------------------------------------

void StationViewController::search(const std::string& name) {
    // A name that is empty or only whitespace does nothing.
    const std::string station = kit::text::trim(name, " \t");
    if (station.empty()) return;
    showHUD(queryingText);
    Value parameters =
        Value::dictionary({{"method", "get_line_by_station"}, {"station_name", station}, {"mapType", ""}});
    request(*this, std::move(parameters), [weak = weakSelf<StationViewController>(), station](const ApiResult& reply) {
        auto screen = weak.lock();
        if (!screen) return;
        // The overlay closes on every answer, before the reply is checked.
        screen->hideHUD();
        const Value& result = reply.data();
        if (!reply.ok() || !result.isArray()) return;
        // An empty array gets an alert. A failed or non-array reply gets only the client's own
        // toast.
        if (result.asArray().empty()) {
            Public::alertOK("", "没有找到站点，请重新搜索");
            return;
        }
        auto lines = kit::make<LineByStationViewController>();
        // The bottom bar is hidden for the pushed list, and the trimmed name becomes its title.
        lines->setHidesBottomBarWhenPushed(true);
        lines->setAlls(result.asArray());
        lines->setTitle(station);
        if (auto navigation = screen->navigationController()) navigation->pushViewController(lines, true);
    });
}

// ---- Voice ----------------------------------------------------------------------

void StationViewController::showVoice() {
    // The keyboard is dismissed before the voice panel opens over the view.
    searchBar_->resignFirstResponder();
    std::weak_ptr<StationViewController> weak = weakSelf<StationViewController>();
    Voice::sharedVoice()->showInView(view(), [weak](const std::string& text) {
        // Recognised text is handled on the main queue and ignored if the screen is gone.
        kit::dispatch::main([weak, text] {
            auto screen = weak.lock();
            if (!screen) return;
            // Text put into the bar from code tells nobody: do what a rider's edit sets off.
            screen->searchBar_->setText(text);
            screen->updateVoiceButton();
            // Search mode shows the suggestions for the text now in the bar.
            const auto& display = screen->searchDisplay_;
            // Search mode is opened first. Calling shouldReloadTableForSearchString by hand then
            // sends the same suggestion request a typed edit would.
            if (!display->isActive()) display->setActive(true, true);
            screen->shouldReloadTableForSearchString(*display, text);
            const auto& results = display->searchResultsTableView();
            results->reloadData();
            // Empty recognised text hides the results table rather than showing an empty one.
            results->setHidden(text.empty());
        });
    });
}

// The voice button shows only while the bar is empty.
void StationViewController::updateVoiceButton() { voiceBtn_->setHidden(!searchBar_->text().empty()); }

void StationViewController::setVoiceButtonX(double x) {
    kit::View::animate(searchModeDuration, [&] {
        kit::Rect frame = voiceBtn_->frame();
        frame.origin.x = x;
        voiceBtn_->setFrame(frame);
    });
}

bool StationViewController::searchBarShouldChangeTextInRange(kit::SearchBar&, kit::TextRange, const std::string&) {
    // This runs before the edit is applied, so it sees the old text. searchBarTextDidChange runs
    // it again with the new text.
    updateVoiceButton();
    return true;
}

void StationViewController::searchBarTextDidChange(kit::SearchBar&, const std::string&) { updateVoiceButton(); }

void StationViewController::searchBarCancelButtonClicked(kit::SearchBar&) {
    // Before system 7.0, leaving search brings back the system tab bar that viewWillAppear hid.
    if (systemVersion() < 7.0) makeTabBarHidden(false);
}

// ---- Search mode ----------------------------------------------------------------

void StationViewController::searchDisplayControllerWillBeginSearch(kit::SearchDisplayController&) {
    postFromStations(kHideCustomTabBarNotification);
    // Search mode lifts the bar to the top of its container and gives it a solid tint.
    kit::Rect frame = searchBar_->frame();
    frame.origin.y = 0;
    searchBar_->setFrame(frame);
    // Clear of the cancel button that search mode shows.
    setVoiceButtonX(systemVersion() >= 7.0 ? 245 : 230);
    searchBar_->setBarTintColor(kit::Color::rgb255(99, 189, 234));
}

void StationViewController::searchDisplayControllerDidEndSearch(kit::SearchDisplayController&) {
    // Undoes searchDisplayControllerWillBeginSearch: the bar drops back to barOffset, the voice
    // button returns to its place and shows, and the tint clears.
    postFromStations(kBringCustomTabBarToFrontNotification);
    kit::Rect frame = searchBar_->frame();
    frame.origin.y = barOffset;
    searchBar_->setFrame(frame);
    setVoiceButtonX(voiceButtonX);
    voiceBtn_->setHidden(false);
    searchBar_->setBarTintColor(kit::Color::clear());
}

void StationViewController::makeTabBarHidden(bool hidden) {
    auto tabs = tabBarController();
    if (!tabs) return;
    auto container = tabs->view();
    const auto& subviews = container->subviews();
    // A tab controller view with one subview or none has no content to resize.
    if (subviews.size() <= 1) return;
    const auto& tabBar = tabs->tabBar();
    // The content view is whichever of the first two subviews is not the tab bar.
    const auto& content = subviews[0] == tabBar ? subviews[1] : subviews[0];
    kit::Rect bounds = container->bounds();
    // Showing the bar takes its height off the content. Hiding it gives the content the full
    // bounds.
    if (!hidden) bounds.size.height -= tabBar->frame().height();
    content->setFrame(bounds);
    tabBar->setHidden(hidden);
    if (!hidden) {
        kit::Rect frame = tabBar->frame();
        frame.origin.x = 0;
        tabBar->setFrame(frame);
    }
}

// ---- Tables ---------------------------------------------------------------------

bool StationViewController::isResultsTable(const kit::TableView& tableView) const {
    // Compares the table by address with the search display's results table. Without a search
    // display, every table counts as the main one.
    return searchDisplay_ && searchDisplay_->searchResultsTableView().get() == &tableView;
}

int StationViewController::numberOfRowsInSection(kit::TableView& tableView, int) {
    if (isResultsTable(tableView)) return int(stations_.size());
    // An empty list still says what it would hold.
    return std::max(1, int(datas_.size()));
}

double StationViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
    // A fixed height for both tables.
    return stationRowHeight;
}

std::shared_ptr<kit::TableViewCell> StationViewController::cellForRowAtIndexPath(kit::TableView& tableView,
                                                                                 const kit::IndexPath& indexPath) {
    const auto smallSize = kit::Font::smallSystemFontSize();
    if (isResultsTable(tableView)) {
        auto cell = tableView.dequeueReusableCellWithIdentifier("Cell");
        if (!cell) cell = kit::make<kit::TableViewCell>(kit::TableViewCellStyle::Default, "Cell");
        cell->textLabel()->setFont(kit::Font::boldSystemFont(smallSize + 2));
        cell->setAccessoryType(kit::TableViewCellAccessoryType::DisclosureIndicator);
        cell->setSelectionStyle(kit::TableViewCellSelectionStyle::Gray);
        // Reads by index with bounds checking, so a row beyond the suggestions shows empty text.
        const Value* name = objectAtTheIndex(stations_, size_t(indexPath.row));
        cell->textLabel()->setText(name ? displayText(*name) : std::string());
        return cell;
    }

    auto cell = tableView.cellForRowAtIndexPath(indexPath);
    if (!cell) {
        // Made afresh whenever a row comes into view, as its delete button follows the
        // list shown; without an identifier no cell waits in the table's reuse pool.
        cell = kit::make<kit::TableViewCell>(kit::TableViewCellStyle::Default);
        // Delete buttons appear only in a non-empty frequent list, with the row in the tag for
        // deleteHis. For example, a 20-by-24 image spans x 267 to 287 and sits 10 points from the
        // row's top.
        if (currentTag_ == frequentTag && datas_.size() > 0) {
            auto image = kit::Image::named("home_btn_delete.png");
            const kit::Size size = image ? image->size() : kit::Size();
            auto remove = buttonWithFrame(
                {287 - size.width, (stationRowHeight - size.height) / 2, size.width, size.height}, weakSelf(),
                [weak = weakSelf<StationViewController>()](kit::Control& sender) {
                    if (auto screen = weak.lock()) screen->deleteHis(sender);
                },
                image);
            remove->setTag(indexPath.row);
            cell->contentView()->addSubview(remove);
        }
        cell->contentView()->addSubview(
            imageViewWithFrame({0, 42, 300, 2}, kit::Image::named("home_header_line.png")));
    }
    // From here on, every cell is styled again, whether new or still visible.
    cell->setBackgroundColor(kit::Color::clear());
    cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
    cell->textLabel()->setFont(kit::Font::systemFont(smallSize + 2));
    if (datas_.size() == 0) {
        // The single placeholder row of an empty list tells the rider what the segment would show.
        cell->textLabel()->setText(currentTag_ == nearbyTag ? "附近没有站点" : "自动收藏您的常用站点");
    } else {
        const Value* name = objectAtTheIndex(datas_, size_t(indexPath.row));
        // Names are shown with a leading space. Non-string entries show empty.
        cell->textLabel()->setText(name && name->isString() ? " " + name->asString() : std::string());
    }
    return cell;
}

void StationViewController::didSelectRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    const Value* name = nullptr;
    if (isResultsTable(tableView)) {
        // An empty results table, or the placeholder row of an empty list, selects nothing.
        if (stations_.size() == 0) return;
        // The keyboard is dismissed before the lookup from a suggestion.
        searchBar_->resignFirstResponder();
        name = objectAtTheIndex(stations_, size_t(indexPath.row));
    } else {
        if (datas_.size() == 0) return;
        name = objectAtTheIndex(datas_, size_t(indexPath.row));
    }
    // Only string names start a lookup, so numeric suggestion entries are not searched.
    if (name && name->isString()) search(name->asString());
}

// ---- Overlay --------------------------------------------------------------------

void StationViewController::showHUD(const std::string& text) {
    // The overlay always shows the given text, since it is shared by the location, nearby and
    // lookup steps.
    hud_->setLabelText(text);
    hud_->show(true);
}

void StationViewController::hideHUD() { hud_->hide(true); }
