/*
 * Lists the line directions the opener set, in a table that viewDidLoad builds before
 * configureMode picks the screen's form from their count and the title: an information header, a
 * search bar over the list, or the bare list. Typing in the search bar filters alls_ into datas_
 * and reloads the table. Tapping a row shows the overlay and hands the direction's id and name to
 * LineOpener, which hides the overlay once the server answers and pushes the direction's screen.
 */
#include "bus/LineListViewController.h"

#include "app/ASTableViewController.h"
#include "bus/LineOpener.h"
#include "core/LocationManager.h"
#include "core/PublicDevice.h"
#include "core/PublicMessages.h"
#include "core/PublicStatistics.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "kit/ui/Device.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "util/TableViewHelpers.h"
#include "util/ViewControllerHelpers.h"
#include "util/ViewHelpers.h"

namespace {

constexpr double infoHeaderHeight = 30;
constexpr double searchBarHeight = 44;
// A caller's title ("实时公交列表") is longer than the default one.
constexpr size_t searchTitleLength = 3;

double lineListScreenWidth() { return kit::Device::current().screenBounds().width(); }

}  // namespace

LineListViewController::~LineListViewController() {
    // The overlay was lent to the navigation controller's view; it leaves with the screen.
    if (hud_) hud_->removeFromSuperview();
}

void LineListViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    configureLeftBarButtonUniformly(*this);
    // Set before configureMode reads the title, so an empty title becomes the two-character
    // default and never gets the search bar.
    if (navigationItem()->title().empty()) navigationItem()->setTitle("线路");

    auto self = this->self<LineListViewController>();
    const double height = kit::Device::current().applicationFrame().height() - 44;
    tableView_ =
        tableViewWithFrame({0, 0, lineListScreenWidth(), height}, kit::TableViewStyle::Plain, nullptr, self, self);
    tableView_->setBackgroundColor(kit::Color::white());
    hideEmptyCells(*tableView_);
    if (systemVersion() >= 7.0) tableView_->setSeparatorInset({});
    view()->addSubview(tableView_);

    // Runs only after the table exists, since it sets the table's header or moves its frame below
    // the search bar.
    configureMode();

    auto navigation = navigationController();
    // Placed on the navigation controller's view when there is one, so the overlay spans that view
    // rather than this screen's; the destructor removes it because that view outlives the screen.
    auto container = navigation ? navigation->view() : view();
    hud_ = kit::make<kit::ProgressHUD>(container.get());
    container->addSubview(hud_);
    hud_->setLabelText("正在查询...");

    // A pick then sends a fresh position.
    LocationManager::sharedManager()->startUpdatingLocation();
}

void LineListViewController::viewWillAppear(bool animated) {
    kit::ViewController::viewWillAppear(animated);
    kit::NotificationCenter::defaultCenter().post(kHideCustomTabBarNotification);
}

void LineListViewController::configureMode() {
    // Only the second direction's real-time service is checked: with it the list just gets the
    // real-time title, without it the notice header; either way no search bar is added.
    if (datas_.size() == 2) {
        if (datas_.back()->isOpen()) {
            navigationItem()->setTitle("实时公交列表");
            return;
        }
        auto header = kit::make<kit::View>(kit::Rect(0, 0, lineListScreenWidth(), infoHeaderHeight));
        auto label = labelWithFrame(header->bounds(), "       本线路暂未开通实时公交,敬请期待", kit::Color::black(),
                                    kit::TextAlignment::Left, kit::Font::systemFont(kit::Font::smallSystemFontSize() + 2));
        label->setBackgroundColor(kit::Color::rgb255(232, 236, 237));
        header->addSubview(label);
        auto icon = kit::Image::named("station_icon_info.png");
        const kit::Size size = icon ? icon->size() : kit::Size();
        auto iconView = imageViewWithFrame({10, (infoHeaderHeight - size.height) / 2, size.width, size.height}, icon);
        iconView->setBackgroundColor(kit::Color::clear());
        header->addSubview(iconView);
        tableView_->setTableHeaderView(header);
        return;
    }
    // Counted in UTF-16 units: the default "线路" has 2 and stays a bare list, "实时公交列表" has 6 and
    // gets the search bar.
    if (kit::text::utf16Length(navigationItem()->title()) < searchTitleLength) return;

    // The only place alls_ is filled, so filtering has a full list only on screens that show the
    // search bar.
    alls_ = datas_;
    searchBar_ =
        searchBarWithFrame({0, 0, lineListScreenWidth(), searchBarHeight}, true, kit::TextFieldViewMode::WhileEditing);
    searchBar_->setName("searchBar");
    searchBar_->setBackgroundColor(kit::Color::rgb255(242, 242, 242));
    searchBar_->setDelegate(weakSelf<LineListViewController>());
    searchBar_->setKeyboardType(kit::KeyboardType::NamePhonePad);
    searchBar_->setPlaceholder("在列表中搜索公交");
    view()->addSubview(searchBar_);
    kit::Rect frame = tableView_->frame();
    // Moved down by the bar's height and shortened by the same amount, so its bottom edge stays
    // where it was.
    tableView_->setFrame({frame.x(), frame.y() + searchBarHeight, frame.width(), frame.height() - searchBarHeight});
}

// --- In-list search ---

void LineListViewController::filter(const std::string& searchText) {
    if (searchText.empty()) {
        datas_ = alls_;
    } else {
        // Both sides are upper-cased, so a typed "k" matches a name holding "K"; matches keep the
        // order of alls_.
        const std::string wanted = kit::text::uppercase(searchText);
        datas_.clear();
        for (const auto& line : alls_)
            if (kit::text::contains(kit::text::uppercase(line->name()), wanted)) datas_.push_back(line);
    }
    tableView_->reloadData();
}

void LineListViewController::searchBarTextDidBeginEditing(kit::SearchBar& searchBar) {
    searchBar.setShowsCancelButton(true, true);
}

void LineListViewController::searchBarTextDidChange(kit::SearchBar&, const std::string& searchText) {
    filter(searchText);
}

void LineListViewController::searchBarSearchButtonClicked(kit::SearchBar& searchBar) {
    searchBar.setShowsCancelButton(false, true);
    searchBar.resignFirstResponder();
}

void LineListViewController::searchBarCancelButtonClicked(kit::SearchBar& searchBar) {
    searchBar.setShowsCancelButton(false, true);
    searchBar.setText("");
    // An emptied field stands for the whole list; the bar tells no one of a text set in code.
    filter("");
    searchBar.resignFirstResponder();
}

// --- Table ---

int LineListViewController::numberOfRowsInSection(kit::TableView&, int) {
    // With the search bar, an empty result still gets one row for the placeholder; the bare list
    // shows no rows.
    if (searchBar_ && datas_.empty()) return 1;
    return int(datas_.size());
}

std::shared_ptr<kit::TableViewCell> LineListViewController::cellForRowAtIndexPath(kit::TableView& tableView,
                                                                                  const kit::IndexPath& indexPath) {
    // Cells are reused, so fonts, texts and the accessory are set again on every call, the detail
    // text included.
    auto cell = tableView.dequeueReusableCellWithIdentifier("Cell");
    if (!cell) cell = kit::make<kit::TableViewCell>(kit::TableViewCellStyle::Subtitle, "Cell");
    cell->setBackgroundColor(kit::Color::clear());
    cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
    cell->textLabel()->setFont(kit::Font::systemFont(kit::Font::smallSystemFontSize() + 2));
    cell->detailTextLabel()->setFont(kit::Font::systemFont(kit::Font::smallSystemFontSize()));
    cell->detailTextLabel()->setText("");
    const size_t row = size_t(indexPath.row);
    // Only the placeholder row of an empty search lies past the end.
    if (row >= datas_.size()) {
        // What an in-list search that matches nothing shows.
        cell->textLabel()->setText("本线路暂未开通实时公交,敬请期待");
        cell->setAccessoryType(kit::TableViewCellAccessoryType::None);
        return cell;
    }
    const auto& line = datas_[row];
    cell->textLabel()->setText(kit::text::format("%s  开往 %s", line->name().c_str(), line->end_station().c_str()));
    // Set on every row: a reused placeholder cell has none.
    cell->setAccessoryType(kit::TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

void LineListViewController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
    // A tap on the placeholder row does nothing, not even dismiss the keyboard.
    if (datas_.empty()) return;
    Public::event("lineView");
    if (searchBar_) {
        searchBar_->setShowsCancelButton(false, true);
        searchBar_->resignFirstResponder();
    }
    if (indexPath.row < 0 || size_t(indexPath.row) >= datas_.size()) return;
    open(datas_[size_t(indexPath.row)]);
}

void LineListViewController::open(const std::shared_ptr<SubBus>& sub) {
    // Shown until LineOpener runs the answered callback, which it also does on failures; with no
    // candidates given, an answer listing several directions ends in its not-found alert.
    hud_->show(true);
    std::weak_ptr<LineListViewController> weak = weakSelf<LineListViewController>();
    // The name goes as the list has it, blanks included.
    LineOpener::open(weak, LineOpener::lineParam("type_id", sub->key(), sub->name(), LineOpener::lastPosition()),
                     [weak] {
                         // Held weakly, so a pending fetch does not keep a closed screen alive; if
                         // the screen is gone nothing is hidden.
                         if (auto screen = weak.lock()) screen->hud_->hide(true);
                     });
}
