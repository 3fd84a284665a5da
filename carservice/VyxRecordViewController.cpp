/*
 * Builds the member's records page. The table has one section per past trip, with a section for
 * the current reservation placed first when the reply says there is one. Each section has one row
 * and a 40-point header, and only the last section has a footer. viewDidLoad() builds the table,
 * label and button, then calls loadRecords(). The reply goes through apply(), which fills
 * records_, reserve_ and hasReserve_ before the table reloads. Every cell and header method reads
 * those fields through tripAt(). The reservation's distance is measured from the car home at the
 * bottom of the navigation stack.
 */
#include "carservice/VyxRecordViewController.h"


#include "carservice/VyxHomeViewController.h"
#include "carservice/VyxNotifications.h"
#include "carservice/VyxSettingViewController.h"
#include "carservice/VyxCarApi.h"
#include "carservice/VyxUser.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "kit/location/Location.h"
#include "kit/ui/AttributedLabel.h"
#include "kit/ui/Device.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableViewCell.h"
#include "util/DateHelpers.h"
#include "util/DictionaryHelpers.h"
#include "util/ViewControllerHelpers.h"
#include "util/ViewHelpers.h"

namespace {

// Colour of the reservation number inside the reservation header.
const kit::Color kAccent = kit::Color::rgb255(99, 189, 234);

// Formats a time with timestamp(), or returns an empty string when it yields nothing. Both kinds
// of header use it.
std::string relativeTime(double seconds) { return timestamp(seconds).value_or(""); }

}  // namespace

// Clears the table's data source and delegate so the table holds no link back to this screen once
// it is gone.
VyxRecordViewController::~VyxRecordViewController() {
    if (tableView_) {
        tableView_->setDataSource({});
        tableView_->setDelegate({});
    }
}

// The reserved car's distance reads as every car's distance from the rider reads on the
// car home.
std::string VyxRecordViewController::reserveDistanceText(double metres) {
    return VyxHomeViewController::distanceText(metres);
}

// Divides by 1000 with no threshold: 500 m reads "0.5公里" and 12340 m reads "12.3公里".
std::string VyxRecordViewController::mileageText(double metres) {
    return kit::text::format("%.1f公里", metres / 1000);
}

void VyxRecordViewController::viewDidLoad() {
    PMViewController::viewDidLoad();
    setTitle("我的Vyx车");
    std::weak_ptr<VyxRecordViewController> weak = weakSelf<VyxRecordViewController>();
    // The settings button holds the screen weakly, like every action on this page.
    configureRightBarButtonItemImage(*this, kit::Image::named("vyx_detail_setting.png"), [weak](kit::Control&) {
        if (auto screen = weak.lock()) screen->goSetting();
    });
    const kit::Device& device = kit::Device::current();
    const double width = device.screenSize.width;
    const double height = device.applicationFrame().size.height;
    auto self = this->self<VyxRecordViewController>();
    // The table's height is the application frame's height minus 44 points. The reserve button is
    // centred 50 points above the table's bottom edge.
    tableView_ = tableViewWithFrame(kit::Rect(0, 0, width, height - 44), kit::TableViewStyle::Grouped, nullptr,
                                    std::static_pointer_cast<kit::TableViewDataSource>(self),
                                    std::static_pointer_cast<kit::TableViewDelegate>(self));
    tableView_->setSeparatorInset({0, 0, 0, 0});
    tableView_->setBackgroundColor(kit::Color::rgb255(247, 247, 247));
    view()->addSubview(tableView_);

    // The empty label and the reserve button start hidden. Only apply() and showNothingToList()
    // reveal or hide them again.
    emptyLabel_ = labelWithFrame(kit::Rect(0, 0, width, 30), kEmptyText,
                                 kit::Color::rgb255(186, 186, 186), kit::TextAlignment::Center,
                                 kit::Font::systemFont(kit::Font::systemFontSize() + 2));
    emptyLabel_->setCenter(tableView_->center());
    emptyLabel_->setHidden(true);
    view()->addSubview(emptyLabel_);

    reserveButton_ = buttonWithFrameBackgroundImage(kit::Rect(0, 0, 290, 44), weakSelf<kit::Object>(), [weak](kit::Control&) {
        if (auto screen = weak.lock()) screen->goReserve();
    }, "预约", kit::Image::named("vyx_login_btn.png"));
    reserveButton_->titleLabel()->setFont(kit::Font::systemFont(kit::Font::labelFontSize()));
    reserveButton_->setCenter({width / 2, height - 44 - 50});
    reserveButton_->setHidden(true);
    view()->addSubview(reserveButton_);

    // The records are fetched once, when the view loads.
    loadRecords();
}

void VyxRecordViewController::loadRecords() {
    showHUD();
    std::weak_ptr<VyxRecordViewController> weak = weakSelf<VyxRecordViewController>();
    // The session at request time is captured so the reply can be checked against the session
    // still current. The screen is held weakly, so a reply that arrives after the screen is gone
    // is dropped.
    VyxCarApi::getVyxCarRecords(VyxUser::sharedUser()->key(), this, [weak, session = VyxUser::session()](const ApiResult& result) {
                auto screen = weak.lock();
                if (!screen) return;
                screen->hideHUD();
                // The records of a member who logged out meanwhile are shown to nobody.
                if (!VyxUser::isSession(session)) return;
                // A reply that is no records object tells as little as a failure.
                if (result.ok() && result.data().isDictionary()) screen->apply(result.data());
                else screen->showNothingToList(true);
            });
}

// A missing or wrongly typed key leaves records_ or reserve_ as it was, but hasReserve_ is read
// fresh on each call and defaults to false. For example, {"hisrecords": [], "reserve":
// {"has_reserve": true}} gives one section, the reservation's. With has_reserve false and no
// trips, the invitation to reserve appears instead.
void VyxRecordViewController::apply(const kit::Value& data) {
    if (data["hisrecords"].isArray()) records_ = data["hisrecords"];
    if (data["reserve"].isDictionary()) reserve_ = data["reserve"];
    hasReserve_ = getBoolValueForKey(data["reserve"], "has_reserve", false);
    if (records_.size() > 0 || hasReserve_) {
        emptyLabel_->setHidden(true);
        reserveButton_->setHidden(true);
        tableView_->reloadData();
    } else {
        showNothingToList(false);
    }
}

void VyxRecordViewController::showNothingToList(bool failed) {
    emptyLabel_->setText(failed ? kFailedText : kEmptyText);
    emptyLabel_->setHidden(false);
    // Reserving is the answer to no trips, not to a page that could not be read.
    reserveButton_->setHidden(failed);
}

// The reservation, when present, is section 0 and the trips follow. A reservation plus 3 trips
// gives 4 sections, with the trips in sections 1 to 3.
int VyxRecordViewController::numberOfSections(kit::TableView&) {
    return int(records_.size()) + (hasReserve_ ? 1 : 0);
}

// Shifts the section past the reservation's slot. Any index outside the records, such as section 0
// when there is a reservation, returns null, and callers read null as the reservation section.
const kit::Value* VyxRecordViewController::tripAt(int section) const {
    const int trip = section - (hasReserve_ ? 1 : 0);
    if (trip < 0 || size_t(trip) >= records_.size()) return nullptr;
    return &records_[size_t(trip)];
}

// Returns 0, which reads as "0米", when the stack's first controller is not the car home or has no
// location yet. A missing lat or lng in the reservation counts as 0.
double VyxRecordViewController::reserveDistance() const {
    // The car home at the bottom of this stack knows where the rider was last.
    auto nav = navigationController();
    auto home = nav && !nav->viewControllers().empty()
                    ? std::dynamic_pointer_cast<VyxHomeViewController>(nav->viewControllers().front())
                    : nullptr;
    if (!home || !home->location()) return 0;
    const kit::Location& position = *home->location();
    const kit::Location car(getDoubleValueForKey(reserve_, "lat", 0), getDoubleValueForKey(reserve_, "lng", 0));
    return car.distanceFromLocation(position);
}

std::shared_ptr<kit::TableViewCell> VyxRecordViewController::cellForRowAtIndexPath(kit::TableView& tableView,
                                                                                  const kit::IndexPath& indexPath) {
    // Cells are reused under one identifier. Their style is set only when a cell is created, while
    // both labels are rewritten on every call so a reused cell shows no stale text.
    auto cell = tableView.dequeueReusableCellWithIdentifier("Cell");
    if (!cell) {
        cell = kit::make<kit::TableViewCell>(kit::TableViewCellStyle::Value1, "Cell");
        cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
        cell->textLabel()->setFont(kit::Font::systemFont(kit::Font::systemFontSize()));
        cell->detailTextLabel()->setFont(kit::Font::systemFont(kit::Font::smallSystemFontSize() + 2));
        cell->detailTextLabel()->setTextColor(kit::Color::gray());
    }
    // Each section has exactly one row, so the section alone decides between a trip's mileage and
    // the reservation's plate and distance.
    if (const kit::Value* trip = tripAt(indexPath.section)) {
        cell->textLabel()->setText("里程");
        cell->detailTextLabel()->setText(mileageText(getDoubleValueForKey(*trip, "mileage", 0)));
    } else {
        cell->textLabel()->setText(getStringValueForKey(reserve_, "plate_num", "").asString());
        cell->detailTextLabel()->setText("距离您约" + reserveDistanceText(reserveDistance()));
    }
    return cell;
}

// A new header view is built on every call. In a trip's header a missing begin_time or end_time
// falls back to now, so a trip with no end_time shows the current time as its end.
std::shared_ptr<kit::View> VyxRecordViewController::viewForHeaderInSection(kit::TableView&, int section) {
    const double width = kit::Device::current().screenSize.width;
    auto header = kit::make<kit::View>(kit::Rect(0, 0, width, 40));
    const double now = kit::Clock::currentTime();
    if (const kit::Value* trip = tripAt(section)) {
        auto label = labelWithFrame(kit::Rect(10, 10, 300, 30),
                                    relativeTime(getDoubleValueForKey(*trip, "begin_time", now)) + " 至 " +
                                        relativeTime(getDoubleValueForKey(*trip, "end_time", now)),
                                    kit::Color::gray(), kit::TextAlignment::Left,
                                    kit::Font::systemFont(kit::Font::systemFontSize()));
        header->addSubview(label);
        return header;
    }
    // The reservation header is an attributed label so that the number alone can take the accent
    // colour.
    const std::string number = getStringValueForKey(reserve_, "reserve_id", "").asString();
    auto label = kit::make<kit::AttributedLabel>(kit::Rect(10, 10, 300, 30));
    label->setBackgroundColor(kit::Color::clear());
    label->setFont(kit::Font::systemFont(kit::Font::systemFontSize()));
    label->setTextColor(kit::Color::gray());
    label->setText("预约号" + number + " " + relativeTime(getDoubleValueForKey(reserve_, "reserve_time", now)));
    // "预约号" is three UTF-16 units; the number follows it.
    label->setTextColor(kAccent, {kit::text::utf16Length("预约号"), kit::text::utf16Length(number)});
    header->addSubview(label);
    return header;
}

// Only the last section gets a 40-point footer. With no sections at all, no section matches.
double VyxRecordViewController::heightForFooterInSection(kit::TableView& tableView, int section) {
    return section == numberOfSections(tableView) - 1 ? 40 : 0;
}

// Every section but the last gets no footer view, matching its zero height.
std::shared_ptr<kit::View> VyxRecordViewController::viewForFooterInSection(kit::TableView& tableView, int section) {
    if (section != numberOfSections(tableView) - 1) return nullptr;
    const double width = kit::Device::current().screenSize.width;
    auto footer = kit::make<kit::View>(kit::Rect(0, 0, width, 40));
    footer->addSubview(labelWithFrame(kit::Rect(0, 0, 310, 30), "免费开奔驰", kit::Color::gray(),
                                      kit::TextAlignment::Right, kit::Font::systemFont(kit::Font::systemFontSize())));
    return footer;
}

// The notification is posted 0.5 s (kReserveDelay) after back(). It carries no object, so
// whichever observer handles GoReserve decides which car opens.
void VyxRecordViewController::goReserve() {
    back(*this);
    kit::dispatch::after(kReserveDelay, [] { kit::NotificationCenter::defaultCenter().post(kGoReserveNotification); });
}

// Each tap pushes a new settings screen. Nothing happens outside a navigation controller.
void VyxRecordViewController::goSetting() {
    if (auto nav = navigationController()) nav->pushViewController(kit::make<VyxSettingViewController>(), true);
}
