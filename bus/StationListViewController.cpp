/*
 * Shows the station list of one line direction, with a two-button switch to its return direction
 * and a popup menu. viewDidLoad binds the outlets (a missing one is replaced by a fresh view) and
 * fills the title and time label from sub_. It then shows either the one-way banner, for a line
 * without a return, or the two direction labels. changeDirection asks FileCache for the return
 * direction by returnKey. On a single known line it replaces sub_ and, on the main queue,
 * refreshes the time label, moves the marker through setCurrentDirection and reloads the table.
 * The menu pushes the map screen, or the comment and correction screens through ScreenLinks.
 */
#include "bus/StationListViewController.h"

#include "app/ASTableViewController.h"
#include "app/ScreenLinks.h"
#include "bus/StationMapViewController.h"
#include "core/FileCache.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "kit/ui/Application.h"
#include "kit/ui/Device.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"
#include "util/TableViewHelpers.h"
#include "util/ViewControllerHelpers.h"
#include "util/ViewHelpers.h"

namespace {

// Seconds the marker takes to slide under the chosen direction label.
constexpr kit::TimeInterval stationListMarkerDuration = 0.2;
kit::Color oneWayColor() { return kit::Color::rgb255(106, 179, 229); }

}  // namespace

StationListViewController::StationListViewController() { setNibName("StationListViewController"); }

StationListViewController::~StationListViewController() {
    // The overlay was lent to the navigation controller's view; it leaves with the screen.
    if (hud_) hud_->removeFromSuperview();
}

void StationListViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    // A layout file without an outlet leaves a stand-in, so the screen still works.
    auto outletOr = [this]<class T>(const char* name, std::shared_ptr<T>& into) {
        into = outlet<T>(name);
        if (!into) into = kit::make<T>();
    };
    // After these calls every outlet member is non-null, so the rest of the screen uses them
    // unguarded.
    outletOr("tableView", tableView_);
    outletOr("timeLabel", timeLabel_);
    outletOr("oneWayView", oneWayView_);
    outletOr("oneWayLeftLabel", oneWayLeftLabel_);
    outletOr("oneWayRightLabel", oneWayRightLabel_);
    outletOr("leftLabel", leftLabel_);
    outletOr("rightLabel", rightLabel_);
    outletOr("selectedImageView", selectedImageView_);

    configureLeftBarButtonUniformly(*this);
    std::weak_ptr<StationListViewController> weak = weakSelf<StationListViewController>();
    configureRightBarButtonItemImage(*this, kit::Image::named("nav_list.png"), [weak](kit::Control&) {
        if (auto screen = weak.lock()) screen->showMenu();
    });

    auto self = this->self<StationListViewController>();
    tableView_->setDataSource(self);
    tableView_->setDelegate(self);
    tableView_->setBackgroundColor(kit::Color::white());
    hideEmptyCells(*tableView_);

    // Both start at the left button, which stands for the direction sub_ was given with.
    currentDirection_ = leftDirection;
    selectedDirection_ = leftDirection;
    navigationItem()->setTitle(sub_ ? sub_->name() : std::string());
    timeLabel_->setText(sub_ ? sub_->description() : std::string());

    // A returnKey below 1 means the line has no return direction. Only the begin/end banner shows,
    // and changeDirection will not fetch.
    if (!sub_ || sub_->returnKey() < 1) {
        oneWayLeftLabel_->setTextColor(oneWayColor());
        oneWayRightLabel_->setTextColor(oneWayColor());
        oneWayLeftLabel_->setText(sub_ ? sub_->begin_station() : std::string());
        oneWayRightLabel_->setText(sub_ ? sub_->end_station() : std::string());
        oneWayView_->setHidden(false);
    } else {
        oneWayView_->setHidden(true);
        leftLabel_->setText("开往 " + sub_->end_station());
        // The right label names the return's terminal, or the begin station when sub_ carries no
        // returnEndStation.
        const std::string& other = sub_->returnEndStation().empty() ? sub_->begin_station() : sub_->returnEndStation();
        rightLabel_->setText("开往 " + other);
    }

    auto navigation = navigationController();
    // The overlay goes on the navigation controller's view when there is one, so it also covers
    // the bar. The destructor removes it again.
    auto container = navigation ? navigation->view() : view();
    hud_ = kit::make<kit::ProgressHUD>(container.get());
    container->addSubview(hud_);
    hud_->setLabelText("正在查询...");
}

void StationListViewController::viewWillAppear(bool animated) {
    kit::ViewController::viewWillAppear(animated);
    // This screen hides the shell's custom tab bar each time it appears.
    kit::NotificationCenter::defaultCenter().post(kHideCustomTabBarNotification);
}

std::function<void(kit::Control&)> StationListViewController::actionNamed(const std::string& name) {
    std::weak_ptr<StationListViewController> weak = weakSelf<StationListViewController>();
    // The layout's direction buttons reach changeDirection by this action name. The weak capture
    // lets the screen be freed while the buttons remain.
    if (name == "changeDirection:")
        return [weak](kit::Control& sender) {
            if (auto screen = weak.lock()) screen->changeDirection(sender);
        };
    return nullptr;
}

// --- Direction ---

void StationListViewController::changeDirection(kit::Control& sender) {
    // A tap on the button already current, or any tap on a line without a return, does nothing.
    // The sender's tag (98 or 99) is compared with currentDirection_.
    if (sender.tag() == currentDirection_ || !sub_ || sub_->returnKey() <= 0) return;
    // The tapped tag is stored before the request so the reply knows which button to mark.
    // currentDirection_ changes only on success.
    selectedDirection_ = sender.tag();
    hud_->show(true);
    // The return direction is requested by its own id, returnKey, together with the line name, so
    // the reply describes that direction.
    kit::Value param = kit::Value::dictionary({
        {"type", "type_id"},
        {"id", kit::text::format("%d", int32_t(sub_->returnKey()))},
        {"name", sub_->name()},
    });
    std::weak_ptr<StationListViewController> weak = weakSelf<StationListViewController>();
    FileCache::sharedCache()->onGetDataFromParam(
        param, [weak](const std::shared_ptr<SubBus>& line, const std::vector<std::shared_ptr<SubBus>>& lines,
                      const ApiError*) {
            auto screen = weak.lock();
            if (!screen) return;
            // Only a single answer that passes isKnownLine replaces the line. A list of candidates
            // or an unknown line leaves the screen as it was. sub_ is swapped on the callback's
            // queue, and the views follow on the main queue.
            if (lines.empty() && isKnownLine(line)) {
                screen->sub_ = line;
                kit::dispatch::main([weak] {
                    auto screen = weak.lock();
                    if (!screen) return;
                    screen->timeLabel_->setText(screen->sub_->description());
                    // Marks the tapped button and slides the marker under its label, then the
                    // table is reloaded from the top with the new stations.
                    screen->setCurrentDirection(screen->selectedDirection_);
                    scrollToTopAndReload(*screen->tableView_);
                });
            }
            // A failure keeps the direction; the client has shown its toast.
            kit::dispatch::main([weak] {
                // The overlay is hidden after every answer, whether it succeeded or not.
                if (auto screen = weak.lock()) screen->hud_->hide(true);
            });
        });
}

void StationListViewController::setCurrentDirection(int direction) {
    // When the direction is already current, nothing moves.
    if (direction == currentDirection_) return;
    currentDirection_ = direction;
    const auto& label = direction == rightDirection ? rightLabel_ : leftLabel_;
    auto marker = selectedImageView_;
    // The label's centre is converted into the marker's superview. Only its x is used, so the
    // marker keeps its own height.
    const kit::Point target = label->convertPointTo(label->bounds().center(), marker->superview().get());
    kit::View::animate(stationListMarkerDuration, [marker, target] {
        marker->setCenter({target.x, marker->center().y});
    });
}

// --- Menu ---

void StationListViewController::showMenu() {
    auto window = kit::Application::shared().keyWindow();
    // Without a key window there is nothing to anchor the menu to, so no menu opens.
    if (!window) return;
    std::weak_ptr<kit::Object> target = weakSelf<kit::Object>();
    std::weak_ptr<StationListViewController> weak = weakSelf<StationListViewController>();
    // All three items share one handler, which tells them apart by title in onMenu.
    auto action = [weak](const kit::PopupMenuItem& item) {
        if (auto screen = weak.lock()) screen->onMenu(item);
    };
    std::vector<kit::PopupMenuItem> items = {
        {"地图", kit::Image::named("ele_icon_map.png"), target, action},
        {"评价", kit::Image::named("ele_icon_comment.png"), target, action},
        {"纠错", kit::Image::named("ele_icon_correction.png"), target, action},
    };
    // The menu's left edge is 230 points on system 7.0 and later and 240 before. Its frame is 100
    // by 54 points, 5 points from the top.
    const double x = systemVersion() >= 7.0 ? 230 : 240;
    kit::PopupMenu::show(window, {x, 5, 100, 54}, std::move(items));
}

void StationListViewController::onMenu(const kit::PopupMenuItem& item) {
    // Titles are trimmed of surrounding whitespace before comparing, so padded titles still match.
    // An unrecognised title does nothing.
    const std::string title = kit::text::trim(item.title, " \t\n\r");
    if (title == "地图") {
        goMap();
    } else if (title == "纠错") {
        // The ScreenLinks entries may be empty, in which case nothing is pushed. They receive the
        // direction currently shown.
        if (auto& link = ScreenLinks::corrections()) pushScreen(link(sub_));
    } else if (title == "评价") {
        if (auto& link = ScreenLinks::comments()) pushScreen(link(sub_));
    }
}

void StationListViewController::goMap() {
    // The map gets the same SubBus, so a switch of direction here also changes what the map shows.
    auto map = kit::make<StationMapViewController>();
    map->setSub(sub_);
    pushScreen(map);
}

void StationListViewController::pushScreen(std::shared_ptr<kit::ViewController> screen) {
    auto navigation = navigationController();
    // A null screen, or a screen outside a navigation controller, is dropped without a push.
    if (screen && navigation) navigation->pushViewController(std::move(screen), true);
}

// --- Table ---

int StationListViewController::numberOfRowsInSection(kit::TableView&, int) {
    // Without a sub_ the table is empty.
    return sub_ ? int(sub_->stations().size()) : 0;
}

std::shared_ptr<kit::TableViewCell> StationListViewController::cellForRowAtIndexPath(kit::TableView& tableView,
                                                                                     const kit::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier("Cell");
    if (!cell) cell = kit::make<kit::TableViewCell>(kit::TableViewCellStyle::Default, "Cell");
    cell->setBackgroundColor(kit::Color::clear());
    cell->textLabel()->setFont(kit::Font::systemFont(kit::Font::smallSystemFontSize() + 2));
    const auto& stations = sub_->stations();
    const size_t row = size_t(indexPath.row);
    // An out-of-range row or a null station shows only its number, for example "3.".
    const std::string name = row < stations.size() && stations[row] ? stations[row]->name() : std::string();
    cell->textLabel()->setText(kit::text::format("%d.%s", indexPath.row + 1, name.c_str()));
    return cell;
}

void StationListViewController::didSelectRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& indexPath) {
    // Rows only flash when tapped, since this list has no action on selection.
    tableView.deselectRowAtIndexPath(indexPath, true);
}
