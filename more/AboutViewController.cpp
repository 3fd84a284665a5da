#include "more/AboutViewController.h"

#include "app/ASTableViewController.h"
#include "core/PublicCity.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Device.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableViewCell.h"
#include "more/ServiceViewController.h"
#include "more/SupportViewController.h"
#include "util/ViewControllerHelpers.h"

namespace {

// The default city's number, which alone has the software-support page.
constexpr const char* kDefaultCityNumber = "860515";

}  // namespace

void AboutViewController::viewDidLoad() {
    kit::TableViewController::viewDidLoad();
    configureLeftBarButtonUniformly(*this);
    setTitle("关于我们");
    auto table = tableView();
    table->setBackgroundColor(kit::Color::white());
    table->setBackgroundView(nullptr);
    // The zero separator inset is applied only when the system version is 7.0 or later; older
    // systems keep the table's default inset.
    if (kit::Device::current().systemVersionNumber() >= 7.0) table->setSeparatorInset({});
}

void AboutViewController::viewWillAppear(bool animated) {
    kit::TableViewController::viewWillAppear(animated);
    // Posted on every appearance, not only the first, so the custom tab bar is hidden again after
    // returning from a pushed screen.
    kit::NotificationCenter::defaultCenter().post(kHideCustomTabBarNotification);
}

int AboutViewController::numberOfRowsInSection(kit::TableView&, int section) {
    if (section == 0) return 3;
    // For example, city "860515" gives 3 rows and shows the support entry; any other city gives 2
    // rows, ending at the terms entry.
    return Public::cityNumber() == kDefaultCityNumber ? 3 : 2;
}

std::shared_ptr<kit::TableViewCell> AboutViewController::cellForRowAtIndexPath(kit::TableView& tableView,
                                                                               const kit::IndexPath& indexPath) {
    // A reused cell keeps the previous row's settings, so the line count, detail text and
    // accessory are reset here before the row's own values are set. Otherwise a group row's two
    // lines or a disclosure indicator would carry over to another row.
    auto cell = tableView.dequeueReusableCellWithIdentifier("Cell");
    if (!cell) cell = kit::make<kit::TableViewCell>(kit::TableViewCellStyle::Value1, "Cell");
    cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
    const double size = kit::Font::smallSystemFontSize() + 2;
    cell->textLabel()->setFont(kit::Font::boldSystemFont(size));
    cell->detailTextLabel()->setFont(kit::Font::systemFont(size));
    cell->detailTextLabel()->setTextColor(kit::Color::black());
    cell->detailTextLabel()->setNumberOfLines(1);
    cell->detailTextLabel()->setText("");
    cell->setAccessoryType(kit::TableViewCellAccessoryType::None);

    struct Row {
        const char* text;
        std::string detail;
    };
    if (indexPath.section == 0) {
        const Row rows[] = {{"官方微博", "@深圳塔维科技"}, {"官方微信", "朗途"}, {"反馈Q群", Public::qqNumber()}};
        // The row is clamped to 2, so an index past the table shows the feedback-group row instead
        // of reading past the array.
        const Row& row = rows[std::min(indexPath.row, 2)];
        cell->textLabel()->setText(row.text);
        cell->detailTextLabel()->setText(row.detail);
        // A city may have more than one group.
        if (indexPath.row == 2) cell->detailTextLabel()->setNumberOfLines(2);
    } else if (indexPath.row == 0) {
        cell->textLabel()->setText("版权所有");
        cell->detailTextLabel()->setText("深圳塔维科技有限公司");
    } else {
        // Row 1 is the terms entry; the only other row here is 2, which exists only in the default
        // city.
        cell->textLabel()->setText(indexPath.row == 1 ? "服务条款" : "软件支持");
        cell->setAccessoryType(kit::TableViewCellAccessoryType::DisclosureIndicator);
    }
    return cell;
}

void AboutViewController::willDisplayCell(kit::TableView&, kit::TableViewCell& cell, const kit::IndexPath&) {
    cell.setBackgroundColor(kit::Color::white());
}

void AboutViewController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
    if (indexPath.section != 1 || indexPath.row == 0) return;
    auto nav = navigationController();
    if (!nav) return;
    if (indexPath.row == 1) nav->pushViewController(kit::make<ServiceViewController>(), true);
    else nav->pushViewController(kit::make<SupportViewController>(), true);
}
