/*
 * Shows the direct lines between two stations in a table and opens the line the rider picks. Row
 * texts are computed from the raw reply entries by rowForLine each time a cell is configured.
 * refresh, run from a button or a shake, repeats the station-to-station query and replaces datas_
 * only on a non-empty reply. Opening a real-time line sends a getlineinfo request with a boarding
 * position; on success it fills the SubBus from the reply and pushes the arrival board. Other
 * lines go straight to their station list. One progress overlay, on the navigation controller's
 * view, covers both requests.
 */
#include "transfer/StationPlanViewController.h"

#include <cstdio>

#include "bus/EleStationViewController.h"
#include "bus/StationListViewController.h"
#include "core/Car.h"
#include "core/LocationManager.h"
#include "core/PublicDevice.h"
#include "core/PublicStatistics.h"
#include "core/TarvexEngine.h"
#include "kit/foundation/Text.h"
#include "kit/ui/Device.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "util/ArrayHelpers.h"
#include "util/DictionaryHelpers.h"
#include "util/StringHelpers.h"
#include "util/TableViewHelpers.h"
#include "util/ViewControllerHelpers.h"
#include "util/ViewHelpers.h"

namespace {

constexpr const char* kPlanCellIdentifier = "Cell";
// The wait the API gives for a bus that has not left its first station yet.
constexpr int kNotDeparted = 99999;
// The wait label's fixed frame inside the cell, in points; the label is right-aligned, so its text
// ends at x = 295.
constexpr double kWaitLabelX = 195, kWaitLabelWidth = 100;
// The clock stands this far from the right edge, plus the width of the wait text.
constexpr double kClockInset = 40;

kit::Font titleFont() { return kit::Font::systemFont(kit::Font::smallSystemFontSize() + 2); }
kit::Font detailFont() { return kit::Font::systemFont(kit::Font::smallSystemFontSize()); }
kit::Color realTimeBlue() { return kit::Color::rgb255(119, 171, 214); }

// Six decimals, so 31.2304 becomes "31.230400".
std::string coordinateText(double degrees) { return kit::text::format("%.6f", degrees); }

// The same query the transfer form sends, so a refresh asks for the lines the list first showed.
kit::Value directLinesRequest(const std::string& start, const std::string& end) {
    return kit::Value::dictionary(
        {{"method", "get_line_by_stations"}, {"begin_station", start}, {"end_station", end}, {"mapType", ""}});
}

}  // namespace

// ---- Reading the replies -------------------------------------------------------

StationPlanViewController::Row StationPlanViewController::rowForLine(const kit::Value& line) {
    Row row;
    row.title = textValueForKey(line, "line_name", "");
    // A line the reply does not mark is shown as one with real-time service.
    row.realTime = getBoolValueForKey(line, "isopen", true);
    const int stations = getIntValueForKey(line, "stations", 0);
    if (!row.realTime) {
        // A line without real-time service shows only its station count and the "未开通" wait, and
        // never reads cost_time or wait_time.
        row.subtitle = kit::text::format("全程共%d站", stations);
        row.wait = "未开通";
        return row;
    }
    row.subtitle = kit::text::format("全程共%d站,约%d分钟", stations, getIntValueForKey(line, "cost_time", 0));
    const int wait = getIntValueForKey(line, "wait_time", 0);
    // The wait is divided by 60 in whole numbers: 150 gives "2分钟". A value of 60 or less,
    // including the 0 of a missing field, gives "即将到站".
    if (wait == kNotDeparted) row.wait = "等待发车";
    else if (wait > 60) row.wait = kit::text::format("%d分钟", wait / 60);
    else row.wait = "即将到站";
    return row;
}

void StationPlanViewController::sortLines(kit::Array& lines) {
    // The descriptors apply in this order; isopen's false flag is what puts open lines ahead of
    // closed ones, and the two true flags sort wait and name upward.
    sortUsingSortDescriptorWithKeys(lines, kit::Value::array({kit::Value::dictionary({{"isopen", false}}),
                                                              kit::Value::dictionary({{"wait_time", true}}),
                                                              kit::Value::dictionary({{"line_name", true}})}));
}

kit::Coordinate2D StationPlanViewController::boardingPosition(const kit::Value& line) {
    // Missing lat or lng in the station dictionary gives 0 for that part. Without a station
    // dictionary, the location manager's last fix is used after conversion from WGS-84 to BD-09.
    const kit::Value& station = line["station"];
    if (station.isDictionary())
        return {getDoubleValueForKey(station, "lat", 0), getDoubleValueForKey(station, "lng", 0)};
    if (const auto& fix = LocationManager::sharedManager()->location())
        return Public::baiduCoorForWgs84(fix->coordinate());
    return {};
}

std::shared_ptr<Station> StationPlanViewController::applyLineInfo(SubBus& sub, const kit::Value& reply) {
    // Nothing is touched before this check, so a rejected reply leaves sub unchanged.
    if (!reply.isDictionary()) return nullptr;
    const kit::Value& subline = reply["subline"];
    // A missing subline gives a return key of 0 and an empty path.
    sub.setReturnKey(getLongLongValueValueForKey(subline, "sublineid2", 0));
    const kit::Value& path = subline["path"];
    sub.setLatlngs(path.isArray() ? path.asArray() : kit::Array());
    sub.setStations(Station::buildUpWithValue(subline["station"]));
    auto cars = Car::buildUpWithValue(reply["car"]);
    // Each car's index is looked up among the stations set just above, so setStations must run
    // before this loop.
    for (const auto& car : cars) car->setStationIndex(sub.calculateIndexFromStationKey(car->stationId()));
    sub.setCars(std::move(cars));
    // Returned rather than stored; pushBoard hands it to the board only when it is non-null.
    return Station::initWithDict(reply["station"]);
}

// ---- The screen ----------------------------------------------------------------

StationPlanViewController::StationPlanViewController() { setNibName("StationPlanViewController"); }

StationPlanViewController::~StationPlanViewController() {
    // The overlay lives on the navigation controller's view, which outlives the list.
    if (HUD_) HUD_->removeFromSuperview();
}

void StationPlanViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    tableView_ = outlet<kit::TableView>("tableView");
    titleLabel_ = outlet<kit::Label>("titleLabel");
    configureLeftBarButtonUniformly(*this);
    setTitle("线路列表");
    Public::event("stationTransferSearch");

    if (tableView_) {
        // Data source and delegate are set before sortDatas, so its reloadData draws the sorted
        // list. Without the outlet the data is still sorted.
        tableView_->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self<StationPlanViewController>()));
        tableView_->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self<StationPlanViewController>()));
    }
    sortDatas();
    if (tableView_) {
        tableView_->setBackgroundView(nullptr);
        tableView_->setBackgroundColor(kit::Color::white());
        hideEmptyCells(*tableView_);
    }
    // A start of "A" and an end of "B" read "A →B".
    if (titleLabel_) titleLabel_->setText(kit::text::format("%s →%s", startNode_.c_str(), endNode_.c_str()));

    auto nav = navigationController();
    // When there is a navigation controller the overlay covers the bar as well as the list;
    // otherwise it sits on this screen's view.
    auto host = nav ? nav->view() : view();
    HUD_ = kit::make<kit::ProgressHUD>(host.get());
    HUD_->setLabelText("正在查询...");
    host->addSubview(HUD_);

    // So that a recent position is at hand when a line is opened.
    LocationManager::sharedManager()->startUpdatingLocation();
}

std::function<void(kit::Control&)> StationPlanViewController::actionNamed(const std::string& name) {
    if (name != "refresh:") return nullptr;
    std::weak_ptr<StationPlanViewController> weak = weakSelf<StationPlanViewController>();
    // The handler holds the screen weakly, so a button that outlives the screen does nothing.
    return [weak](kit::Control&) {
        if (auto screen = weak.lock()) screen->refresh();
    };
}

void StationPlanViewController::sortDatas() {
    sortLines(datas_);
    if (tableView_) tableView_->reloadData();
}

void StationPlanViewController::refresh() {
    std::weak_ptr<StationPlanViewController> weak = weakSelf<StationPlanViewController>();
    TarvexEngine::shareEngine()->pathURL(TarvexEngine::busOperationURL(), directLinesRequest(startNode_, endNode_),
                                         "GET", {}, this, [weak](const ApiResult& reply) {
                                             auto screen = weak.lock();
                                             if (!screen) return;
                                             // The overlay is hidden before the reply is checked,
                                             // whatever the outcome.
                                             screen->HUD_->hide(true);
                                             const kit::Value& lines = reply.data();
                                             if (!reply.ok() || !lines.isArray() || lines.size() == 0) return;
                                             screen->datas_ = lines.asArray();
                                             screen->sortDatas();
                                         });
}

void StationPlanViewController::motionBegan(kit::MotionType motion) {
    // Any other motion is ignored; canBecomeFirstResponder returning true is what lets the screen
    // receive shakes.
    if (motion == kit::MotionType::Shake) refresh();
}

// ---- Rows ----------------------------------------------------------------------

int StationPlanViewController::numberOfRowsInSection(kit::TableView&, int) { return int(datas_.size()); }

std::shared_ptr<kit::TableViewCell> StationPlanViewController::cellForRowAtIndexPath(kit::TableView& tableView,
                                                                                   const kit::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kPlanCellIdentifier);
    if (!cell) {
        cell = kit::make<kit::TableViewCell>(kit::TableViewCellStyle::Subtitle, kPlanCellIdentifier);
        // Subviews are laid out once per new cell from the table's width and row height. Reused
        // cells keep them, and only their text, colour, visibility and the clock's x change per
        // row.
        const kit::Size size{tableView.bounds().width(), tableView.rowHeight()};
        auto clock = imageViewWithFrame({}, kit::Image::named("station_icon_clock.png"));
        kit::Size clockSize = clock->image() ? clock->image()->size() : kit::Size();
        // The clock starts centred in the cell; below, its x is moved per row while its y stays
        // centred.
        clock->setFrame({(size.width - clockSize.width) / 2, (size.height - clockSize.height) / 2, clockSize.width,
                         clockSize.height});
        clock->setTag(kClockTag);
        clock->setHidden(true);
        cell->contentView()->addSubview(clock);
        const double labelHeight = detailFont().lineHeight();
        auto wait = labelWithFrame({kWaitLabelX, (size.height - labelHeight) / 2, kWaitLabelWidth, labelHeight}, "",
                                   kit::Color::gray(), kit::TextAlignment::Right, detailFont());
        wait->setTag(kWaitLabelTag);
        wait->setHidden(true);
        cell->contentView()->addSubview(wait);
    }
    cell->setBackgroundColor(kit::Color::clear());
    cell->setAccessoryType(kit::TableViewCellAccessoryType::DisclosureIndicator);
    cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);

    // An out-of-range row is read from an empty value. isopen then defaults to true, giving an
    // empty title, a zero-station subtitle and the "即将到站" wait.
    const Row row = rowForLine(size_t(indexPath.row) < datas_.size() ? datas_[size_t(indexPath.row)] : kit::Value());
    cell->textLabel()->setFont(titleFont());
    cell->textLabel()->setText(row.title);
    cell->detailTextLabel()->setFont(detailFont());
    cell->detailTextLabel()->setText(row.subtitle);

    auto clock = cell->viewWithTag(kClockTag);
    auto wait = std::dynamic_pointer_cast<kit::Label>(cell->viewWithTag(kWaitLabelTag));
    wait->setHidden(false);
    wait->setText(row.wait);
    wait->setTextColor(row.realTime ? realTimeBlue() : kit::Color::gray());
    clock->setHidden(!row.realTime);
    if (row.realTime) {
        kit::Rect frame = clock->frame();
        // The clock stands left of the wait text's measured width: on a 320-point screen with text
        // 60 wide, x = 320 - 40 - 60 = 220.
        frame.origin.x = kit::Device::current().screenSize.width - kClockInset -
                         widthWithFont(row.wait, wait->font(), wait->frame().height());
        clock->setFrame(frame);
    }
    return cell;
}

void StationPlanViewController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
    openLine(size_t(indexPath.row));
}

// ---- Opening a line ------------------------------------------------------------

void StationPlanViewController::openLine(size_t row) {
    // A row past the list does nothing.
    if (row >= datas_.size()) return;
    const kit::Value& line = datas_[row];
    auto sub = SubBus::initWithDict(line);
    auto nav = navigationController();
    // A line without real-time service opens its station list at once, with no request and no
    // overlay.
    if (!sub->isOpen()) {
        auto stations = kit::make<StationListViewController>();
        stations->setSub(sub);
        if (nav) nav->pushViewController(stations, true);
        return;
    }
    const kit::Coordinate2D position = boardingPosition(line);
    // Hidden again in the reply callback, unless the screen is gone by then.
    HUD_->show(true);
    kit::Value params = kit::Value::dictionary({{"method", "getlineinfo"},
                                                {"sublineID", std::to_string(sub->key())},
                                                {"lat", coordinateText(position.latitude)},
                                                {"lng", coordinateText(position.longitude)}});
    std::weak_ptr<StationPlanViewController> weak = weakSelf<StationPlanViewController>();
    // The callback holds sub strongly, so the line lives until the reply. It holds the screen
    // weakly, so a closed screen simply drops the reply.
    TarvexEngine::shareEngine()->pathURL(TarvexEngine::busOperationURL(), params, "GET", {}, this,
                                         [weak, sub](const ApiResult& reply) {
                                             auto screen = weak.lock();
                                             if (!screen) return;
                                             screen->HUD_->hide(true);
                                             // The client has shown its toast.
                                             if (!reply.ok()) return;
                                             screen->pushBoard(sub, reply.data());
                                         });
}

void StationPlanViewController::pushBoard(const std::shared_ptr<SubBus>& sub, const kit::Value& reply) {
    auto board = kit::make<EleStationViewController>();
    // A reply that applyLineInfo rejects still pushes the board, with sub as it was and no change
    // station.
    if (auto station = applyLineInfo(*sub, reply)) board->setChangeStation(station);
    board->setSub(sub);
    if (auto nav = navigationController()) nav->pushViewController(board, true);
}
