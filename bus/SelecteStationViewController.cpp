/*
 * Lists the stations of one line direction so the rider can pick where to get off. viewDidLoad
 * connects the table to this screen and, a moment later, scrolls the waiting station into view.
 * Each row is styled by its role: the waiting station (referStation) in red with a caption, the
 * clock station with an icon, rows after referIndex in black with a disclosure indicator, and
 * earlier rows in grey. Picking a row after referIndex posts kOffRemindNotification with that
 * Station and pops the screen. Picking an earlier row shows an alert instead.
 */
#include "bus/SelecteStationViewController.h"

#include <optional>

#include "core/PublicMessages.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "util/TableViewHelpers.h"
#include "util/ViewControllerHelpers.h"

namespace {

kit::Font selectRowFont() { return kit::Font::systemFont(kit::Font::smallSystemFontSize() + 2); }

// The row of the first station with that key; none for no key.
std::optional<size_t> rowOfStation(const SubBus& sub, const std::shared_ptr<Station>& station) {
    // A null station has no row. tableViewScroll reads that as the last row.
    if (!station) return std::nullopt;
    const auto& stations = sub.stations();
    for (size_t i = 0; i < stations.size(); ++i)
        if (stations[i]->key() == station->key()) return i;
    return std::nullopt;
}

}  // namespace

SelecteStationViewController::SelecteStationViewController() { setNibName("SelecteStationViewController"); }

void SelecteStationViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    // A screen pushed without setSub still gets an empty direction. The data source methods can
    // then read sub_ without null checks.
    if (!sub_) sub_ = std::make_shared<SubBus>();
    setTitle("下车提醒");
    configureLeftBarButtonUniformly(*this);
    tableView_ = outlet<kit::TableView>("tableView");
    tableView_->setDataSource(weakSelf<SelecteStationViewController>());
    tableView_->setDelegate(weakSelf<SelecteStationViewController>());
    tableView_->setBackgroundColor(kit::Color::white());
    hideEmptyCells(*tableView_);
    // The scroll runs 0.1 s later on the main queue and holds the screen weakly, so a screen
    // closed before then is neither kept alive nor scrolled.
    kit::dispatch::after(0.1, [weak = weakSelf<SelecteStationViewController>()] {
        if (auto self = weak.lock()) self->tableViewScroll();
    });
}

void SelecteStationViewController::tableViewScroll() {
    const auto& stations = sub_->stations();
    if (stations.empty()) return;
    const size_t last = stations.size() - 1;
    // No waiting station, or one missing from the list, falls back to the last row. For example,
    // with 10 stations and the waiting one at row 3, row 3 goes to the top; with none, the list
    // scrolls to its bottom.
    const size_t waiting = rowOfStation(*sub_, sub_->referStation()).value_or(last);
    if (waiting == last) scrollToBottom(*tableView_);
    else
        tableView_->scrollToRowAtIndexPath(kit::IndexPath::forRow(int(waiting), 0), kit::TableViewScrollPosition::Top,
                                           true);
}

int SelecteStationViewController::numberOfRowsInSection(kit::TableView&, int) { return int(sub_->stations().size()); }

std::shared_ptr<kit::TableViewCell> SelecteStationViewController::cellForRowAtIndexPath(
    kit::TableView& tableView, const kit::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier("Cell");
    if (!cell) cell = kit::make<kit::TableViewCell>(kit::TableViewCellStyle::Value1, "Cell");
    cell->setBackgroundColor(kit::Color::clear());
    cell->setSelectionStyle(kit::TableViewCellSelectionStyle::Gray);
    const int row = indexPath.row;
    // Indexes without a bounds check, because the row count comes from numberOfRowsInSection over
    // the same stations.
    const auto& station = sub_->stations()[size_t(row)];
    auto label = cell->textLabel();
    label->setFont(selectRowFont());
    label->setText(kit::text::format("%d.%s", row + 1, station->name().c_str()));
    auto detail = cell->detailTextLabel();
    detail->setFont(selectRowFont());
    // Reused cells keep their old caption, accessory and colours, so each is reset here before the
    // role below sets them.
    detail->setText("");
    cell->setAccessoryView(nullptr);
    cell->setAccessoryType(kit::TableViewCellAccessoryType::None);

    const auto& waiting = sub_->referStation();
    const auto& getOff = sub_->clockStation();
    if (waiting && station->key() == waiting->key()) {
        label->setTextColor(kit::Color::red());
        detail->setText("候车站点");
    } else if (getOff && station->key() == getOff->key()) {
        label->setTextColor(kit::Color::black());
        cell->setAccessoryView(kit::make<kit::ImageView>(kit::Image::named("ele_clock.png")));
    } else if (row > sub_->referIndex()) {
        label->setTextColor(kit::Color::black());
        cell->setAccessoryType(kit::TableViewCellAccessoryType::DisclosureIndicator);
    } else {
        label->setTextColor(kit::Color::lightGray());
    }
    // The caption takes the colour chosen for the name, so the waiting station's caption is red
    // too.
    detail->setTextColor(label->textColor());
    return cell;
}

void SelecteStationViewController::didSelectRowAtIndexPath(kit::TableView& tableView,
                                                           const kit::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // With referIndex 4, taps on rows 0 to 4 get the alert, and only rows 5 and later post the
    // reminder.
    if (indexPath.row <= sub_->referIndex()) {
        Public::alertOK("", "请选择候车站点之后的站点");
        return;
    }
    kit::NotificationCenter::defaultCenter().post(kOffRemindNotification, sub_->stations()[size_t(indexPath.row)]);
    if (auto navigation = navigationController()) navigation->popViewController(true);
}
