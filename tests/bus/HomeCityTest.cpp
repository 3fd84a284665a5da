// The lines tab's city, driven like a rider against the simulator: the lookup of the
// city from the position on a first run, the choice of a city from the picker and
// what a change of city does, the car-service entry of the default city, the one-time
// picture guide over the window, and the dormant update overlay.

#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "app/ScreenLinks.h"
#include "core/Db.h"
#include "core/PublicCity.h"
#include "core/PublicDevice.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Text.h"
#include "kit/location/LocationSource.h"
#include "kit/ui/ActionSheetStringPicker.h"
#include "kit/ui/Application.h"
#include "kit/ui/Device.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/Window.h"
#include "bus/LineScreensTesting.h"

using kit::Value;

namespace {

constexpr const char* guangzhou = "862307";
// Near the middle of each of the simulator's cities, in WGS-84 as the device gives it.
const kit::Coordinate2D inShenzhen{22.5431, 114.0579};
const kit::Coordinate2D inGuangzhou{23.1291, 113.2644};

}  // namespace

// Fixture for the lines tab's city behaviour; it records the notifications a city change posts and
// clears global state that one test could leave behind for the next.
class HomeCityTest : public testing_support::LineScreensTest {
protected:
    void SetUp() override {
        LineScreensTest::SetUp();
        // Both names are watched through the one token `observer`, and each post appends its name
        // to `posted`. An empty list therefore means the city did not change, and the pair
        // StationChangeCity then reloadData, in that order, marks one change.
        auto& center = kit::NotificationCenter::defaultCenter();
        for (const char* name : {"StationChangeCity", "reloadData"})
            center.addObserver(observer, name, [this](const kit::Notification& n) { posted.push_back(n.name); });
    }
    void TearDown() override {
        // The car-service link and the device are process-wide, so a link assigned in one test or
        // a screen size set in another would otherwise reach the next test.
        ScreenLinks::carService() = nullptr;
        kit::Device::reset();
        LineScreensTest::TearDown();
    }

    // A first run: no city stored, the guide still to be shown; the position comes once
    // the screen is up, or never.
    void firstLaunch(std::optional<kit::Coordinate2D> position) {
        // Set before launch() so that the launch already starts with no city stored and the guide
        // unseen.
        firstRun = true;
        launch();
        // The position arrives only after the screen is up, so the lookup is already waiting for
        // it. With nullopt nothing is delivered, and the wait runs until the locator's bound.
        if (position) kit::LocationSource::deliverFix(kit::Location(position->latitude, position->longitude));
        pass(0.5);
    }
    void launchIn(const std::string& name, const std::string& code) {
        // The city is stored before the launch, so the screen starts in it and, as ThePickerOpens
        // checks, does not look it up.
        Public::setCityName(name, code);
        launch();
        pass(0.5);
    }

    bool lookupOverlayShown() const {
        // Counts as shown only if a HUD sits on the home view, is not hidden and is not fully
        // transparent, so a HUD left behind after use, or one that has faded out, reads as gone.
        auto hud = kit::ProgressHUD::HUDForView(home()->view().get());
        return hud && !hud->isHidden() && hud->alpha() > 0;
    }
    // The car-service entry is the navigation item's right bar button; the tests read its presence
    // as "the city is the default one".
    bool carButtonShown() const { return home()->navigationItem()->rightBarButtonItem() != nullptr; }
    std::shared_ptr<kit::ActionSheetStringPicker> picker() const {
        const auto& alerts = kit::Application::shared().visibleAlerts();
        // Only the topmost visible alert is examined, and only if it is a string picker; any other
        // alert, or none at all, gives null.
        return alerts.empty() ? nullptr : std::dynamic_pointer_cast<kit::ActionSheetStringPicker>(alerts.back());
    }
    std::vector<std::string> lineNames() const {
        std::vector<std::string> names;
        for (const auto& line : home()->lines()) names.push_back(line->name());
        return names;
    }
    // The picture names of the guide's pages, in order.
    std::vector<std::string> guidePictures() const {
        std::vector<std::string> names;
        // Takes the guide's first subview to be the paging scroll view and skips pages that are
        // not image views. A page whose image has not been loaded yet adds "", which is how the
        // tests see that pictures load lazily.
        auto pages = std::dynamic_pointer_cast<kit::ScrollView>(home()->startView()->subviews().at(0));
        for (const auto& page : pages->subviews())
            if (auto image = std::dynamic_pointer_cast<kit::ImageView>(page))
                names.push_back(image->image() ? image->image()->name() : "");
        return names;
    }
    bool guideOnWindow() const {
        auto guide = home()->startView();
        // Null once the guide has been let go, and false unless it is a direct child of the key
        // window.
        return guide && guide->superview() == kit::Application::shared().keyWindow();
    }
    // Pages to the last page, as a rider swipes, and taps its button.
    // The first page by a finger dragged from right to left (the window's mouse), the
    // others by the console's swipe.
    void closeGuide() {
        // The drag covers 260 of a page's 320 points, with a little vertical drift, and the finger
        // lets go before the page is fully across.
        EXPECT_TRUE(driver->touchDown({300, 300}));
        EXPECT_TRUE(driver->touchMove({160, 305}));
        EXPECT_TRUE(driver->touchMove({40, 310}));
        EXPECT_TRUE(driver->touchUp({40, 310}));
        // Let go between pages, it settles on the page most of it shows.
        driver->wait(1);
        auto pages = std::dynamic_pointer_cast<kit::ScrollView>(home()->startView()->subviews().at(0));
        // Once settled, the offset must be exactly one page width, so the view shows page two.
        EXPECT_EQ(pages->contentOffset(), kit::Point(320, 0));
        // Each console scroll moves one page. Starting at 320, page 1 expects 640 and page 2
        // expects 960, which is the fourth and last page.
        for (int page = 1; page < 3; ++page) EXPECT_EQ(driver->runCommand("scroll 320 0"), "offset (" + std::to_string(320 * (page + 1)) + ", 0)");
        // The button exists only on the last page, so it can be tapped only after the offset
        // reaches 960.
        tap("开始使用");
    }

    // Only its identity matters: it is the token under which the fixture's observers are
    // registered.
    std::shared_ptr<int> observer = std::make_shared<int>();
    std::vector<std::string> posted;
};

TEST_F(HomeCityTest, AFirstRunInTheDefaultCityStoresItAndChangesNothingElse) {
    firstLaunch(inShenzhen);
    const auto lookups = callsFor("/v1/bus/getcity");
    ASSERT_EQ(lookups.size(), 1u);
    // The lookup must carry the device position converted from WGS-84 by
    // Public::baiduCoorForWgs84, printed with six decimals, and not the raw coordinates.
    const kit::Coordinate2D sent = Public::baiduCoorForWgs84(inShenzhen);
    EXPECT_EQ(lookups[0].param("lat"), kit::text::format("%.6f", sent.latitude));
    EXPECT_EQ(lookups[0].param("lng"), kit::text::format("%.6f", sent.longitude));
    EXPECT_EQ(lookups[0].param("citycode"), shenzhen) << "asked while the city is still the default";

    EXPECT_TRUE(Public::isSetCity());
    EXPECT_EQ(Public::cityNumber(), shenzhen);
    EXPECT_EQ(Public::cityName(), "深圳");
    EXPECT_TRUE(posted.empty()) << "the city did not change";
    // A second lines request would mean the screen reloaded for a changed city.
    EXPECT_EQ(callsFor("get_all_lines").size(), 1u) << "only the launch's";
    EXPECT_EQ(home()->cityLabel()->text(), "深圳");
    EXPECT_TRUE(carButtonShown());
    EXPECT_FALSE(lookupOverlayShown());
    EXPECT_EQ(testing_support::toast(), "");
}

TEST_F(HomeCityTest, AFirstRunInAnotherCitySwitchesTheWholeScreenToIt) {
    firstLaunch(inGuangzhou);
    EXPECT_EQ(Public::cityNumber(), guangzhou);
    EXPECT_EQ(Public::cityName(), "广州");
    EXPECT_TRUE(kit::paths::isDirectory(kit::paths::join(kit::paths::documents(), guangzhou)));

    const auto allLines = callsFor("get_all_lines");
    // The first request is the launch's, for the default city; the second must be for the city
    // that was found.
    ASSERT_EQ(allLines.size(), 2u);
    EXPECT_EQ(allLines[1].param("citycode"), guangzhou);
    // Compared as sets, so only which names appear matters, not their order or how often each
    // appears.
    std::set<std::string> expected, found;
    for (const sim::Line* line : simulator.city().linesOf(guangzhou)) expected.insert(line->name);
    for (const auto& name : lineNames()) found.insert(name);
    EXPECT_EQ(found, expected);
    // The new city's line list must be written to a file in its own folder under the documents.
    EXPECT_TRUE(kit::paths::fileExists(kit::paths::join(kit::paths::documents(), guangzhou + std::string("/alllines"))));

    EXPECT_EQ(home()->cityLabel()->text(), "广州");
    EXPECT_FALSE(carButtonShown());
    EXPECT_EQ(posted, (std::vector<std::string>{"StationChangeCity", "reloadData"}));
    EXPECT_FALSE(lookupOverlayShown());
}

TEST_F(HomeCityTest, WithoutAnyPositionTheLookupEndsAtTheLocatorsBound) {
    firstLaunch(std::nullopt);
    // One second before the locator's bound the overlay must still be up. Two seconds later, one
    // second past the bound, it must be gone, with no request sent and no city stored.
    pass(kit::LocationSource::kAnswerTimeout - 1);
    EXPECT_TRUE(lookupOverlayShown()) << "gave up before the locator's bound";
    pass(2);
    EXPECT_FALSE(lookupOverlayShown());
    EXPECT_TRUE(callsFor("/v1/bus/getcity").empty());
    EXPECT_FALSE(Public::isSetCity());
}

TEST_F(HomeCityTest, TheLookupShowsNothingWhenItFailsAndIsTriedAgainAtTheNextLaunch) {
    // The overlay covers the lines tab while the position is awaited.
    firstLaunch(std::nullopt);
    EXPECT_TRUE(lookupOverlayShown());
    // A failed position ends the wait right away, without any lookup request.
    kit::LocationSource::deliverFailure({kit::LocationError::LocationUnknown, "no position"});
    pass(0.5);
    EXPECT_FALSE(lookupOverlayShown());
    EXPECT_TRUE(callsFor("/v1/bus/getcity").empty());
    EXPECT_FALSE(Public::isSetCity());

    // Each failure from the shared list is run as a fresh launch against a faulted lookup; the
    // city must stay unset and no message may be shown.
    auto failures = this->failures();
    // A reply that is a dictionary without a code counts as another city (below).
    std::erase_if(failures, [](const Failure& f) { return f.name == std::string("empty line list"); });
    // A reply whose data is an array rather than a dictionary must count as a failure.
    failures.push_back({"data as a list", body(R"({"success":true,"data":[{"name":"广州","code":"862307"}]})"), ""});
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.name);
        simulator.clearRequests();
        posted.clear();
        simulator.setFault("/v1/bus/getcity", failure.fault);
        relaunch();
        kit::LocationSource::deliverFix(kit::Location(inGuangzhou.latitude, inGuangzhou.longitude));
        // The request is awaited first, so the fault has a request to act on before the failure is
        // awaited.
        ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !callsFor("/v1/bus/getcity").empty(); }));
        awaitFailure(failure);
        EXPECT_EQ(callsFor("/v1/bus/getcity").size(), 1u) << "each launch asks again";
        EXPECT_EQ(testing_support::toast(), "");
        EXPECT_EQ(alertCount(), 0u);
        EXPECT_FALSE(lookupOverlayShown());
        EXPECT_FALSE(Public::isSetCity());
        // The label keeps the default city's name after each failure.
        EXPECT_EQ(home()->cityLabel()->text(), "深圳");
        EXPECT_TRUE(posted.empty());
        simulator.clearFaults();
    }
}

TEST_F(HomeCityTest, ALookupAnswerWithoutANameStoresNothingButRefreshesForTheCityKept) {
    // The reply names a code but no city name, so nothing is stored. The two notifications are
    // still posted, and the screen stays on Shenzhen, car button included.
    simulator.setFault("/v1/bus/getcity", body(R"({"success":true,"data":{"code":"862307"}})"));
    firstLaunch(inGuangzhou);
    EXPECT_FALSE(Public::isSetCity());
    EXPECT_EQ(Public::cityNumber(), shenzhen);
    EXPECT_EQ(posted, (std::vector<std::string>{"StationChangeCity", "reloadData"}));
    EXPECT_EQ(home()->cityLabel()->text(), "深圳");
    EXPECT_TRUE(carButtonShown());
    EXPECT_FALSE(lookupOverlayShown());
}

TEST_F(HomeCityTest, AServerCodeNamesItsFolderOnlyInsideTheDocuments) {
    // The code "../outside" is stored as it is. Its folder, however, is made under the escaped
    // name inside the documents, and nothing exists at the unescaped path.
    simulator.setFault("/v1/bus/getcity", body(R"({"success":true,"data":{"name":"外城","code":"../outside"}})"));
    firstLaunch(inGuangzhou);
    EXPECT_EQ(Public::cityNumber(), "../outside");
    EXPECT_FALSE(kit::paths::fileExists(kit::paths::join(kit::paths::documents(), "../outside")));
    EXPECT_TRUE(kit::paths::isDirectory(kit::paths::join(kit::paths::documents(), "%2E.%2Foutside")));
}

TEST_F(HomeCityTest, ThePickerOpensOnTheCurrentCityAndTheSameCityChangesNothing) {
    launchIn("广州", guangzhou);
    EXPECT_FALSE(carButtonShown());
    EXPECT_TRUE(callsFor("/v1/bus/getcity").empty()) << "a stored city is not looked up";
    tap("@cityButton");
    auto sheet = picker();
    ASSERT_TRUE(sheet);
    // The rows come in this fixed order. The picker opens on row 1, the stored Guangzhou, and has
    // an empty title.
    EXPECT_EQ(sheet->rows(), (std::vector<std::string>{"深圳", "广州", "北京"}));
    EXPECT_EQ(sheet->title(), "");
    EXPECT_EQ(sheet->selectedIndex(), 1);

    // Taken before the pick, so any lines request the pick makes would show as a difference.
    const size_t before = callsFor("get_all_lines").size();
    EXPECT_TRUE(driver->pick("广州").ok);
    pass();
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(callsFor("get_all_lines").size(), before);
    EXPECT_EQ(Public::cityNumber(), guangzhou);
}

TEST_F(HomeCityTest, LeavingTheDefaultCityTakesTheCarButtonAwayAndComingBackBringsIt) {
    Value history = Value::array({Value::dictionary({{"name", "1"}, {"count", 3}})});
    // A Shenzhen history entry is stored under Shenzhen's key before the launch. It must show on
    // return to Shenzhen, and it must not show in Beijing.
    kit::UserDefaults::standard().setObject(history, historyKey(shenzhen));
    launchIn("深圳", shenzhen);
    ASSERT_TRUE(carButtonShown());
    EXPECT_EQ(home()->datas().size(), 1u);

    tap("@cityButton");
    ASSERT_TRUE(picker());
    EXPECT_EQ(picker()->selectedIndex(), 0);
    EXPECT_TRUE(driver->pick("北京").ok);
    pass();
    EXPECT_EQ(Public::cityName(), "北京");
    EXPECT_FALSE(carButtonShown());
    EXPECT_EQ(home()->cityLabel()->text(), "北京");
    EXPECT_TRUE(home()->datas().empty()) << "Beijing's history is empty";
    EXPECT_EQ(lineNames().front(), simulator.city().linesOf("860201").front()->name);
    EXPECT_EQ(posted, (std::vector<std::string>{"StationChangeCity", "reloadData"}));

    tap("@cityButton");
    // The picker now opens on row 2, the row of 北京, the current city.
    EXPECT_EQ(picker()->selectedIndex(), 2);
    EXPECT_TRUE(driver->pick("深圳").ok);
    pass();
    EXPECT_TRUE(carButtonShown());
    EXPECT_EQ(home()->cityLabel()->text(), "深圳");
    EXPECT_EQ(home()->datas().size(), 1u);
    // Two notifications for each of the two changes.
    EXPECT_EQ(posted.size(), 4u);
}

TEST_F(HomeCityTest, WithoutAStoredCityListTheCityControlDoesNothing) {
    // Without a stored city list the city button opens no picker and changes nothing.
    simulator.setFault("get_realtime_city", fault(sim::Fault::Kind::Status));
    launchIn("深圳", shenzhen);
    tap("@cityButton");
    EXPECT_FALSE(picker());
    EXPECT_TRUE(posted.empty());
}

TEST_F(HomeCityTest, TheLinesOfACityLeftBehindNeverReplaceTheNewCitysLines) {
    // The launch's list of Shenzhen's lines answers only after the change to Guangzhou.
    sim::Fault hold = fault(sim::Fault::Kind::Hold);
    // Not sticky: only the first lines request, Shenzhen's, is held, and the request for Guangzhou
    // made after the change is answered normally.
    hold.sticky = false;
    simulator.setFault("get_all_lines", hold);
    Public::setCityName("深圳", shenzhen);
    launch();
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return callsFor("get_all_lines").size() == 1; }));
    // The change is made only once the file cache has a city open, so the held Shenzhen request is
    // already in progress at the time of the change.
    ASSERT_TRUE(
        kit::RunLoop::main().runUntil([&] { return FileCache::sharedCache()->openCities().size() > 0; }));
    tap("@cityButton");
    ASSERT_TRUE(picker());
    EXPECT_TRUE(driver->pick("广州").ok);
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !home()->lines().empty(); }));
    EXPECT_EQ(lineNames().front(), simulator.city().linesOf(guangzhou).front()->name);
    const size_t guangzhouLines = lineNames().size();
    // Shenzhen's answer arrives only now, after Guangzhou's lines are on screen; the same count
    // and the same first name show that it replaced nothing.
    simulator.releaseHeld();
    pass();
    EXPECT_EQ(lineNames().size(), guangzhouLines);
    EXPECT_EQ(lineNames().front(), simulator.city().linesOf(guangzhou).front()->name);
}

TEST_F(HomeCityTest, TheCarButtonPresentsTheCarServiceOnceItIsPartOfTheApplication) {
    launchIn("深圳", shenzhen);
    // The launch fills the link; emptied, it stands for a car service not in the
    // application, and the button does nothing.
    ScreenLinks::carService() = nullptr;
    tap("vyx_home.png");
    EXPECT_FALSE(delegate()->tabBarController()->presentedViewController());

    auto carHome = kit::make<kit::ViewController>();
    // The link is a callable that makes the screen. This one returns a prepared controller, so the
    // presented navigation controller's root can be compared by identity.
    ScreenLinks::carService() = [carHome] { return carHome; };
    tap("vyx_home.png");
    pass();
    auto presented = std::dynamic_pointer_cast<kit::NavigationController>(
        delegate()->tabBarController()->presentedViewController());
    ASSERT_TRUE(presented);
    EXPECT_EQ(presented->viewControllers().front(), carHome);
}

TEST_F(HomeCityTest, TheGuideShowsOnceOverTheWindowAndFadesWhenClosed) {
    // With location services off, the first run gets no position.
    kit::LocationSource::setServicesEnabled(false);
    firstLaunch(std::nullopt);
    ASSERT_TRUE(guideOnWindow());
    // Only the first page's picture is loaded at first. The "_h" pictures and the 320 by 568 frame
    // go with the default screen size.
    EXPECT_EQ(guidePictures(), (std::vector<std::string>{"vyx_gudie_1_h.png", "", "", ""}))
        << "a page's picture is read when the page comes into view";
    EXPECT_EQ(home()->startView()->frame(), kit::Rect(0, 0, 320, 568));
    EXPECT_FALSE(driver->tap("开始使用").ok) << "the button is on the last page only";

    auto guide = home()->startView();
    closeGuide();
    EXPECT_EQ(guidePictures(), (std::vector<std::string>{"vyx_gudie_1_h.png", "vyx_gudie_2_h.png",
                                                         "vyx_gudie_3_h.png", "vyx_gudie_4_h.png"}));
    // The flag must be false both in memory and in the defaults file on disk right after the tap.
    // An unreadable file parses from "" and fails the ASSERT.
    EXPECT_FALSE(kit::UserDefaults::standard().boolForKey("isVyxFirst"));
    const auto saved = Value::parseJSON(kit::paths::readFile(kit::UserDefaults::filePath()).value_or(""));
    ASSERT_TRUE(saved);
    EXPECT_EQ((*saved)["isVyxFirst"], Value(false)) << "saved at once";
    EXPECT_TRUE(guideOnWindow()) << "while it fades";
    // The fade runs for about a second: the guide is still on the window at 0.9 s and gone by 1.1
    // s.
    driver->wait(0.9);
    EXPECT_TRUE(guideOnWindow());
    driver->wait(0.2);
    EXPECT_FALSE(guideOnWindow());
    // After removal the guide that was let go has its alpha back at 1.
    EXPECT_EQ(guide->alpha(), 1);
    EXPECT_FALSE(home()->startView()) << "its pictures are let go";

    relaunch();
    pass();
    // The flag stored on closing keeps the guide from showing on the next launch.
    EXPECT_FALSE(home()->startView());
}

TEST_F(HomeCityTest, AShortScreenGetsTheShortPictures) {
    // A 320 by 480 screen must get the pictures without "_h" and a guide frame of the same size.
    kit::Device::current().screenSize = {320, 480};
    kit::LocationSource::setServicesEnabled(false);
    firstLaunch(std::nullopt);
    ASSERT_TRUE(guideOnWindow());
    // Three scrolls from page one reach page four, so every page has come into view and has its
    // picture loaded.
    for (int page = 1; page < 4; ++page) driver->runCommand("scroll 320 0");
    EXPECT_EQ(guidePictures(),
              (std::vector<std::string>{"vyx_gudie_1.png", "vyx_gudie_2.png", "vyx_gudie_3.png", "vyx_gudie_4.png"}));
    EXPECT_EQ(home()->startView()->frame(), kit::Rect(0, 0, 320, 480));
}

TEST_F(HomeCityTest, TheDormantUpdateOverlayAsksForChangesAndFadesAway) {
    launchIn("深圳", shenzhen);
    // The store gets a schema and a last-modified value, and the overlay's request must carry that
    // value unchanged.
    Db::sharedDb()->updateFromSQL(testing_support::lineStoreSchema());
    Db::sharedDb()->setLastModified("1400000000");
    home()->addUpdateView();
    auto overlay = home()->updateView();
    ASSERT_TRUE(overlay);
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return callsFor("get_incr_static_data").size() == 1; }));
    EXPECT_EQ(callsFor("get_incr_static_data")[0].param("lastmodified"), "1400000000");
    // The fade begins once the store was read.
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return overlay->alpha() == 0; }));
    driver->wait(0.5);
    EXPECT_TRUE(overlay->superview()) << "fading";
    driver->wait(0.6);
    EXPECT_FALSE(overlay->superview());
    EXPECT_EQ(overlay->alpha(), 1);
}
