/*
 * Shows one VyxCar as a grouped three-row table, with a header and footer taken from the layout.
 * onReserve checks the member's last reservation date against kReservePeriod, then sends
 * reserveVyxCar. On success it stores the reservation number and the time in the shared member
 * record. Buttons in the layout reach onReserve and goAbout by name through actionNamed, each
 * action holding the screen weakly.
 */
#include "carservice/VyxCarDetailViewController.h"


#include "carservice/VyxAboutViewController.h"
#include "carservice/VyxCar.h"
#include "carservice/VyxCarApi.h"
#include "carservice/VyxUser.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Text.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Device.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableViewCell.h"
#include "util/DictionaryHelpers.h"
#include "util/ViewHelpers.h"

namespace {

void showAlert(const std::string& title, const std::string& message, const std::string& button) {
    kit::make<kit::AlertView>(title, message, nullptr, button)->show();
}

}  // namespace

VyxCarDetailViewController::VyxCarDetailViewController() { setNibName("VyxCarDetailViewController"); }

// Clears the table's data source and delegate, so the table is not left pointing at this screen.
VyxCarDetailViewController::~VyxCarDetailViewController() {
    if (tableView_) {
        tableView_->setDataSource({});
        tableView_->setDelegate({});
    }
}

std::string VyxCarDetailViewController::distanceText(double metres) {
    // Below 100 m the text is whole metres, so 57 gives "57米". From 100 m up it is kilometres with
    // one decimal, so 1234 gives "1.2公里".
    if (metres < 100) return kit::text::format("%.0f米", metres);
    return kit::text::format("%.1f公里", metres / 1000);
}

void VyxCarDetailViewController::viewDidLoad() {
    PMViewController::viewDidLoad();
    setTitle("查看车辆信息");
    const kit::Device& device = kit::Device::current();
    auto self = this->self<VyxCarDetailViewController>();
    // The table is 44 points shorter than the application frame, with this screen as both its data
    // source and its delegate.
    tableView_ = tableViewWithFrame(
        kit::Rect(0, 0, device.screenSize.width, device.applicationFrame().size.height - 44), kit::TableViewStyle::Grouped,
        nullptr, std::static_pointer_cast<kit::TableViewDataSource>(self),
        std::static_pointer_cast<kit::TableViewDelegate>(self));
    tableView_->setSeparatorInset({0, 0, 0, 0});
    // The layout keeps the header and footer out of sight until the table takes them.
    headerView_ = outlet<kit::View>("headerView");
    footerView_ = outlet<kit::View>("footerView");
    // Each view is taken out of the layout's hierarchy and unhidden before the table takes it. A
    // missing outlet is skipped, and the table then gets nil there.
    for (const auto& part : {headerView_, footerView_}) {
        if (!part) continue;
        part->removeFromSuperview();
        part->setHidden(false);
    }
    tableView_->setTableHeaderView(headerView_);
    tableView_->setTableFooterView(footerView_);
    tableView_->setBackgroundColor(kit::Color::rgb255(247, 247, 247));
    view()->addSubview(tableView_);
}

std::function<void(kit::Control&)> VyxCarDetailViewController::actionNamed(const std::string& name) {
    std::weak_ptr<VyxCarDetailViewController> weak = weakSelf<VyxCarDetailViewController>();
    // run turns a member function into a control action that holds the screen weakly, so a button
    // that outlives the screen does nothing.
    auto run = [weak](void (VyxCarDetailViewController::*action)()) {
        return [weak, action](kit::Control&) {
            if (auto screen = weak.lock()) ((*screen).*action)();
        };
    };
    if (name == "onReserve:") return run(&VyxCarDetailViewController::onReserve);
    if (name == "goAbout:") return run(&VyxCarDetailViewController::goAbout);
    // An unknown name gives no action; the base class is not asked.
    return nullptr;
}

std::shared_ptr<kit::TableViewCell> VyxCarDetailViewController::cellForRowAtIndexPath(kit::TableView& tableView,
                                                                                     const kit::IndexPath& indexPath) {
    // All cells share one identifier, and every branch sets the image and both labels, so a reused
    // cell keeps nothing from its earlier row.
    auto cell = tableView.dequeueReusableCellWithIdentifier("Cell");
    if (!cell) {
        cell = kit::make<kit::TableViewCell>(kit::TableViewCellStyle::Value1, "Cell");
        cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
        cell->textLabel()->setFont(kit::Font::systemFont(kit::Font::systemFontSize()));
        cell->detailTextLabel()->setFont(kit::Font::systemFont(kit::Font::smallSystemFontSize() + 2));
        cell->detailTextLabel()->setTextColor(kit::Color::gray());
    }
    // Without a car the screen shows an empty plate and model, 0 m and the idle status.
    const VyxCar* car = vyxCar_.get();
    switch (indexPath.row) {
        case 0:
            cell->imageView()->setImage(kit::Image::named("vyx_detail_icon_car.png"));
            cell->textLabel()->setText(car ? car->number() : "");
            cell->detailTextLabel()->setText(car ? car->type() : "");
            break;
        case 1:
            cell->imageView()->setImage(kit::Image::named("vyx_detail_icon_location.png"));
            cell->textLabel()->setText("距离：" + distanceText(car ? car->distance() : 0));
            cell->detailTextLabel()->setText("");
            break;
        // Row 2 and any row after it show the status.
        default:
            cell->imageView()->setImage(kit::Image::named("vyx_detail_icon_status.png"));
            cell->textLabel()->setText("状态：" + (car ? car->statusString() : std::string("空闲")));
            cell->detailTextLabel()->setText("");
            break;
    }
    return cell;
}

void VyxCarDetailViewController::goAbout() {
    if (auto nav = navigationController()) nav->pushViewController(kit::make<VyxAboutViewController>(), true);
}

void VyxCarDetailViewController::onReserve() {
    // Whole seconds. This one value is checked, sent and stored below.
    const int32_t now = int32_t(int64_t(kit::Clock::currentTime()));
    auto member = VyxUser::sharedUser();
    // A member who reserved less than seven days ago is shown their existing number, and nothing
    // is sent. If the last reservation was at 1000, a tap at 605799 is refused and a tap at 605800
    // sends.
    if (int64_t(now) - member->reserve_date() < kReservePeriod) {
        showAlert("预约结果", "您已经存在预约记录:" + member->reserve_id(), "确定");
        return;
    }
    showHUD();
    std::weak_ptr<VyxCarDetailViewController> weak = weakSelf<VyxCarDetailViewController>();
    // With no car, id 0 is sent.
    VyxCarApi::reserveVyxCar(vyxCar_ ? vyxCar_->key() : 0, member->key(), now, this,
                             [weak, now, session = VyxUser::session()](const ApiResult& result) {
                // The HUD is hidden whenever the screen still exists, even when the reply is then
                // dropped.
                if (auto screen = weak.lock()) screen->hideHUD();
                if (!result.ok() || !VyxUser::isSession(session)) return;
                auto member = VyxUser::sharedUser();
                const std::string number = VyxCarApi::reserveIdFrom(result.data());
                member->setReserve_id(number);
                // The time sent, not the server's: the seven days run from the tap.
                member->setReserve_date(now);
                // Saved, so the next check reads the new date and number.
                member->saveLocal();
                showAlert("预约成功", "恭喜您获得我们的免费体验资格，您的预约号是:" + number + "，请等待客服通知。",
                          "我知道了");
            });
}
