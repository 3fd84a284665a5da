/*
 * Shows the folded plans of a transit search as one collapsible section per entry, with a bar of
 * four preference buttons under the list. Tapping a preference moves the bar's mask, sets the
 * search policy from the button's tag and searches again between the stored endpoints. The
 * search's answer arrives through didGetTransitResult, which replaces the plans and rebuilds every
 * section, collapsed. `searching_`, the HUD and `shownPreference_` together track one pending
 * search: it is dropped on disappearing, and on failure the mask returns to the shown preference.
 * The delegate is attached in viewWillAppear and cleared in viewWillDisappear, so answers are only
 * taken while the list is on screen.
 */
#include "transfer/PlanListViewController.h"

#include <algorithm>
#include <cmath>

#include "core/PublicCity.h"
#include "core/PublicMessages.h"
#include "kit/foundation/Text.h"
#include "kit/map/TransitSearchError.h"
#include "kit/ui/Button.h"
#include "kit/ui/Device.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/TableViewCell.h"
#include "transfer/PlanMapViewController.h"
#include "util/ASMaskdView.h"
#include "util/StringHelpers.h"
#include "util/TableViewHelpers.h"
#include "util/ViewControllerHelpers.h"
#include "util/ViewHelpers.h"

namespace {

// Height of the preference bar; the list is shortened by it so the bar sits directly below the
// list.
constexpr double kBarHeight = 49;
constexpr double kMapRowHeight = 80;
constexpr double kListStepRowHeight = 44;
constexpr double kHeaderTextWidth = 250;
constexpr const char* kStepCell = "Cell";
constexpr const char* kMapCell = "MapCell";

// Button titles by tag 0 to 3; changeSortType adds the tag to kPolicyFaster, so this order must
// follow the consecutive policy values that start there.
const char* const kPreferences[] = {"较快捷", "少换乘", "少步行", "不坐地铁"};

// Shared by step rows, header info lines and the ride height measurement, so a row's measured
// height matches the font it is drawn with.
double textSize() { return kit::Font::smallSystemFontSize() + 2; }
kit::Font textFont() { return kit::Font::systemFont(textSize()); }
kit::Font boldFont() { return kit::Font::boldSystemFont(textSize()); }

double appFrameHeight() { return kit::Device::current().applicationFrame().height(); }
double screenWidth() { return kit::Device::current().screenSize.width; }

// A ride's text wraps within what its cell's label gets beside the picture, so that the
// row is as high as the lines the label shows.
double rideTextWidth() {
    auto picture = kit::Image::named("plan_line.png");
    // The width is the screen less three margins and the ride picture; without the picture nothing
    // is taken off for it.
    return screenWidth() - 3 * kit::TableViewCell::horizontalMargin - (picture ? picture->size().width : 0);
}

}  // namespace

bool PlanListViewController::isExpanded(int section) const {
    // Sections outside `statuses_` count as collapsed, which keeps a stale index from reading past
    // the vector.
    return section >= 0 && size_t(section) < statuses_.size() && statuses_[size_t(section)];
}

void PlanListViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    setTitle("换乘方案");
    configureLeftBarButtonUniformly(*this);

    const double width = screenWidth();
    // The list takes the application frame less 44 and the bar height; the bar is then placed at y
    // = listHeight.
    const double listHeight = appFrameHeight() - 44 - kBarHeight;
    tableView_ = tableViewWithFrame({0, 0, width, listHeight}, kit::TableViewStyle::Plain, nullptr,
                                    self<PlanListViewController>(), self<PlanListViewController>());
    tableView_->setSeparatorColor(kit::Color::white(214 / 255.0));
    tableView_->setBackgroundColor(kit::Color::white(222 / 255.0));
    hideEmptyCells(*tableView_);
    // The separator inset is only cleared on system 7 and later.
    if (kit::Device::current().systemVersionNumber() >= 7.0) tableView_->setSeparatorInset({});
    view()->addSubview(tableView_);

    // The search exists from here on, but only receives answers once viewWillAppear sets its
    // delegate.
    baiduSearch_ = kit::make<kit::TransitSearch>();

    typeView_ = kit::make<ASMaskdView>(kit::Rect{0, listHeight, tableView_->frame().width(), kBarHeight});
    typeView_->setFillColor(kit::Color::black());
    typeView_->setStrokeColor(kit::Color::black());
    // Four equal buttons span the width; on a 320-wide screen each is 80 wide.
    const double buttonWidth = width / 4;
    for (int i = 0; i < 4; ++i) {
        auto button = buttonWithFrameBackgroundImage(
            {i * buttonWidth, 0, buttonWidth, kBarHeight}, weakSelf(),
            [this](kit::Control& sender) { changeSortType(static_cast<kit::Button&>(sender)); }, kPreferences[i],
            nullptr);
        button->setTag(i);
        button->setShowsTouchWhenHighlighted(true);
        button->setTitleColor(kit::Color::white());
        button->titleLabel()->setFont(boldFont());
        typeView_->addSubview(button);
    }
    // The centre of the first button: 320 / 4 / 2 = 40. The mask starts there, so the first
    // preference counts as shown and tapping it does not search.
    shownPreference_ = buttonWidth / 2;
    typeView_->setSelectedMaskPosition(shownPreference_);
    view()->addSubview(typeView_);

    // Builds the sections from the plans set before the push; the table already exists, so it
    // reloads.
    buildData();
}

void PlanListViewController::viewWillAppear(bool animated) {
    kit::ViewController::viewWillAppear(animated);
    baiduSearch_->setDelegate(std::static_pointer_cast<kit::TransitSearchDelegate>(self<PlanListViewController>()));
}

void PlanListViewController::viewWillDisappear(bool animated) {
    kit::ViewController::viewWillDisappear(animated);
    baiduSearch_->setDelegate({});
    // The answer of a search under way is no longer wanted, even if the list comes back
    // before it arrives; its overlay, over the navigation stack, goes with it.
    if (searching_) {
        searching_ = false;
        hideHUD();
        searchFailed();
    }
}

void PlanListViewController::changeSortType(kit::Button& button) {
    const double center = button.frame().center().x;
    // The mask has already moved to a preference being searched, so tapping it again while that
    // search runs does nothing.
    if (typeView_->selectedMaskPosition() == center) return;
    typeView_->setSelectedMaskPosition(center);
    // Tag 0 gives kPolicyFaster, tag 3 gives kPolicyFaster + 3.
    baiduSearch_->setPolicy(kit::TransitSearch::kPolicyFaster + button.tag());
    // Searching needs both endpoints; a missing one or a search that does not start is handled as
    // a failure.
    bool started = startNode_ && endNode_ && baiduSearch_->search(Public::cityName(), *startNode_, *endNode_);
    if (!started) {
        Public::alertOK("", "加载失败!");
        searchFailed();
        return;
    }
    // A search started while another is pending keeps the one HUD; only the latest answer counts,
    // since the first answer clears `searching_`.
    searching_ = true;
    showHUD();
}

void PlanListViewController::didGetTransitResult(kit::TransitSearch&, const std::shared_ptr<kit::TransitResult>& result,
                                                 int errorCode) {
    // Answers arriving after viewWillDisappear, or when no search is pending, are ignored.
    if (!searching_) return;
    searching_ = false;
    hideHUD();
    if (errorCode == kit::TransitSearchError::kNone) {
        plans_ = result->plans();
        // The mask now marks the preference whose plans are listed, so a later failure returns
        // here.
        shownPreference_ = typeView_->selectedMaskPosition();
        buildData();
        return;
    }
    // Not found gets its own message; every other error code gets the general one.
    Public::alertOK("", errorCode == kit::TransitSearchError::kNotFound ? "搜索结果未找到" : "搜索失败!");
    searchFailed();
}

// The arrow says which preference the list shows, so that tapping the one that failed
// is a new choice and searches again.
void PlanListViewController::searchFailed() { typeView_->setSelectedMaskPosition(shownPreference_); }

void PlanListViewController::showHUD() {
    if (HUD_) return;  // one overlay, however many searches follow each other
    auto navigation = navigationController();
    // The overlay goes over the navigation controller's view so it also covers the bars; without
    // one it covers this screen's view.
    auto over = navigation ? navigation->view() : view();
    HUD_ = kit::ProgressHUD::showHUDAddedTo(over.get(), true);
    HUD_->setLabelText("正在查询...");
}

void PlanListViewController::hideHUD() {
    if (HUD_) HUD_->hide(true);
    // The pointer is cleared even if no HUD was shown, so the next showHUD creates a fresh
    // overlay.
    HUD_.reset();
}

void PlanListViewController::buildData() {
    // Every rebuild collapses all sections and forgets measured title heights, since titles belong
    // to the new entries.
    datas_ = PlanFolding::fold(plans_);
    statuses_.assign(datas_.size(), false);
    titleHeights_.assign(datas_.size(), std::nan(""));
    // Skips the reload while the table does not exist yet.
    if (tableView_) tableView_->reloadData();
}

void PlanListViewController::clickHeader(kit::Button& button) {
    int section = button.tag();
    if (section < 0 || size_t(section) >= statuses_.size()) return;
    statuses_[size_t(section)] = !statuses_[size_t(section)];
    // Only this section's rows and header (its arrow) change; the other sections keep
    // what the table measured and built of them.
    tableView_->reloadSections({section}, kit::TableViewRowAnimation::None);
}

void PlanListViewController::goMap(kit::Button& button) {
    int section = button.tag();
    // Tags past the current entries are ignored.
    if (section < 0 || size_t(section) >= datas_.size()) return;
    const auto& entry = datas_[size_t(section)];
    // The entry's tips are written before its chain goes to the map screen, whose markers show
    // ride and walk tips.
    entry.writeTips();
    auto map = kit::make<PlanMapViewController>();
    map->setPlan(entry.plan);
    map->setRoutes(entry.chain());
    if (auto navigation = navigationController()) navigation->pushViewController(map, true);
}

int PlanListViewController::numberOfSections(kit::TableView&) { return int(datas_.size()); }

int PlanListViewController::numberOfRowsInSection(kit::TableView&, int section) {
    // A collapsed section has no rows; an expanded one has a row per listed step plus the map row
    // last.
    if (!isExpanded(section) || size_t(section) >= datas_.size()) return 0;
    return int(datas_[size_t(section)].rows.size()) + 1;
}

double PlanListViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
    const auto& entry = datas_[size_t(indexPath.section)];
    size_t row = size_t(indexPath.row);
    // The index one past the step rows is the map row.
    if (row >= entry.rows.size()) return kMapRowHeight;
    // `rows` holds positions into the entry's step chain, not row numbers.
    const size_t position = entry.rows[row];
    if (!PlanFolding::isRideAt(position)) return kListStepRowHeight;
    // A ride row is its wrapped text height plus 14, but never under 44: text measured at 20 gives
    // 44, at 50 gives 64.
    return std::max(kListStepRowHeight, heightWithFont(entry.stepText(position), textFont(), rideTextWidth()) + 14);
}

std::shared_ptr<kit::TableViewCell> PlanListViewController::cellForRowAtIndexPath(kit::TableView& tableView,
                                                                                  const kit::IndexPath& indexPath) {
    const auto& entry = datas_[size_t(indexPath.section)];
    size_t row = size_t(indexPath.row);
    if (row >= entry.rows.size()) return mapCell(tableView, indexPath.section);
    const size_t position = entry.rows[row];

    // Font, line count and background are set only when a cell is created; text and picture are
    // set on every use because cells are reused.
    auto cell = tableView.dequeueReusableCellWithIdentifier(kStepCell);
    if (!cell) {
        cell = kit::make<kit::TableViewCell>(kit::TableViewCellStyle::Default, kStepCell);
        cell->setBackgroundColor(kit::Color::clear());
        cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
        cell->textLabel()->setFont(textFont());
        cell->textLabel()->setNumberOfLines(0);
    }
    cell->textLabel()->setText(entry.stepText(position));
    const bool ride = PlanFolding::isRideAt(position);
    cell->imageView()->setImage(kit::Image::named(ride ? "plan_line.png" : "plan_route.png"));
    return cell;
}

// The row that opens the plan on the map. Cells of this kind are reused only for it,
// so a reused one already holds its button and only learns its new section.
std::shared_ptr<kit::TableViewCell> PlanListViewController::mapCell(kit::TableView& tableView, int section) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kMapCell);
    if (!cell) {
        cell = kit::make<kit::TableViewCell>(kit::TableViewCellStyle::Default, kMapCell);
        cell->setBackgroundColor(kit::Color::clear());
        cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
        auto background = kit::Image::named("plan_btn.png");
        kit::Size size = background ? background->size() : kit::Size{};
        auto button = buttonWithFrame({0, 0, size.width, size.height}, weakSelf(),
                                      [this](kit::Control& sender) { goMap(static_cast<kit::Button&>(sender)); },
                                      "查看地图", kit::Image::named("plan_btn_icon.png"));
        button->setBackgroundImage(background);
        button->setTitleColor(kit::Color::black());
        button->setImageEdgeInsets({});
        // Centres the button horizontally and vertically within the 80-high map row.
        button->setFrame({(screenWidth() - size.width) / 2, (kMapRowHeight - size.height) / 2, size.width, size.height});
        cell->contentView()->addSubview(button);
    }
    // Runs for new and reused cells alike, so the button's tag always names the section the cell
    // now shows.
    for (const auto& sub : cell->contentView()->subviews())
        if (auto button = std::dynamic_pointer_cast<kit::Button>(sub)) button->setTag(section);
    return cell;
}

double PlanListViewController::titleHeight(int section) {
    // A reference into the cache, so the measurement is stored for the next call.
    double& height = titleHeights_[size_t(section)];
    if (std::isnan(height)) height = heightWithFont(datas_[size_t(section)].title(), boldFont(), kHeaderTextWidth);
    return height;
}

double PlanListViewController::heightForHeaderInSection(kit::TableView&, int section) {
    // The title height plus 26, at least 44; viewForHeaderInSection uses the same formula so the
    // header view fills the height the table reserved.
    return std::max(44.0, titleHeight(section) + 26);
}

std::shared_ptr<kit::View> PlanListViewController::viewForHeaderInSection(kit::TableView& tableView, int section) {
    const auto& entry = datas_[size_t(section)];
    const std::string title = entry.title();
    const double width = screenWidth();
    const double titleHeight = this->titleHeight(section);
    // Must match heightForHeaderInSection, or the header would be drawn taller or shorter than its
    // slot.
    const double height = std::max(44.0, titleHeight + 26);

    auto header = kit::make<kit::View>(kit::Rect{0, 0, width, height});
    header->setBackgroundColor(kit::Color::rgb255(234, 247, 252));
    // The whole header is the button; its texts lie on it, so a tap on any of them
    // opens or closes the section.
    auto button = kit::Button::button(kit::ButtonType::Custom);
    button->setFrame(header->bounds());
    button->setTag(section);
    button->addTarget(weakSelf(), [this](kit::Control& sender) { clickHeader(static_cast<kit::Button&>(sender)); },
                      kit::ControlEventTouchUpInside);
    header->addSubview(button);

    // The section number, counted from one and padded to two digits: section 0 shows "01".
    button->addSubview(labelWithFrame({0, 0, 30, height}, kit::text::format("%02d", section + 1),
                                      kit::Color::black(), kit::TextAlignment::Center, boldFont()));
    auto titleLabel = labelWithFrame({30, 5, kHeaderTextWidth, titleHeight}, title, kit::Color::black(),
                                     kit::TextAlignment::Left, boldFont());
    titleLabel->setNumberOfLines(0);
    button->addSubview(titleLabel);
    // The info line sits directly under the title, one text size high.
    button->addSubview(labelWithFrame({30, 5 + titleHeight, kHeaderTextWidth, textSize()},
                                      PlanFolding::infoText(*entry.plan), kit::Color::gray(),
                                      kit::TextAlignment::Left, textFont()));
    // The arrow reflects the section's state when the header is built; clickHeader reloads the
    // section so a new header shows the flipped arrow.
    auto arrow = kit::Image::named(isExpanded(section) ? "plan_top.png" : "plan_bottom.png");
    kit::Size arrowSize = arrow ? arrow->size() : kit::Size{};
    button->addSubview(imageViewWithFrame(
        {width - arrowSize.width - 10, (height - arrowSize.height) / 2, arrowSize.width, arrowSize.height}, arrow));
    auto line = kit::make<kit::View>(kit::Rect{0, height - 1, width, 1});
    line->setBackgroundColor(kit::Color::white(207 / 255.0));
    // The dividing line ignores touches so taps on it reach the button beneath it.
    line->setUserInteractionEnabled(false);
    button->addSubview(line);
    return header;
}
