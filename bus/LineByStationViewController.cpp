/*
 * Lists the lines that stop at one station, each with its next-bus wait, and keeps the list fresh
 * on a timer, on a shake or on demand. loadLine asks the bus service for the station's lines; a
 * non-empty answer replaces alls_, and sortDatas sorts it into datas_, sets the count title and
 * reloads the table. The reply then restarts the one tracked timer, whose firing calls loadLine
 * again without the overlay. A row opens its line through LineOpener with a position, and the two
 * lower buttons open the station-to-station form with this station as start or end. The progress
 * overlay sits on the navigation controller's view and is removed by the destructor.
 */
#include "bus/LineByStationViewController.h"

#include "app/ASTableViewController.h"
#include "app/ScreenLinks.h"
#include "bus/LineOpener.h"
#include "core/LocationManager.h"
#include "core/PublicDevice.h"
#include "core/PublicMessages.h"
#include "core/PublicStatistics.h"
#include "core/SubBus.h"
#include "core/TarvexEngine.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "kit/ui/Application.h"
#include "kit/ui/Device.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableViewCell.h"
#include "util/ArrayHelpers.h"
#include "util/DictionaryHelpers.h"
#include "util/ImageHelpers.h"
#include "util/StringHelpers.h"
#include "util/TableViewHelpers.h"
#include "util/ViewHelpers.h"

namespace {

using kit::Value;

// New cells use this height to centre the clock and the wait label vertically.
constexpr double linesRowHeight = 44;
// Seconds the direction marker takes to slide under the chosen button.
constexpr double linesMarkerDuration = 0.1;
// The wait text ends 12 points short of the chevron, the clock just left of it.
constexpr double kTimeLabelX = 185;
// Distance from the screen's right edge to the clock's left edge, before the wait text's width is
// added.
constexpr double kClockInset = 50;
constexpr int shakeSound = 1307;

// What the row of an entry says of its next bus: "未开通" without real-time service.
std::string waitText(const Value& entry) {
    if (!getBoolValueForKey(entry, "isopen", false)) return "未开通";
    // A missing wait_time counts as 0 and so reads 即将到站.
    const int wait = getIntValueForKey(entry, "wait_time", 0);
    if (wait == LineByStationViewController::notDeparted) return "还没发车";
    // wait_time is taken as seconds and shown as whole minutes, rounded down: 150 gives 2分钟, while
    // exactly 60 falls through to 即将到站.
    if (wait > 60) return kit::text::format("%d分钟", wait / 60);
    return "即将到站";
}

}  // namespace

LineByStationViewController::LineByStationViewController() { setNibName("LineByStationViewController"); }

LineByStationViewController::~LineByStationViewController() {
    // The overlay lives on the navigation controller's view, which outlives the screen.
    if (hud_) hud_->removeFromSuperview();
}

// Maps the nib's action names to members; any other name gets nullptr. The closure holds the
// screen weakly, so a button that outlives the screen does nothing instead of calling into it.
std::function<void(kit::Control&)> LineByStationViewController::actionNamed(const std::string& name) {
    using Action = void (LineByStationViewController::*)(kit::Control&);
    Action action = nullptr;
    if (name == "goStartOrEnd:") action = &LineByStationViewController::goStartOrEnd;
    else if (name == "changeDirection:") action = &LineByStationViewController::changeDirection;
    if (!action) return nullptr;
    return [weak = weakSelf<LineByStationViewController>(), action](kit::Control& sender) {
        if (auto screen = weak.lock()) ((*screen).*action)(sender);
    };
}

void LineByStationViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    tableView_ = outlet<kit::TableView>("tableView");
    titleLabel_ = outlet<kit::Label>("titleLabel");
    beginButton_ = outlet<kit::Button>("beginButton");
    endButton_ = outlet<kit::Button>("endButton");
    leftButton_ = outlet<kit::Button>("leftButton");
    rightButton_ = outlet<kit::Button>("rightButton");
    selectedImageView_ = outlet<kit::ImageView>("selectedImageView");

    // Listeners of this notification get the station's name as soon as the screen loads, before
    // any lines are fetched.
    kit::NotificationCenter::defaultCenter().post(kStationUpdateDataNotification, stationName());
    configureLeftBarButtonUniformly(*this);
    currentDirection_ = leftDirection;
    Public::event("stationSearch");
    if (tableView_) {
        tableView_->setDataSource(weakSelf<LineByStationViewController>());
        tableView_->setDelegate(weakSelf<LineByStationViewController>());
        tableView_->setBackgroundView(nullptr);
        tableView_->setBackgroundColor(kit::Color::rgb255(238, 239, 239));
        hideEmptyCells(*tableView_);
        if (systemVersion() >= 7.0) tableView_->setSeparatorInset({});
    }
    // Without a navigation controller, the overlay goes on the screen's own view.
    auto host = navigationController() ? navigationController()->view() : view();
    hud_ = kit::make<kit::ProgressHUD>(host.get());
    hud_->setLabelText("正在查询...");
    host->addSubview(hud_);
    // A position at hand for when a line is opened.
    LocationManager::sharedManager()->startUpdatingLocation();
    for (const auto& button : {beginButton_, endButton_})
        if (button)
            button->setBackgroundImage(imageFromColor(kit::Color::rgb255(88, 86, 86)), kit::ControlStateHighlighted);
    // Sorts whatever alls_ already holds, and sortDatas turns a non-array into an empty one, so
    // the title shows a count before the first answer.
    sortDatas();
}

void LineByStationViewController::viewWillAppear(bool animated) {
    kit::ViewController::viewWillAppear(animated);
    kit::NotificationCenter::defaultCenter().post(kHideCustomTabBarNotification);
    // Each appearance restarts the refresh cycle; timerStart drops any earlier timer first, so
    // repeated appearances never leave two timers running.
    timerStart();
}

void LineByStationViewController::back() {
    // Stops the timer before leaving, so no refresh is scheduled for a screen that is gone.
    invalidateTimer(trackTimer_);
    ::back(*this);
}

// ---- Refreshing -----------------------------------------------------------------

void LineByStationViewController::loadLine(bool showsOverlay) {
    if (showsOverlay) showHUD();
    // No timed refresh runs while a request is in flight; the reply restarts the timer.
    invalidateTimer(trackTimer_);
    Value parameters =
        Value::dictionary({{"method", "get_line_by_station"}, {"station_name", stationName()}, {"mapType", ""}});
    TarvexEngine::shareEngine()->pathURL(
        TarvexEngine::busOperationURL(), parameters, "GET", {}, this,
        [weak = weakSelf<LineByStationViewController>()](const ApiResult& reply) {
            auto screen = weak.lock();
            if (!screen) return;
            screen->hideHUD();
            // An empty answer says nothing new: the last good one stays.
            if (const Value& result = reply.data(); reply.ok() && result.isArray() && result.size() > 0) {
                screen->alls_ = result;
                screen->sortDatas();
            }
            // Runs after a failed or empty reply too, so a failed request is simply tried again
            // after refreshInterval.
            screen->timerStart();
        });
}

// Timer entry point: the userInfo flag says whether the overlay shows. timerStart always passes
// false, so timed refreshes run quietly.
void LineByStationViewController::loadLine(kit::Timer& timer) { loadLine(timer.userInfo().asBool()); }

// Explicit refreshes, such as a shake, show the overlay.
void LineByStationViewController::refresh() { loadLine(true); }

void LineByStationViewController::timerStart() {
    invalidateTimer(trackTimer_);
    using Fired = void (LineByStationViewController::*)(kit::Timer&);
    trackTimer_ = kit::Timer::scheduledTimer(refreshInterval, self<LineByStationViewController>(),
                                             static_cast<Fired>(&LineByStationViewController::loadLine), Value(false));
}

void LineByStationViewController::invalidateTimer(const std::shared_ptr<kit::Timer>& timer) {
    if (timer) timer->invalidate();
}

// Only stops the timed refresh; nothing is shown.
void LineByStationViewController::showWaiting() { invalidateTimer(trackTimer_); }

void LineByStationViewController::sortDatas() {
    if (!alls_.isArray()) alls_ = Value::array();
    // Sorts in place on isopen, then on line_name, with each flag passed to the helper as that
    // key's direction.
    sortUsingSortDescriptorWithKeys(alls_.mutableArray(),
                                    Value::array({Value::dictionary({{"isopen", false}}),
                                                  Value::dictionary({{"line_name", true}})}));
    datas_ = alls_;
    // For example, 6 entries give 共 6 条线路.
    if (titleLabel_) titleLabel_->setText(kit::text::format("共 %d 条线路", int(datas_.size())));
    if (tableView_) tableView_->reloadData();
}

void LineByStationViewController::motionBegan(kit::MotionType motion) {
    // Motions other than a shake are ignored.
    if (motion != kit::MotionType::Shake) return;
    kit::Application::shared().playSystemSound(shakeSound);
    refresh();
}

// ---- Buttons --------------------------------------------------------------------

void LineByStationViewController::changeDirection(kit::Control& sender) {
    // Tapping the direction already chosen does nothing.
    if (sender.tag() == currentDirection_) return;
    setCurrentDirection(sender.tag());
    sortDatas();
    // The timer stays stopped until the next appearance, or a reply still in flight, restarts it.
    invalidateTimer(trackTimer_);
}

void LineByStationViewController::setCurrentDirection(int direction) {
    currentDirection_ = direction;
    // Any direction other than leftDirection moves the marker under the right button.
    auto button = direction == leftDirection ? leftButton_ : rightButton_;
    // Without the button or the marker, only the direction is stored.
    if (!button || !selectedImageView_) return;
    kit::View::animate(linesMarkerDuration, [&] {
        kit::Point center = selectedImageView_->center();
        // Only x changes, so the marker slides sideways and keeps its own row.
        center.x = button->center().x;
        selectedImageView_->setCenter(center);
    });
}

void LineByStationViewController::goStartOrEnd(kit::Control& sender) {
    const auto& link = ScreenLinks::stationToStation();
    // With no form registered, the button does nothing.
    if (!link) return;
    // A tag of leftDirection opens the form with this station as its start; any other tag makes it
    // the end.
    const bool asStart = sender.tag() == leftDirection;
    Public::event(asStart ? "startTransfer" : "endTransfer");
    auto form = link(stationName(), asStart);
    if (auto navigation = navigationController(); form && navigation) navigation->pushViewController(form, true);
}

void LineByStationViewController::setupDir() {
    // leftDir_ takes the first entry's dir and rightDir_ the first dir that differs. Both stay
    // empty with no entries, and rightDir_ stays empty when every entry shares one dir.
    leftDir_.clear();
    rightDir_.clear();
    const Value* first = firstObject(alls_);
    if (!first) return;
    leftDir_ = textValueForKey(*first, "dir");
    const Value* second = nullptr;
    for (const Value& entry : alls_.asArray()) {
        std::string dir = textValueForKey(entry, "dir");
        if (dir != leftDir_) {
            rightDir_ = std::move(dir);
            second = &entry;
            break;
        }
    }
    const auto& location = LocationManager::sharedManager()->location();
    if (!second || !location) return;
    // The rider's position goes through baiduCoorForWgs84 before it is measured against the
    // stations' lat/lng.
    const kit::Coordinate2D rider = Public::baiduCoorForWgs84(location->coordinate());
    auto distance = [&rider](const Value& entry) {
        const Value& station = entry["station"];
        return kit::Location(rider.latitude, rider.longitude)
            .distanceFromLocation(kit::Location(getDoubleValueForKey(station, "lat", 0),
                                                getDoubleValueForKey(station, "lng", 0)));
    };
    // If the first entry's station is 800 m away and the second's is 200 m, the dirs swap so that
    // leftDir_ names the nearer station's direction. A station without lat/lng is measured as if
    // at 0,0.
    if (distance(*second) < distance(*first)) std::swap(leftDir_, rightDir_);
}

// ---- Rows -----------------------------------------------------------------------

int LineByStationViewController::numberOfRowsInSection(kit::TableView&, int) { return int(datas_.size()); }

std::shared_ptr<kit::TableViewCell> LineByStationViewController::cellForRowAtIndexPath(
    kit::TableView& tableView, const kit::IndexPath& indexPath) {
    const double smallSize = kit::Font::smallSystemFontSize();
    const double screenWidth = kit::Device::current().screenSize.width;
    auto cell = tableView.dequeueReusableCellWithIdentifier("Cell");
    // Cell views are built once per new cell and found again by tag on reuse.
    if (!cell) {
        cell = kit::make<kit::TableViewCell>(kit::TableViewCellStyle::Subtitle, "Cell");
        auto clockImage = kit::Image::named("station_icon_clock.png");
        const kit::Size clockSize = clockImage ? clockImage->size() : kit::Size();
        // The clock starts centred in the row; for an open line it is moved beside the wait text
        // further down.
        auto clock = imageViewWithFrame({(screenWidth - clockSize.width) / 2, (linesRowHeight - clockSize.height) / 2,
                                         clockSize.width, clockSize.height},
                                        clockImage);
        clock->setTag(clockTag);
        clock->setHidden(true);
        cell->contentView()->addSubview(clock);
        // The label spans x 185 to 285 and is right aligned, so the text always ends at 285
        // whatever its width.
        auto time = labelWithFrame({kTimeLabelX, (linesRowHeight - smallSize) / 2, 100, smallSize}, "",
                                   kit::Color::gray(), kit::TextAlignment::Right, kit::Font::systemFont(smallSize));
        time->setTag(timeLabelTag);
        time->setHidden(true);
        cell->contentView()->addSubview(time);
    }
    cell->setAccessoryType(kit::TableViewCellAccessoryType::DisclosureIndicator);
    cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);

    // Rows index datas_ directly; numberOfRowsInSection keeps the row within its size.
    const Value& entry = datas_[size_t(indexPath.row)];
    cell->textLabel()->setFont(kit::Font::systemFont(smallSize + 2));
    cell->textLabel()->setText(textValueForKey(entry, "line_name"));
    cell->detailTextLabel()->setFont(kit::Font::systemFont(smallSize));
    cell->detailTextLabel()->setText("开往 " + textValueForKey(entry, "end_station"));

    auto clock = std::dynamic_pointer_cast<kit::ImageView>(cell->contentView()->viewWithTag(clockTag));
    auto time = std::dynamic_pointer_cast<kit::Label>(cell->contentView()->viewWithTag(timeLabelTag));
    // A cell that lacks either tagged view shows only the line name and destination.
    if (!clock || !time) return cell;
    const std::string text = waitText(entry);
    const bool open = getBoolValueForKey(entry, "isopen", false);
    time->setHidden(false);
    time->setText(text);
    time->setTextColor(open ? waitColor() : kit::Color::gray());
    clock->setHidden(!open);
    if (open) {
        // Just left of the right-aligned text.
        kit::Rect frame = clock->frame();
        // On a 320-point screen, a 40-point text puts the clock at x 230, while the text itself
        // starts at 285 − 40 = 245.
        frame.origin.x = screenWidth - kClockInset - widthWithFont(text, time->font(), smallSize);
        clock->setFrame(frame);
    }
    return cell;
}

void LineByStationViewController::willDisplayCell(kit::TableView&, kit::TableViewCell& cell, const kit::IndexPath&) {
    // Cells are white against the grey background that viewDidLoad gives the table.
    cell.setBackgroundColor(kit::Color::white());
}

void LineByStationViewController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
    // An out-of-range row yields no entry and opens nothing.
    if (const Value* entry = objectAtTheIndex(datas_, size_t(indexPath.row))) openLine(*entry);
}

void LineByStationViewController::openLine(const Value& entry) {
    showHUD();
    std::shared_ptr<SubBus> sub = SubBus::initWithDict(entry);
    // The station's own position when the entry has it, else the rider's last one; no
    // position at all goes as zeros, which the server reads as unknown.
    kit::Coordinate2D position;
    if (const auto& location = LocationManager::sharedManager()->location())
        position = Public::baiduCoorForWgs84(location->coordinate());
    if (const Value& station = entry["station"]; station.isDictionary()) {
        position.latitude = getDoubleValueForKey(station, "lat", 0);
        position.longitude = getDoubleValueForKey(station, "lng", 0);
    }
    std::weak_ptr<LineByStationViewController> weak = weakSelf<LineByStationViewController>();
    // The overlay is hidden from the opener's completion, and only if the screen still exists.
    LineOpener::open(weak, LineOpener::lineParam("type_id", sub->key(), sub->name(), position), [weak] {
        if (auto screen = weak.lock()) screen->hideHUD();
    });
}

// ---- Overlay --------------------------------------------------------------------

void LineByStationViewController::showHUD() {
    // Before viewDidLoad there is no overlay, and this does nothing.
    if (hud_) hud_->show(true);
}

void LineByStationViewController::hideHUD() {
    if (hud_) hud_->hide(true);
}
