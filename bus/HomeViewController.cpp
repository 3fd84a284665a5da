/*
 * Runs the home screen of line queries: a history table of the line names counted for the city in
 * use, a search bar whose results split the city's lines into open and closed ones, and the city
 * picker, locator lookup, first-launch guide and data-update overlay. viewDidLoad builds
 * everything in order, reads the whole line list and the history, and looks the city up only when
 * none is set. A line chosen from either table goes to LineOpener with the shared progress overlay
 * up, and the lines it answers are pushed in a LineListViewController on the main queue. Boards
 * opened from here post kUpdateDataNotification with the line's name, which lands in the history
 * and rereads it. The history lives in datas_, the searchable lines in lines_, the results in
 * open_lines_ and close_lines_, and the picker's cities in cities_.
 */
#include "bus/HomeViewController.h"

#include "app/ASTableViewController.h"
#include "app/ScreenLinks.h"
#include "bus/EleStationViewController.h"
#include "bus/LineListViewController.h"
#include "bus/LineOpener.h"
#include "core/Cache.h"
#include "core/CityLookup.h"
#include "core/Db.h"
#include "core/FileCache.h"
#include "core/LocationManager.h"
#include "core/PublicCity.h"
#include "core/PublicDevice.h"
#include "core/PublicLook.h"
#include "core/PublicMessages.h"
#include "core/PublicMigration.h"
#include "core/PublicStatistics.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/ActionSheetStringPicker.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Device.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/LayoutLoader.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/PagingScrollView.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/Window.h"
#include "util/ArrayHelpers.h"
#include "util/DictionaryHelpers.h"
#include "util/ImageHelpers.h"
#include "util/TableViewHelpers.h"
#include "util/ViewControllerHelpers.h"
#include "util/ViewHelpers.h"

namespace {

// Height of every row in both tables; historyCell also centres the delete button in it, so a
// 22-point picture sits (44 - 22) / 2 = 11 points down.
constexpr double homeRowHeight = 44;
// The history table stands 10 points in from the left and is 300 wide.
constexpr double tableX = 10;
constexpr double tableWidth = 300;
// The search bar's resting y inside the header; searchDisplayControllerWillBeginSearch lifts it to
// 0 and searchDisplayControllerWillEndSearch puts it back here.
constexpr double searchBarY = 20;
// Height of the header over the results' second section, the closed lines.
constexpr double closedHeaderHeight = 40;
// The guide's page count: the paging view's content is this many screens wide, and the page with
// this number carries the close button.
constexpr int guidePages = 4;
// Seconds the guide and the update overlay take to fade out.
constexpr double overlayFade = 1.0;
// Screens taller than this (in points, status bar excluded) get the tall pictures.
constexpr double shortScreenHeight = 480;
// "vyx_gudie_<page><suffix>.png": the tall screens' set has the suffix "_h". Written out
// whole, so that every picture the screen names can be found by its name.
constexpr const char* guidePictures[2][guidePages] = {
    {"vyx_gudie_1.png", "vyx_gudie_2.png", "vyx_gudie_3.png", "vyx_gudie_4.png"},
    {"vyx_gudie_1_h.png", "vyx_gudie_2_h.png", "vyx_gudie_3_h.png", "vyx_gudie_4_h.png"},
};

// Shared by history rows and result rows: the bold system font two points above the small system
// size.
kit::Font homeRowFont() { return kit::Font::boldSystemFont(kit::Font::smallSystemFontSize() + 2); }

// The line history of the city in use: counted line names.
std::string historyKey() { return Public::perCityKey(kLineSearchCacheKey); }

// Takes a line name from either a std::string held in the notification's object or a string Value;
// anything else gives an empty string.
std::string noticeText(const kit::Notification& notification) {
    if (auto text = std::any_cast<std::string>(&notification.object)) return *text;
    if (auto value = notification.valueObject(); value && value->isString()) return value->asString();
    return {};
}

// Runs the same two checks as noticeText, so that updateData can tell an empty name, which still
// counts as text, from no name at all.
bool isText(const kit::Notification& notification) {
    if (std::any_cast<std::string>(&notification.object)) return true;
    auto value = notification.valueObject();
    return value && value->isString();
}

// Every notification this screen posts goes to the default centre with no object.
void postFromHome(const char* name) { kit::NotificationCenter::defaultCenter().post(name); }

// The guide shows once per installation: its pictures (each of a whole screen) are
// read for it alone, rather than kept in the bundle's image cache for the whole run.
std::shared_ptr<kit::Image> guidePicture(const std::string& name) {
    const std::string folder = kit::paths::join(kit::Bundle::main().resourcePath(), "images");
    auto image = kit::Image::fromFile(kit::paths::join(folder, name.substr(0, name.rfind('.')) + "@2x.png"));
    // The picture keeps the asked-for name rather than its file's name; when no file is read, null
    // is handed back.
    if (image) image->setName(name);
    return image;
}

// Decodes a guide page's picture only once the page comes into view: a first launch
// shows one page, and four whole-screen pictures at once were most of its time.
class GuidePictures : public kit::ScrollViewDelegate {
public:
    // Each page starts unloaded; the view is held weakly, so this list never keeps a page alive
    // after the guide has been removed.
    void addPage(const std::shared_ptr<kit::ImageView>& page, std::string picture) {
        pages_.push_back({page, std::move(picture), false});
    }
    void scrollViewDidScroll(kit::ScrollView& scrollView) override { loadVisible(scrollView); }
    // The scroll view's bounds are its visible content rect, so at an offset of one screen width
    // only the second page meets it, while mid-swipe two pages meet it and both are set up.
    void loadVisible(const kit::ScrollView& scrollView) {
        const kit::Rect visible = scrollView.bounds();
        for (auto& page : pages_) {
            auto view = page.view.lock();
            // A page already set up, a view that is gone and a page out of sight are each skipped.
            if (page.loaded || !view || !view->frame().intersects(visible)) continue;
            // Marked before the decoder is attached, so that every later scroll leaves this page
            // alone and each picture is read at most once.
            page.loaded = true;
            // Decoded when first drawn or looked at: the picture is as much work as
            // all the rest of the home screen.
            view->setImageDecodedBy([name = page.picture] { return guidePicture(name); });
        }
    }

private:
    struct Page {
        std::weak_ptr<kit::ImageView> view;
        std::string picture;
        bool loaded;
    };
    std::vector<Page> pages_;
};

}  // namespace

// The layout outlets come first, because the table's frame, the search bar and the footer's
// position all read the header and footer views.
void HomeViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    auto nib = kit::LayoutLoader::load("HomeViewController", this);
    if (nib) {
        headerView_ = nib->viewNamed("headerView");
        footerView_ = nib->viewNamed("footerView");
        titleView_ = nib->viewNamed("titleView");
        cityLabel_ = std::dynamic_pointer_cast<kit::Label>(nib->viewNamed("cityLabel"));
    }
    // An outlet the layout lacks becomes an empty view, so the frame reads below never meet null;
    // each is taken out of wherever the layout put it, because this method places it itself.
    for (auto* part : {&headerView_, &footerView_, &titleView_}) {
        if (!*part) *part = kit::make<kit::View>();
        (*part)->removeFromSuperview();
    }
    if (!cityLabel_) cityLabel_ = kit::make<kit::Label>();

    auto self = this->self<HomeViewController>();
    // Boards post the line's name under this notification each time they open; updateData records
    // it and rereads the history.
    kit::NotificationCenter::defaultCenter().addObserver(self, kUpdateDataNotification, &HomeViewController::updateData);
    configureCarServiceEntry();

    configureBackground(*this);
    view()->addSubview(headerView_);

    // The table fills what the bars, the header and the footer leave: with, say, a 460-point
    // application frame, a 44-point bar, a 49-point tab bar, a 64-point header and a 40-point
    // footer, it is 263 points high.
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
    // On 7 and later the separators' inset is cleared; earlier systems keep theirs.
    if (systemVersion() >= 7.0) tableView_->setSeparatorInset({});
    view()->addSubview(tableView_);
    // Below the history, where the rider finds all real-time lines.
    footerView_->setFrame({0, headerHeight + tableHeight, footerView_->frame().width(), footerHeight});
    view()->addSubview(footerView_);

    navigationItem()->setTitle("线路查询");

    // Over the whole stack, bar included, while a line is fetched.
    auto navigation = navigationController();
    // The progress overlay covers the navigation controller's view when there is one, so that the
    // bar cannot be tapped during a query; otherwise it covers this screen alone.
    auto container = navigation ? navigation->view() : view();
    hud_ = kit::make<kit::ProgressHUD>(container.get());
    container->addSubview(hud_);
    hud_->setLabelText("正在查询...");

    // The guide is attached to the window, in front of everything built here.
    addStartView();

    cityLabel_->setText(Public::cityName());
    navigationItem()->setTitleView(titleView_);

    // initSearch adds the bar to headerView_, which the loop above guarantees is not null.
    initSearch();
    // The whole line list for searching, then the history; a city lookup runs only on a device
    // with no city chosen yet.
    loadLines();
    loadData();
    if (!Public::isSetCity()) lookUpCity();
}

void HomeViewController::loadLines() {
    // Each call takes a new number and its answer is kept only while that number is still the
    // latest: request 1, then a city change sends request 2, and when answer 1 arrives 1 != 2, so
    // it is dropped.
    const unsigned request = ++linesRequest_;
    std::weak_ptr<HomeViewController> weak = weakSelf<HomeViewController>();
    FileCache::sharedCache()->onGetAllLinesFromParam(
        kit::Value(), [weak, request](const std::vector<std::shared_ptr<SubBus>>& lines, const ApiError*) {
            auto screen = weak.lock();
            // The lines of a city the rider has left since would be searched as this city's.
            if (!screen || request != screen->linesRequest_) return;
            // An empty answer keeps the list already held.
            if (!lines.empty()) screen->lines_ = lines;
        });
}

void HomeViewController::viewWillAppear(bool animated) {
    kit::ViewController::viewWillAppear(animated);
    // An active search keeps the custom tab bar hidden on return; otherwise this tab root brings
    // it back.
    const bool searching = searchDisplay_ && searchDisplay_->isActive();
    // A tab root brings back the shell's bar that pushed screens slide away; a search
    // under way keeps it away.
    postFromHome(searching ? kHideCustomTabBarNotification : kBringCustomTabBarToFrontNotification);
    // Before 7 the system tab bar is hidden by hand as well.
    if (systemVersion() < 7.0 && searching) makeTabBarHidden(true);
    // Every appearance refreshes the position sent with line requests.
    if (Public::isSetCity()) LocationManager::sharedManager()->startUpdatingLocation();
}

// Maps the layout's action names to closures that hold the screen weakly; any other name gets
// null.
std::function<void(kit::Control&)> HomeViewController::actionNamed(const std::string& name) {
    std::weak_ptr<HomeViewController> weak = weakSelf<HomeViewController>();
    if (name == "showAll:")
        return [weak](kit::Control&) {
            if (auto screen = weak.lock()) screen->showAll();
        };
    if (name == "changeCity:")
        return [weak](kit::Control&) {
            if (auto screen = weak.lock()) screen->changeCity();
        };
    return nullptr;
}

// --- History ---

void HomeViewController::updateData(const kit::Notification& notification) {
    // A notification without text changes nothing; an empty string is text and is recorded.
    if (!isText(notification)) return;
    // The name goes to the cache's line history before the reread, so that loadData finds it.
    Cache::sharedCache()->saveLineSearchCacheKey(noticeText(notification));
    loadData();
}

void HomeViewController::loadData() {
    // Entries are sorted by "count", highest first, and only the first historyRows become rows.
    datas_.clear();
    const kit::Array entries = sortedArrayUsingDescriptorWithKey(Cache::sharedCache()->cacheWithKey(historyKey()),
                                                                 "count", false);
    // An entry that is not a line still takes one of the places.
    for (size_t i = 0; i < entries.size() && i < historyRows; ++i) {
        // A skipped entry still uses one of the historyRows places: with a limit of five and one
        // non-dictionary among the first five entries, four rows show.
        if (!entries[i].isDictionary()) continue;
        // Only the name is set, so a history row opens its line by name.
        auto sub = std::make_shared<SubBus>();
        sub->setName(textValueForKey(entries[i], "name", ""));
        datas_.push_back(std::move(sub));
    }
    // Called before viewDidLoad has built the table (through updateData), it only fills datas_.
    if (tableView_) tableView_->reloadData();
}

void HomeViewController::deleteHis(kit::Control& sender) {
    // The button's tag is the row historyCell gave it; it is checked against datas_, which may
    // have shrunk since.
    const int row = sender.tag();
    if (row < 0 || size_t(row) >= datas_.size()) return;
    // The cache entry is found by the line's name; the reread then drops the row.
    Cache::sharedCache()->deleteCountWithKey(historyKey(), datas_[size_t(row)]->name());
    loadData();
}

// --- Opening a line ---

void HomeViewController::search(const std::shared_ptr<SubBus>& sub, const std::string& type) {
    // A null line or a name of only spaces shows an alert and sends nothing.
    const std::string name = kit::text::trim(sub ? sub->name() : std::string());
    if (name.empty()) {
        Public::alertOK("", "请输入公交线路");
        return;
    }
    // Counted as a statistics event before the overlay goes up.
    Public::event("lineSearch");
    showOverlay();
    std::weak_ptr<HomeViewController> weak = weakSelf<HomeViewController>();
    // The request carries the type, the line's key, its trimmed name and the last known position;
    // the first callback only hides the overlay, the second pushes the lines it gets in a list
    // screen.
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

// The cache's open lines, each of a real-time line, are listed under their own title; an empty
// answer only hides the overlay.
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

// Hidden on the main queue, whichever queue the callback runs on.
void HomeViewController::hideOverlay() {
    kit::dispatch::main([weak = weakSelf<HomeViewController>()] {
        auto screen = weak.lock();
        if (screen && screen->hud_) screen->hud_->hide(true);
    });
}

// The pushed screen hides the bottom bar; the push waits for the main queue and happens only if
// the screen still lives and still has a navigation controller.
void HomeViewController::push(std::shared_ptr<kit::ViewController> screen) {
    screen->setHidesBottomBarWhenPushed(true);
    kit::dispatch::main([weak = weakSelf<HomeViewController>(), screen] {
        auto self = weak.lock();
        if (!self) return;
        if (auto navigation = self->navigationController()) navigation->pushViewController(screen, true);
    });
}

// --- The city ---

void HomeViewController::lookUpCity() {
    // lookupHUD_ is read through lock(), so it does not keep the overlay alive.
    lookupHUD_ = kit::ProgressHUD::showHUDAddedTo(view().get(), true);
    std::weak_ptr<HomeViewController> weak = weakSelf<HomeViewController>();
    // The locator may hand over more than one fix; one lookup is enough.
    auto asked = std::make_shared<bool>(false);
    LocationManager::sharedManager()->startUpdatingLocationWithSuccessHandler(
        [weak, asked](const kit::Location& location) {
            auto screen = weak.lock();
            if (!screen || *asked) return;
            *asked = true;
            // The fix's WGS84 coordinate is converted before the lookup; a changed city reloads
            // everything through updateCity, and the overlay goes either way.
            CityLookup::lookUp(Public::baiduCoorForWgs84(location.coordinate()), screen.get(), [weak](bool changed) {
                auto screen = weak.lock();
                if (!screen) return;
                if (changed) screen->updateCity();
                screen->hideLookupOverlay();
            });
        },
        [weak](const std::optional<kit::LocationError>&) {
            // A locator failure only takes the overlay down; the city stays as it was.
            if (auto screen = weak.lock()) screen->hideLookupOverlay();
        });
}

void HomeViewController::hideLookupOverlay() {
    kit::dispatch::main([weak = weakSelf<HomeViewController>()] {
        auto screen = weak.lock();
        if (!screen) return;
        if (auto hud = screen->lookupHUD_.lock()) hud->hide(true);
    });
}

// Picker rows are the open cities' names; without an array of cities nothing shows.
void HomeViewController::changeCity() {
    cities_ = FileCache::sharedCache()->openCities();
    if (!cities_.isArray() || cities_.size() == 0) return;
    std::vector<std::string> titles;
    int current = -1;
    const std::string number = Public::cityNumber();
    for (size_t i = 0; i < cities_.size(); ++i) {
        titles.push_back(textValueForKey(cities_[i], "name", ""));
        // The first city whose code equals the city in use is preselected; with no match the
        // picker starts on row 0.
        if (current < 0 && textValueForKey(cities_[i], "code", "") == number) current = int(i);
    }
    std::weak_ptr<HomeViewController> weak = weakSelf<HomeViewController>();
    kit::ActionSheetStringPicker::showPicker(
        "", std::move(titles), current < 0 ? 0 : current, weak,
        [weak](int row) {
            if (auto screen = weak.lock()) screen->selectCity(row);
        },
        nullptr, view().get());
}

// The picked name and code are always stored, but only a different code reloads, so picking the
// city in use again just rewrites its name.
void HomeViewController::selectCity(int row) {
    if (row < 0 || size_t(row) >= cities_.size()) return;
    const kit::Value& city = cities_[size_t(row)];
    const std::string name = textValueForKey(city, "name", "");
    const std::string code = textValueForKey(city, "code", "");
    const bool changed = code != Public::cityNumber();
    Public::setCityName(name, code);
    if (changed) updateCity();
}

void HomeViewController::updateCity() {
    // Named by the file cache, which escapes what a server's code could make a path of.
    const std::string folder = FileCache::cityFolder();
    // The city's folder is made before loadLines, the first reader of the new city's files; an
    // empty name skips it.
    if (!folder.empty() && !kit::paths::fileExists(folder)) kit::paths::createDirectories(folder);
    // Lines, label, car service entry and history are each redone for the new city, and other
    // screens hear of it through the two notifications.
    loadLines();
    kit::dispatch::main([weak = weakSelf<HomeViewController>()] {
        if (auto screen = weak.lock(); screen && screen->cityLabel_) screen->cityLabel_->setText(Public::cityName());
    });
    configureCarServiceEntry();
    loadData();
    postFromHome(kStationChangeCityNotification);
    postFromHome(kReloadDataNotification);
}

// The car service entry exists only in the default city; in any other, the right bar button is
// removed.
void HomeViewController::configureCarServiceEntry() {
    if (!Public::isDefaultCity()) {
        navigationItem()->setRightBarButtonItem(nullptr);
        return;
    }
    std::weak_ptr<HomeViewController> weak = weakSelf<HomeViewController>();
    configureRightBarButtonItemImage(*this, kit::Image::named("vyx_home.png"), [weak](kit::Control&) {
        if (auto screen = weak.lock()) screen->onVyx();
    });
}

// The link may be unset and its factory may make nothing; either way nothing is presented.
void HomeViewController::onVyx() {
    const auto& carService = ScreenLinks::carService();
    if (!carService) return;
    auto home = carService();
    if (!home) return;
    presentViewController(Public::navigationControllerFromRootViewController(home), true);
}

// --- Overlays over the window ---

kit::Rect HomeViewController::overlayFrame() const {
    const kit::Device& device = kit::Device::current();
    return {0, 0, device.screenSize.width, device.applicationFrame().height() + device.statusBarHeight};
}

// With no key window yet, as during the first launch, the overlay is added on the next main turn;
// if there is still none then, it is never shown.
void HomeViewController::attachToWindow(std::shared_ptr<kit::View> overlay) {
    if (auto window = kit::Application::shared().keyWindow()) {
        window->addSubview(overlay);
        return;
    }
    kit::dispatch::main([overlay] {
        // Gone already when it was closed before the window came.
        if (overlay->superview()) return;
        if (auto window = kit::Application::shared().keyWindow()) window->addSubview(overlay);
    });
}

void HomeViewController::addStartView() {
    // Shown only while the flag is set; hideStartView clears it.
    if (!kit::UserDefaults::standard().boolForKey(kVyxFirstKey)) return;
    const kit::Rect frame = overlayFrame();
    // Heights above 480 choose the "_h" set: a 548-point frame takes row 1 of guidePictures, a
    // 460-point frame row 0.
    const bool tall = kit::Device::current().applicationFrame().height() > shortScreenHeight;
    startView_ = kit::make<kit::View>(frame);
    startView_->setName("startView");
    auto pages = kit::make<kit::PagingScrollView>(frame);
    // Four screens wide and one high, so each swipe moves one page.
    pages->setContentSize({frame.width() * guidePages, frame.height()});
    pages->setShowsHorizontalScrollIndicator(false);
    pages->setShowsVerticalScrollIndicator(false);
    pages->setBounces(false);
    startView_->addSubview(pages);
    auto pictures = std::make_shared<GuidePictures>();
    // The screen holds the delegate for as long as the guide stands; hideStartView lets it go with
    // the guide.
    guidePictures_ = pictures;
    pages->setDelegate(guidePictures_);
    for (int i = 1; i <= guidePages; ++i) {
        // Page i starts i - 1 screens to the right: page 3 on a 320-point screen starts at x =
        // 640.
        const kit::Rect page{frame.width() * (i - 1), 0, frame.width(), frame.height()};
        auto picture = imageViewWithFrame(page, nullptr);
        pages->addSubview(picture);
        pictures->addPage(picture, guidePictures[tall ? 1 : 0][i - 1]);
        // Only the last page gets the close button, which covers that whole page.
        if (i < guidePages) continue;
        auto close = kit::Button::button(kit::ButtonType::Custom);
        close->setFrame(page);
        close->setName("hideStartView");
        close->setAccessibilityLabel("开始使用");
        close->addTarget(
            weakSelf<HomeViewController>(),
            [weak = weakSelf<HomeViewController>()](kit::Control&) {
                if (auto screen = weak.lock()) screen->hideStartView();
            },
            kit::ControlEventTouchUpInside);
        pages->addSubview(close);
    }
    // Sets up the first page before any scroll, since scrollViewDidScroll has not yet been called.
    pictures->loadVisible(*pages);
    attachToWindow(startView_);
}

void HomeViewController::hideStartView() {
    // The flag is cleared before the view is checked, so even a guide that never reached a window
    // counts as shown.
    auto& defaults = kit::UserDefaults::standard();
    defaults.setBool(false, kVyxFirstKey);
    defaults.synchronize();
    auto guide = startView_;
    if (!guide || !guide->superview()) return;
    // Fades the guide out, then removes it and restores its alpha.
    kit::View::animate(overlayFade, [guide] { guide->setAlpha(0); },
                       [guide, weak = weakSelf<HomeViewController>()](bool) {
                           guide->removeFromSuperview();
                           guide->setAlpha(1);
                           // Shown no more: its pictures go with it.
                           if (auto screen = weak.lock(); screen && screen->startView_ == guide) {
                               screen->startView_.reset();
                               screen->guidePictures_.reset();
                           }
                       });
}

void HomeViewController::addUpdateView() {
    const bool tall = kit::Device::current().applicationFrame().height() > shortScreenHeight;
    updateView_ = kit::make<kit::View>(overlayFrame());
    // The launch picture of the screen's height is centred in the overlay; when it cannot be
    // found, the frame has zero size.
    auto picture = kit::Image::named(tall ? "Default-568h.png" : "Default.png");
    const kit::Size size = picture ? picture->size() : kit::Size();
    const kit::Point centre = updateView_->bounds().center();
    auto launchPicture = imageViewWithFrame(
        {centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height}, picture);
    updateView_->addSubview(launchPicture);
    auto spinner = kit::make<kit::ActivityIndicatorView>(kit::ActivityIndicatorViewStyle::Gray);
    const kit::Size spin = spinner->frame().size;
    spinner->setFrame({centre.x - spin.width / 2, centre.y - spin.height / 2, spin.width, spin.height});
    spinner->setHidesWhenStopped(true);
    spinner->startAnimating();
    updateView_->addSubview(spinner);
    attachToWindow(updateView_);

    std::weak_ptr<HomeViewController> weak = weakSelf<HomeViewController>();
    // The update request is made on a high-priority queue; the overlay goes on the main queue
    // afterwards, through updateHomeView.
    kit::dispatch::async(kit::dispatch::Priority::High, [weak] {
        auto screen = weak.lock();
        if (!screen) return;
        const kit::Value parameters = kit::Value::dictionary(
            {{"method", "get_incr_static_data"}, {"lastmodified", Db::sharedDb()->getLastModified()}});
        TarvexEngine::shareEngine()->pathURL(TarvexEngine::busOperationURL(), parameters, "GET",
                                             RequestOptions{.showErrorDefaultMessage = false}, screen.get(),
                                             [](const ApiResult& result) {
                                                 if (result.ok() && result.data().isDictionary())
                                                     Db::sharedDb()->updateAllData(result.data(), [] {});
                                             });
        kit::dispatch::main([weak] {
            if (auto screen = weak.lock()) screen->updateHomeView();
        });
    });
}

void HomeViewController::updateHomeView() {
    // Read as the lines tab once listed them; nothing uses the names now.
    (void)Db::sharedDb()->selectFromSQL(
        "SELECT DISTINCT name FROM lines WHERE isopen = 1 UNION SELECT DISTINCT original_name FROM lines "
        "WHERE isopen = 1 AND original_name <> '' ORDER BY name");
    // Hidden on the main queue, after the query above.
    kit::dispatch::main([weak = weakSelf<HomeViewController>()] {
        if (auto screen = weak.lock()) screen->hideUpdateView();
    });
}

// Fades the overlay out, then removes it and restores its alpha; updateView_ itself is kept.
void HomeViewController::hideUpdateView() {
    auto overlay = updateView_;
    if (!overlay) return;
    kit::View::animate(overlayFade, [overlay] { overlay->setAlpha(0); },
                       [overlay](bool) {
                           overlay->removeFromSuperview();
                           overlay->setAlpha(1);
                       });
}

// --- Search ---

void HomeViewController::initSearch() {
    // The bar is 320 points wide and sits searchBarY down inside the header.
    searchBar_ = searchBarWithFrame({0, searchBarY, 320, 44}, true, kit::TextFieldViewMode::WhileEditing);
    searchBar_->setName("searchBar");
    searchBar_->setDelegate(weakSelf<HomeViewController>());
    searchBar_->setBackgroundColor(kit::Color::clear());
    searchBar_->setPlaceholder("请输入实时公交线路");
    searchBar_->setKeyboardType(kit::KeyboardType::NumbersAndPunctuation);
    if (systemVersion() >= 7.0) searchBar_->setBarTintColor(kit::Color::clear());
    headerView_->addSubview(searchBar_);

    auto self = this->self<HomeViewController>();
    // The screen is both the data source and the delegate of the results table as well, so each
    // table method branches on isResultsTable.
    searchDisplay_ = kit::make<kit::SearchDisplayController>(searchBar_, self);
    searchDisplay_->setDelegate(self);
    searchDisplay_->setSearchResultsDataSource(self);
    searchDisplay_->setSearchResultsDelegate(self);
    hideEmptyCells(*searchDisplay_->searchResultsTableView());
    if (systemVersion() >= 7.0) searchDisplay_->searchResultsTableView()->setSeparatorInset({});
}

// Walks lines_ in order, so matches keep its order; each match goes to the open list or the closed
// list by isOpen.
void HomeViewController::filteredLineNameForSearchText(const std::string& searchText, const std::string&) {
    open_lines_.clear();
    close_lines_.clear();
    for (const auto& line : lines_) {
        if (!kit::text::containsIgnoringCaseAndDiacritics(line->name(), searchText)) continue;
        (line->isOpen() ? open_lines_ : close_lines_).push_back(line);
    }
}

bool HomeViewController::searchBarShouldBeginEditing(kit::SearchBar&) {
    // Activates the search display as soon as editing starts.
    searchDisplay_->setActive(true, true);
    if (systemVersion() < 7.0) hideEmptyCells(*searchDisplay_->searchResultsTableView());
    return true;
}

void HomeViewController::searchBarCancelButtonClicked(kit::SearchBar&) {
    if (systemVersion() < 7.0) makeTabBarHidden(false);
}

void HomeViewController::searchDisplayControllerWillBeginSearch(kit::SearchDisplayController&) {
    // The bar moves to the top of the header and takes a blue tint on 7 and later, and the custom
    // tab bar is hidden for the search.
    kit::Rect frame = searchBar_->frame();
    searchBar_->setFrame({frame.x(), 0, frame.width(), frame.height()});
    if (systemVersion() >= 7.0) searchBar_->setBarTintColor(kit::Color::rgb255(99, 189, 234));
    postFromHome(kHideCustomTabBarNotification);
}

void HomeViewController::searchDisplayControllerWillEndSearch(kit::SearchDisplayController&) {
    // Undoes searchDisplayControllerWillBeginSearch: the custom tab bar returns, and the bar goes
    // back to searchBarY and a clear tint.
    postFromHome(kBringCustomTabBarToFrontNotification);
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
    // Fills the two result lists before the table reloads; returning true makes it reload.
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
        // On 7 and later the table reaches down over the tab bar's place: with a 411-point view
        // and a 49-point tab bar it is 460 high.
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
        // Before 7 the tab bar hides while there is text and returns when the text is cleared.
        makeTabBarHidden(!searchString.empty());
        if (searchString.empty()) setHidesBottomBarWhenPushed(false);
    }
    return true;
}

// The first subview of the tab controller's view other than the bar takes the whole bounds when
// hidden, or the bounds less the bar's height when shown: 480 - 49 = 431.
void HomeViewController::makeTabBarHidden(bool hidden) {
    auto tabs = tabBarController();
    if (!tabs) return;
    auto container = tabs->view();
    const auto& bar = tabs->tabBar();
    // With only the bar among the subviews, there is no content view to resize.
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
    // A bar shown again is put back at x = 0.
    if (!hidden) {
        kit::Rect frame = bar->frame();
        bar->setFrame({0, frame.y(), frame.width(), frame.height()});
    }
}

// --- Tables ---

bool HomeViewController::isResultsTable(const kit::TableView& tableView) const {
    // Told apart by identity: only the search display's own results table counts.
    return searchDisplay_ && &tableView == searchDisplay_->searchResultsTableView().get();
}

const std::shared_ptr<SubBus>* HomeViewController::resultAt(const kit::IndexPath& indexPath) const {
    // Section 0 is open lines and section 1 closed ones; any other section, a negative row or a
    // row past the list gives null.
    const auto& section = indexPath.section == 0 ? open_lines_ : close_lines_;
    if (indexPath.section > 1 || indexPath.row < 0 || size_t(indexPath.row) >= section.size()) return nullptr;
    return &section[size_t(indexPath.row)];
}

// The results table has a second section only when some match is closed; the history table always
// has one.
int HomeViewController::numberOfSections(kit::TableView& tableView) {
    if (!isResultsTable(tableView)) return 1;
    return close_lines_.empty() ? 1 : 2;
}

int HomeViewController::numberOfRowsInSection(kit::TableView& tableView, int section) {
    if (isResultsTable(tableView)) return int(section == 0 ? open_lines_.size() : close_lines_.size());
    // An empty history still has one row, the placeholder.
    return datas_.empty() ? 1 : int(datas_.size());
}

double HomeViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) { return homeRowHeight; }

// Only the closed lines' section of the results has a header.
double HomeViewController::heightForHeaderInSection(kit::TableView& tableView, int section) {
    return isResultsTable(tableView) && section == 1 ? closedHeaderHeight : 0;
}

// A grey label on a light background heads the closed lines.
std::shared_ptr<kit::View> HomeViewController::viewForHeaderInSection(kit::TableView& tableView, int section) {
    if (!isResultsTable(tableView) || section != 1) return nullptr;
    auto label = labelWithFrame({0, 0, 320, closedHeaderHeight}, "   以下线路暂未开通实时公交,敬请期待!",
                                kit::Color::rgb255(176, 176, 176), kit::TextAlignment::Left, kit::Font::systemFont(13));
    label->setBackgroundColor(kit::Color::rgb255(248, 248, 248));
    return label;
}

std::shared_ptr<kit::TableViewCell> HomeViewController::cellForRowAtIndexPath(kit::TableView& tableView,
                                                                              const kit::IndexPath& indexPath) {
    // Each table gets its own kind of cell.
    return isResultsTable(tableView) ? resultCell(tableView, indexPath) : historyCell(tableView, indexPath);
}

// Rows come from the table's reuse pool, which keeps every cell that left the view:
// one made afresh for each reload would stay there for as long as the screen lives.
// A history row carries its delete button; the placeholder row is a cell of its own
// kind without one.
std::shared_ptr<kit::TableViewCell> HomeViewController::historyCell(kit::TableView& tableView,
                                                                    const kit::IndexPath& indexPath) {
    // The placeholder has its own identifier, so that a reused placeholder never shows a delete
    // button and a history row always has one.
    const bool placeholder = datas_.empty();
    const char* identifier = placeholder ? "EmptyCell" : "Cell";
    auto cell = tableView.dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        cell = kit::make<kit::TableViewCell>(kit::TableViewCellStyle::Default, identifier);
        if (!placeholder) {
            auto image = kit::Image::named("home_btn_delete.png");
            kit::Size size = image ? image->size() : kit::Size();
            // The button's right edge stands at x = 287: a 22-point picture starts at 265 and 11
            // points down.
            auto button = buttonWithFrame(
                {287 - size.width, (homeRowHeight - size.height) / 2, size.width, size.height},
                weakSelf<HomeViewController>(),
                [weak = weakSelf<HomeViewController>()](kit::Control& sender) {
                    if (auto screen = weak.lock()) screen->deleteHis(sender);
                },
                image);
            button->setAccessibilityLabel("删除");
            cell->contentView()->addSubview(button);
        }
        // A 2-point divider across the row's last two points, from y = 42.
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
    label->setFont(homeRowFont());
    label->setTextColor(kit::Color::black());
    label->setBackgroundColor(kit::Color::clear());
    const size_t row = size_t(indexPath.row);
    // A row past datas_ gets empty text rather than a read out of range.
    label->setText(placeholder ? "自动收藏您的常用线路" : row < datas_.size() ? datas_[row]->name() : "");
    return cell;
}

std::shared_ptr<kit::TableViewCell> HomeViewController::resultCell(kit::TableView& tableView,
                                                                   const kit::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier("Cell");
    if (!cell) cell = kit::make<kit::TableViewCell>(kit::TableViewCellStyle::Default, "Cell");
    cell->setSelectionStyle(kit::TableViewCellSelectionStyle::Gray);
    cell->textLabel()->setFont(homeRowFont());
    cell->setAccessoryType(kit::TableViewCellAccessoryType::DisclosureIndicator);
    const auto* line = resultAt(indexPath);
    if (!line) {
        cell->textLabel()->setText("");
        cell->imageView()->setImage(nullptr);
        return cell;
    }
    // Each result shows the line's name and its end station.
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
    // A result closes the keyboard and is searched by its type id; a history row, which carries
    // only a name, is searched by name.
    if (isResultsTable(tableView)) {
        const auto* line = resultAt(indexPath);
        if (!line) return;
        auto sub = *line;
        searchBar_->resignFirstResponder();
        search(sub, typeId);
        return;
    }
    // A tap on the placeholder, or on a row past the history, does nothing.
    if (datas_.empty() || size_t(indexPath.row) >= datas_.size()) return;
    search(datas_[size_t(indexPath.row)], typeName);
}
