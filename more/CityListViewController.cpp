/*
 * Lays out a plain table for a city list with the controller as its data source and delegate.
 * Section 0 always has one row, and section 1 has one row per entry in datas_. isLoading_ is set
 * at load, and nothing in this file clears it.
 */
#include "more/CityListViewController.h"

#include "kit/ui/Device.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "util/ViewHelpers.h"

namespace {

constexpr double kCityListBarHeight = 44;

}  // namespace

void CityListViewController::viewDidLoad() {
    PMViewController::viewDidLoad();
    isLoading_ = true;
    const auto& device = kit::Device::current();
    // The table spans the screen width and the application frame's height less the 44-point bar;
    // for example, a 460-point frame gives 416.
    tableView_ = tableViewWithFrame(
        {0, 0, device.screenBounds().size.width, device.applicationFrame().size.height - kCityListBarHeight},
        kit::TableViewStyle::Plain, nullptr, weakSelf<CityListViewController>(), weakSelf<CityListViewController>());
    tableView_->setTableFooterView(kit::make<kit::View>());
    view()->addSubview(tableView_);
}

int CityListViewController::numberOfRowsInSection(kit::TableView&, int section) {
    if (section == 0) return 1;
    if (section == 1) return int(datas_.size());
    // Any section index other than 0 or 1 gets no rows.
    return 0;
}

std::shared_ptr<kit::TableViewCell> CityListViewController::cellForRowAtIndexPath(kit::TableView& tableView,
                                                                                  const kit::IndexPath&) {
    auto cell = tableView.dequeueReusableCellWithIdentifier("Cell");
    if (!cell) cell = kit::make<kit::TableViewCell>(kit::TableViewCellStyle::Default, "Cell");
    cell->textLabel()->setFont(kit::Font::systemFont(kit::Font::smallSystemFontSize() + 2));
    return cell;
}
