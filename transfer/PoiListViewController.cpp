/*
 * Lists the place candidates as numbered rows. A tap reports the chosen candidate to the delegate
 * as a start or an end pick, then pops back to the previous screen. Rows are reused under one
 * identifier, so font, background and the disclosure arrow are set only when a fresh cell is
 * built.
 */
#include "transfer/PoiListViewController.h"

#include "kit/foundation/Text.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "util/TableViewHelpers.h"
#include "util/ViewControllerHelpers.h"

namespace {
constexpr const char* kPoiCellIdentifier = "Cell";
}

void PoiListViewController::viewDidLoad() {
    kit::TableViewController::viewDidLoad();
    configureLeftBarButtonUniformly(*this);
    tableView()->setBackgroundColor(kit::Color::rgb255(234, 247, 252));
    hideEmptyCells(*tableView());
}

int PoiListViewController::numberOfRowsInSection(kit::TableView&, int) { return int(datas_.size()); }

std::shared_ptr<kit::TableViewCell> PoiListViewController::cellForRowAtIndexPath(kit::TableView& tableView,
                                                                                  const kit::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kPoiCellIdentifier);
    if (!cell) {
        cell = kit::make<kit::TableViewCell>(kit::TableViewCellStyle::Default, kPoiCellIdentifier);
        cell->setBackgroundColor(kit::Color::clear());
        cell->textLabel()->setFont(kit::Font::systemFont(kit::Font::smallSystemFontSize() + 2));
        cell->setAccessoryType(kit::TableViewCellAccessoryType::DisclosureIndicator);
    }
    const auto& candidate = datas_[size_t(indexPath.row)];
    // A null candidate gives an empty row; otherwise the row shows its 1-based position, a dot and
    // the name, so row index 2 named "Park" reads "3.Park".
    cell->textLabel()->setText(candidate ? kit::text::format("%d.%s", indexPath.row + 1, candidate->name().c_str())
                                         : "");
    return cell;
}

void PoiListViewController::didSelectRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto& candidate = datas_[size_t(indexPath.row)];
    // type_ 0 becomes true, the start; any other value becomes the end. With the delegate gone or
    // the candidate null nothing is reported, yet the screen still pops.
    if (auto delegate = delegate_.lock(); delegate && candidate) delegate->didPickCandidate(type_ == 0, *candidate);
    if (auto navigation = navigationController()) navigation->popViewController(true);
}
