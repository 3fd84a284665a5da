#include "bus/HomeViewController.h"

#include "app/ASTableViewController.h"
#include "bus/EleStationViewController.h"
#include "bus/LineListViewController.h"
#include "bus/LineOpener.h"
#include "core/Cache.h"
#include "core/FileCache.h"
#include "core/LocationManager.h"
#include "core/PublicCity.h"
#include "core/PublicMessages.h"
#include "core/PublicStatistics.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Text.h"
#include "kit/ui/Button.h"
#include "kit/ui/Device.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/LayoutLoader.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/TabBarController.h"
#include "util/ArrayHelpers.h"
#include "util/DictionaryHelpers.h"
#include "util/ImageHelpers.h"
#include "util/TableViewHelpers.h"
#include "util/ViewControllerHelpers.h"
#include "util/ViewHelpers.h"

namespace {

constexpr double rowHeight = 44;
constexpr double tableX = 10;
constexpr double tableWidth = 300;
constexpr double searchBarY = 20;
constexpr double closedHeaderHeight = 40;

double systemVersion() { return kit::Device::current().systemVersionNumber(); }

kit::Font rowFont() { return kit::Font::boldSystemFont(kit::Font::smallSystemFontSize() + 2); }

// The line history of the city in use: counted line names.
std::string historyKey() { return Public::perCityKey(kLineSearchCacheKey); }

std::string noticeText(const kit::Notification& notification) {
    if (auto text = std::any_cast<std::string>(&notification.object)) return *text;
    if (auto value = notification.valueObject(); value && value->isString()) return value->asString();
    return {};
}

bool isText(const kit::Notification& notification) {
    if (std::any_cast<std::string>(&notification.object)) return true;
    auto value = notification.valueObject();
    return value && value->isString();
}

void post(const char* name) { kit::NotificationCenter::defaultCenter().post(name); }

}  // namespace

void HomeViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    auto nib = kit::LayoutLoader::load("HomeViewController", this);
    if (nib) {
        headerView_ = nib->viewNamed("headerView");
        footerView_ = nib->viewNamed("footerView");
        titleView_ = nib->viewNamed("titleView");
        cityLabel_ = std::dynamic_pointer_cast<kit::Label>(nib->viewNamed("cityLabel"));
    }
    for (auto* part : {&headerView_, &footerView_, &titleView_}) {
        if (!*part) *part = kit::make<kit::View>();
        (*part)->removeFromSuperview();
    }
    if (!cityLabel_) cityLabel_ = kit::make<kit::Label>();

    auto self = this->self<HomeViewController>();
    kit::NotificationCenter::defaultCenter().addObserver(self, kUpdateDataNotification, &HomeViewController::updateData);

    configureBackground(*this);
    view()->addSubview(headerView_);

    const double headerHeight = headerView_->frame().height();
    const double footerHeight = footerView_->frame().height();
    const kit::Device& device = kit::Device::current();
    const double tableHeight = device.applicationFrame().height() - device.navigationBarHeight - device.tabBarHeight -
                               headerHeight - footerHeight;
    tableView_ = tableViewWithFrame({tableX, headerHeight, tableWidth, tableHeight}, kit::TableViewStyle::Plain, nullptr,
                                    self, self);
    tableView_->setBounces(false);
    tableView_->setBackgroundColor(kit::Color::clear());
    tableView_->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    hideEmptyCells(*tableView_);
    if (systemVersion() >= 7.0) tableView_->setSeparatorInset({});
    view()->addSubview(tableView_);
    // Below the history, where the rider finds all real-time lines.
    footerView_->setFrame({0, headerHeight + tableHeight, footerView_->frame().width(), footerHeight});
    view()->addSubview(footerView_);

    navigationItem()->setTitle("线路查询");

    // Over the whole stack, bar included, while a line is fetched.
    auto navigation = navigationController();
    auto container = navigation ? navigation->view() : view();
    hud_ = kit::make<kit::ProgressHUD>(container.get());
    container->addSubview(hud_);
    hud_->setLabelText("正在查询...");

    cityLabel_->setText(Public::cityName());
    navigationItem()->setTitleView(titleView_);

    initSearch();

    std::weak_ptr<HomeViewController> weak = self;
    FileCache::sharedCache()->onGetAllLinesFromParam(
        kit::Value(), [weak](const std::vector<std::shared_ptr<SubBus>>& lines, const ApiError*) {
            auto screen = weak.lock();
            if (screen && !lines.empty()) screen->lines_ = lines;
        });
    loadData();
}

void HomeViewController::viewWillAppear(bool animated) {
    kit::ViewController::viewWillAppear(animated);
    const bool searching = searchDisplay_ && searchDisplay_->isActive();
    // A tab root brings back the shell's bar that pushed screens slide away; a search
    // under way keeps it away.
    post(searching ? kHideCustomTabBarNotification : kBringCustomTabBarToFrontNotification);
    if (systemVersion() < 7.0 && searching) makeTabBarHidden(true);
    // Every appearance refreshes the position sent with line requests.
    if (Public::isSetCity()) LocationManager::sharedManager()->startUpdatingLocation();
}

std::function<void(kit::Control&)> HomeViewController::actionNamed(const std::string& name) {
    std::weak_ptr<HomeViewController> weak = weakSelf<HomeViewController>();
    if (name == "showAll:")
        return [weak](kit::Control&) {
            if (auto screen = weak.lock()) screen->showAll();
        };
    return nullptr;
}

// --- History ---

void HomeViewController::updateData(const kit::Notification& notification) {
    if (!isText(notification)) return;
    Cache::sharedCache()->saveLineSearchCacheKey(noticeText(notification));
    loadData();
}

void HomeViewController::loadData() {
    datas_.clear();
    const kit::Array entries = sortedArrayUsingDescriptorWithKey(Cache::sharedCache()->cacheWithKey(historyKey()),
                                                                 "count", false);
    // An entry that is not a line still takes one of the places.
    for (size_t i = 0; i < entries.size() && i < historyRows; ++i) {
        if (!entries[i].isDictionary()) continue;
        auto sub = std::make_shared<SubBus>();
        sub->setName(textValueForKey(entries[i], "name", ""));
        datas_.push_back(std::move(sub));
    }
    if (tableView_) tableView_->reloadData();
}

void HomeViewController::deleteHis(kit::Control& sender) {
    const int row = sender.tag();
    if (row < 0 || size_t(row) >= datas_.size()) return;
    Cache::sharedCache()->deleteCountWithKey(historyKey(), datas_[size_t(row)]->name());
    loadData();
}

// --- Opening a line ---

void HomeViewController::search(const std::shared_ptr<SubBus>& sub, const std::string& type) {
    const std::string name = kit::text::trim(sub ? sub->name() : std::string());
    if (name.empty()) {
        Public::alertOK("", "请输入公交线路");
        return;
    }
    Public::event("lineSearch");
    showOverlay();
    std::weak_ptr<HomeViewController> weak = weakSelf<HomeViewController>();
    LineOpener::open(
        weak, LineOpener::lineParam(type, sub->key(), name, LineOpener::lastPosition()),
        [weak] {
            if (auto screen = weak.lock(); screen && screen->hud_) screen->hud_->hide(true);
        },
        [weak](const std::vector<std::shared_ptr<SubBus>>& lines) {
            auto screen = weak.lock();
            if (!screen) return;
            auto list = kit::make<LineListViewController>();
            list->setDatas(lines);
            screen->push(list);
        });
}

void HomeViewController::showAll() {
    showOverlay();
    std::weak_ptr<HomeViewController> weak = weakSelf<HomeViewController>();
    FileCache::sharedCache()->onGetOpenLinesFromParam(
        kit::Value(), [weak](const std::vector<std::shared_ptr<SubBus>>& lines, const ApiError*) {
            auto screen = weak.lock();
            if (!screen) return;
            screen->hideOverlay();
            if (lines.empty()) return;
            auto list = kit::make<LineListViewController>();
            list->setDatas(lines);
            list->navigationItem()->setTitle("实时公交列表");
            screen->push(list);
        });
}

void HomeViewController::showOverlay() {
    if (hud_) hud_->show(true);
}

void HomeViewController::hideOverlay() {
    kit::dispatch::main([weak = weakSelf<HomeViewController>()] {
        auto screen = weak.lock();
        if (screen && screen->hud_) screen->hud_->hide(true);
    });
}

void HomeViewController::push(std::shared_ptr<kit::ViewController> screen) {
    screen->setHidesBottomBarWhenPushed(true);
    kit::dispatch::main([weak = weakSelf<HomeViewController>(), screen] {
        auto self = weak.lock();
        if (!self) return;
        if (auto navigation = self->navigationController()) navigation->pushViewController(screen, true);
    });
}

// --- Search ---

void HomeViewController::initSearch() {
    searchBar_ = searchBarWithFrame({0, searchBarY, 320, 44}, true, kit::TextFieldViewMode::WhileEditing);
    searchBar_->setName("searchBar");
    searchBar_->setDelegate(weakSelf<HomeViewController>());
    searchBar_->setBackgroundColor(kit::Color::clear());
    searchBar_->setPlaceholder("请输入实时公交线路");
    searchBar_->setKeyboardType(kit::KeyboardType::NumbersAndPunctuation);
    if (systemVersion() >= 7.0) searchBar_->setBarTintColor(kit::Color::clear());
    headerView_->addSubview(searchBar_);

    auto self = this->self<HomeViewController>();
    searchDisplay_ = kit::make<kit::SearchDisplayController>(searchBar_, self);
    searchDisplay_->setDelegate(self);
    searchDisplay_->setSearchResultsDataSource(self);
    searchDisplay_->setSearchResultsDelegate(self);
    hideEmptyCells(*searchDisplay_->searchResultsTableView());
    if (systemVersion() >= 7.0) searchDisplay_->searchResultsTableView()->setSeparatorInset({});
}

void HomeViewController::filteredLineNameForSearchText(const std::string& searchText, const std::string&) {
    open_lines_.clear();
    close_lines_.clear();
    for (const auto& line : lines_) {
        if (!kit::text::containsIgnoringCaseAndDiacritics(line->name(), searchText)) continue;
        (line->isOpen() ? open_lines_ : close_lines_).push_back(line);
    }
}

bool HomeViewController::searchBarShouldBeginEditing(kit::SearchBar&) {
    searchDisplay_->setActive(true, true);
    if (systemVersion() < 7.0) hideEmptyCells(*searchDisplay_->searchResultsTableView());
    return true;
}

void HomeViewController::searchBarCancelButtonClicked(kit::SearchBar&) {
    if (systemVersion() < 7.0) makeTabBarHidden(false);
}

void HomeViewController::searchDisplayControllerWillBeginSearch(kit::SearchDisplayController&) {
    kit::Rect frame = searchBar_->frame();
    searchBar_->setFrame({frame.x(), 0, frame.width(), frame.height()});
    if (systemVersion() >= 7.0) searchBar_->setBarTintColor(kit::Color::rgb255(99, 189, 234));
    post(kHideCustomTabBarNotification);
}

void HomeViewController::searchDisplayControllerWillEndSearch(kit::SearchDisplayController&) {
    post(kBringCustomTabBarToFrontNotification);
    kit::Rect frame = searchBar_->frame();
    searchBar_->setFrame({frame.x(), searchBarY, frame.width(), frame.height()});
    if (systemVersion() >= 7.0) searchBar_->setBarTintColor(kit::Color::clear());
    if (systemVersion() < 7.0) {
        // The results table goes with the search.
        makeTabBarHidden(false);
        setHidesBottomBarWhenPushed(false);
        if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false);
    }
}

bool HomeViewController::shouldReloadTableForSearchString(kit::SearchDisplayController& controller,
                                                          const std::string& searchString) {
    filteredLineNameForSearchText(searchString, "");
    std::weak_ptr<kit::TableView> weakTable = controller.searchResultsTableView();
    std::weak_ptr<HomeViewController> weak = weakSelf<HomeViewController>();
    // On the next turn, once the results table has reloaded: the rider's words for its
    // empty state, and its height.
    kit::dispatch::main([weakTable, weak] {
        auto table = weakTable.lock();
        auto screen = weak.lock();
        if (!table || !screen) return;
        for (const auto& sub : table->subviews()) {
            auto label = std::dynamic_pointer_cast<kit::Label>(sub);
            if (label && (label->text() == "无结果" || label->text() == "No Results")) {
                label->setText("未找到此线路");
                break;
            }
        }
        if (systemVersion() >= 7.0) {
            kit::Rect frame = table->frame();
            // Down under the tab bar, which the search has slid away.
            table->setFrame({frame.x(), frame.y(), frame.width(),
                             screen->view()->frame().height() + kit::Device::current().tabBarHeight});
        }
    });
    // Before 7 the results table shows exactly while there is text, and takes the
    // tab bar's place.
    if (systemVersion() < 7.0) {
        makeTabBarHidden(!searchString.empty());
        if (searchString.empty()) setHidesBottomBarWhenPushed(false);
    }
    return true;
}

void HomeViewController::makeTabBarHidden(bool hidden) {
    auto tabs = tabBarController();
    if (!tabs) return;
    auto container = tabs->view();
    const auto& bar = tabs->tabBar();
    if (container->subviews().size() > 1) {
        for (const auto& sub : container->subviews()) {
            if (sub == bar) continue;
            kit::Rect bounds = container->bounds();
            sub->setFrame(hidden ? bounds
                                 : kit::Rect(bounds.x(), bounds.y(), bounds.width(),
                                             bounds.height() - bar->frame().height()));
            break;
        }
    }
    bar->setHidden(hidden);
    if (!hidden) {
        kit::Rect frame = bar->frame();
        bar->setFrame({0, frame.y(), frame.width(), frame.height()});
    }
}

// --- Tables ---

bool HomeViewController::isResultsTable(const kit::TableView& tableView) const {
    return searchDisplay_ && &tableView == searchDisplay_->searchResultsTableView().get();
}

const std::shared_ptr<SubBus>* HomeViewController::resultAt(const kit::IndexPath& indexPath) const {
    const auto& section = indexPath.section == 0 ? open_lines_ : close_lines_;
    if (indexPath.section > 1 || indexPath.row < 0 || size_t(indexPath.row) >= section.size()) return nullptr;
    return &section[size_t(indexPath.row)];
}

int HomeViewController::numberOfSections(kit::TableView& tableView) {
    if (!isResultsTable(tableView)) return 1;
    return close_lines_.empty() ? 1 : 2;
}

int HomeViewController::numberOfRowsInSection(kit::TableView& tableView, int section) {
    if (isResultsTable(tableView)) return int(section == 0 ? open_lines_.size() : close_lines_.size());
    return datas_.empty() ? 1 : int(datas_.size());
}

double HomeViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) { return rowHeight; }

double HomeViewController::heightForHeaderInSection(kit::TableView& tableView, int section) {
    return isResultsTable(tableView) && section == 1 ? closedHeaderHeight : 0;
}

std::shared_ptr<kit::View> HomeViewController::viewForHeaderInSection(kit::TableView& tableView, int section) {
    if (!isResultsTable(tableView) || section != 1) return nullptr;
    auto label = labelWithFrame({0, 0, 320, closedHeaderHeight}, "   以下线路暂未开通实时公交,敬请期待!",
                                kit::Color::rgb255(176, 176, 176), kit::TextAlignment::Left, kit::Font::systemFont(13));
    label->setBackgroundColor(kit::Color::rgb255(248, 248, 248));
    return label;
}

std::shared_ptr<kit::TableViewCell> HomeViewController::cellForRowAtIndexPath(kit::TableView& tableView,
                                                                              const kit::IndexPath& indexPath) {
    return isResultsTable(tableView) ? resultCell(tableView, indexPath) : historyCell(tableView, indexPath);
}

// Rows come from the table's reuse pool, which keeps every cell that left the view:
// one made afresh for each reload would stay there for as long as the screen lives.
// A history row carries its delete button; the placeholder row is a cell of its own
// kind without one.
std::shared_ptr<kit::TableViewCell> HomeViewController::historyCell(kit::TableView& tableView,
                                                                    const kit::IndexPath& indexPath) {
    const bool placeholder = datas_.empty();
    const char* identifier = placeholder ? "EmptyCell" : "Cell";
    auto cell = tableView.dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        cell = kit::make<kit::TableViewCell>(kit::TableViewCellStyle::Default, identifier);
        if (!placeholder) {
            auto image = kit::Image::named("home_btn_delete.png");
            kit::Size size = image ? image->size() : kit::Size();
            auto button = buttonWithFrame({287 - size.width, (rowHeight - size.height) / 2, size.width, size.height},
                                          weakSelf<HomeViewController>(),
                                          [weak = weakSelf<HomeViewController>()](kit::Control& sender) {
                                              if (auto screen = weak.lock()) screen->deleteHis(sender);
                                          },
                                          image);
            button->setAccessibilityLabel("删除");
            cell->contentView()->addSubview(button);
        }
        cell->contentView()->addSubview(
            imageViewWithFrame({0, 42, 300, 2}, kit::Image::named("home_header_line.png")));
    }
    // The delete button names its row by its tag.
    for (const auto& subview : cell->contentView()->subviews())
        if (auto button = std::dynamic_pointer_cast<kit::Button>(subview)) button->setTag(indexPath.row);
    cell->setBackgroundColor(kit::Color::clear());
    cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
    auto label = cell->textLabel();
    label->setTextAlignment(kit::TextAlignment::Left);
    label->setFont(rowFont());
    label->setTextColor(kit::Color::black());
    label->setBackgroundColor(kit::Color::clear());
    const size_t row = size_t(indexPath.row);
    label->setText(placeholder ? "自动收藏您的常用线路" : row < datas_.size() ? datas_[row]->name() : "");
    return cell;
}

std::shared_ptr<kit::TableViewCell> HomeViewController::resultCell(kit::TableView& tableView,
                                                                   const kit::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier("Cell");
    if (!cell) cell = kit::make<kit::TableViewCell>(kit::TableViewCellStyle::Default, "Cell");
    cell->setSelectionStyle(kit::TableViewCellSelectionStyle::Gray);
    cell->textLabel()->setFont(rowFont());
    cell->setAccessoryType(kit::TableViewCellAccessoryType::DisclosureIndicator);
    const auto* line = resultAt(indexPath);
    if (!line) {
        cell->textLabel()->setText("");
        cell->imageView()->setImage(nullptr);
        return cell;
    }
    cell->textLabel()->setText(
        kit::text::format("%s  开往 %s", (*line)->name().c_str(), (*line)->end_station().c_str()));
    // The two directions of one line stand under one icon, equally indented.
    const auto* previous = indexPath.row > 0 ? resultAt({indexPath.section, indexPath.row - 1}) : nullptr;
    const bool sameLine = previous && (*previous)->name() == (*line)->name();
    cell->imageView()->setImage(sameLine ? imageWithColor(kit::Color::clear(), {0, 0, 19, 19})
                                         : kit::Image::named("list_icon.png"));
    return cell;
}

void HomeViewController::didSelectRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (isResultsTable(tableView)) {
        const auto* line = resultAt(indexPath);
        if (!line) return;
        auto sub = *line;
        searchBar_->resignFirstResponder();
        search(sub, typeId);
        return;
    }
    if (datas_.empty() || size_t(indexPath.row) >= datas_.size()) return;
    search(datas_[size_t(indexPath.row)], typeName);
}
