// The car home as a rider uses it, against the simulator's car service: the cars on the
// map and in the list with their distances, the region that frames them, what a position
// or its failure starts, the way into a car's detail, the login and the drive records,
// the silent re-login, and the flip between the map and the list.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "carservice/CarTesting.h"
#include "carservice/VyxCarLoginViewController.h"
#include "carservice/VyxHomeViewController.h"
#include "carservice/VyxNotifications.h"
#include "carservice/VyxScreenLinks.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/location/CoordinateConversion.h"
#include "kit/location/LocationSource.h"
#include "kit/map/AnnotationView.h"
#include "kit/map/MapView.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/TableViewCell.h"
#include "sim/Fault.h"
#include "util/ViewControllerHelpers.h"

namespace {

using car_testing::kPassword;
using car_testing::kPhone;
using sim::CarService;

// Where the rider stands, as the device reports it, inside the search box.
constexpr kit::Coordinate2D kRiderWgs{22.52, 113.90};

// A screen standing in for a car's detail: which car it was opened with.
class DetailProbe : public kit::ViewController {
    KIT_OBJECT;

protected:
    // Built through kit::make by the carDetail link set in SetUp. It keeps the car it was handed,
    // so a test can tell which car a row, a callout or a notification opened.
    explicit DetailProbe(std::shared_ptr<VyxCar> car) : car_(std::move(car)) {}

public:
    const std::shared_ptr<VyxCar>& car() const { return car_; }

private:
    std::shared_ptr<VyxCar> car_;
};

// Stands in for the records screen. It holds nothing, because the tests only check that it became
// the top of the car stack.
class RecordsProbe : public kit::ViewController {
    KIT_OBJECT;

protected:
    RecordsProbe() = default;
};

// Builds a simulator car with a fixed model text. The coordinate is stored as given, with no
// conversion, so callers pass points already in the map's coordinates, such as those from
// riderOnMap or north. The status defaults to 0.
CarService::Car car(int64_t id, const std::string& plate, kit::Coordinate2D at, int status = 0) {
    return {id, plate, "奔驰 Smart fortwo", status, at.latitude, at.longitude};
}

// The rider's position in the map's coordinates.
kit::Coordinate2D riderOnMap() { return kit::wgs84ToGcj02(kRiderWgs); }

// A point due north of `from` that lies `metres` from it as the distance is measured.
kit::Coordinate2D north(kit::Coordinate2D from, double metres) {
    // Bisects the northward latitude offset so that kit::Location's own distance measure, the one
    // the screens use, reads exactly the wanted metres. A distance the 0.1-degree upper bound
    // cannot reach ends at that bound.
    const kit::Location origin(from.latitude, from.longitude);
    double low = 0, high = 0.1;
    // 200 halvings of a 0.1-degree interval narrow it far below a double's resolution, so the loop
    // count is more than enough.
    for (int i = 0; i < 200; ++i) {
        const double mid = (low + high) / 2;
        if (kit::Location(from.latitude + mid, from.longitude).distanceFromLocation(origin) < metres) low = mid;
        else high = mid;
    }
    // The midpoint of the final interval is accurate enough to place cars just either side of a
    // rounding edge, such as 1000 against 1000.4 metres.
    return {from.latitude + (low + high) / 2, from.longitude};
}

class CarHome : public car_testing::CarAppTest {
protected:
    void SetUp() override {
        CarAppTest::SetUp();
        launchApp();
        // Both screen links are replaced after launch. A selected car then pushes a DetailProbe
        // carrying that car, and the user button of a member pushes a RecordsProbe instead of the
        // real screens.
        VyxScreenLinks::carDetail() = [](const std::shared_ptr<VyxCar>& car) {
            return std::static_pointer_cast<kit::ViewController>(kit::make<DetailProbe>(car));
        };
        VyxScreenLinks::records() = [] { return std::static_pointer_cast<kit::ViewController>(kit::make<RecordsProbe>()); };
    }

    std::shared_ptr<VyxHomeViewController> openHome() {
        // Opens the car home through the driver's car command and gives it a second to land on the
        // car stack. The EXPECTs report a failure but still return, so callers ASSERT on the
        // result before using it.
        EXPECT_EQ(driver->runCommand("car"), "ok");
        driver->wait(1);
        auto home = carTop<VyxHomeViewController>();
        EXPECT_TRUE(home);
        return home;
    }
    // The rider's position reaches the map, and the cars it asks for arrive.
    // The overlay has faded out afterwards.
    void locate(kit::Coordinate2D wgs = kRiderWgs) {
        // The fix is in device (WGS-84) coordinates. The home converts it, which is why checks
        // compare against wgs84ToGcj02 of the same point.
        kit::LocationSource::deliverFix(kit::Location(wgs.latitude, wgs.longitude));
        settle();
        driver->wait(1);
    }
    void failToLocate() {
        // A LocationUnknown failure instead of a fix. The tests below show that the home answers
        // each one by searching for cars without a position.
        kit::LocationSource::deliverFailure({kit::LocationError::LocationUnknown, "no position"});
        settle();
        driver->wait(1);
    }
    static std::string hudText(VyxHomeViewController& home) {
        // Returns the label of the first HUD over the home's view that is still showing, or an
        // empty string when none is, which the tests read as the overlay being gone.
        for (const auto& hud : kit::ProgressHUD::allHUDsForView(home.view().get()))
            if (hud->isShowing()) return hud->labelText();
        return "";
    }
    // Reads section 0 through the home's own data-source methods rather than the on-screen table:
    // the title of each row when detail is false, its detail line when true, in row order.
    static std::vector<std::string> rowTexts(VyxHomeViewController& home, bool detail) {
        std::vector<std::string> texts;
        auto& table = *home.tableView();
        for (int row = 0; row < home.numberOfRowsInSection(table, 0); ++row) {
            auto cell = home.cellForRowAtIndexPath(table, kit::IndexPath::forRow(row, 0));
            texts.push_back(detail ? cell->detailTextLabel()->text() : cell->textLabel()->text());
        }
        return texts;
    }
};

TEST_F(CarHome, OpensOnTheMapAndLoadsTheCarsOnceTheRiderIsLocated) {
    auto home = openHome();
    ASSERT_TRUE(home);
    EXPECT_EQ(home->title(), "Vyx车");
    // Before any position the home shows the map and the 定位中... overlay, and it has asked the car
    // service nothing, because the car search waits for the rider's first fix.
    EXPECT_TRUE(home->isShowingMap()) << "the list leaves after a second";
    EXPECT_EQ(hudText(*home), "定位中...");
    EXPECT_TRUE(carCalls("findVyxCar").empty()) << "nothing is asked before the position";

    locate();
    EXPECT_EQ(carCalls("findVyxCar").size(), 1u);
    EXPECT_EQ(hudText(*home), "") << "the overlay hides with the answer";
    EXPECT_FALSE(home->vyxCars().empty());
    // Each car gets exactly one pin and one map annotation, so the three counts must agree.
    EXPECT_EQ(home->pins().size(), home->vyxCars().size());
    EXPECT_EQ(home->mapView()->annotations().size(), home->vyxCars().size());
    ASSERT_TRUE(home->location());

    // Later fixes only move the rider; the cars are asked for once.
    locate({22.53, 113.91});
    // A second fix 0.01 degrees off in both axes updates location() to its map coordinates but
    // starts no second search.
    EXPECT_EQ(carCalls("findVyxCar").size(), 1u);
    EXPECT_NEAR(home->location()->coordinate().latitude, kit::wgs84ToGcj02({22.53, 113.91}).latitude, 1e-9);
}

TEST_F(CarHome, TheSearchSendsTheSameBoxWhereverTheRiderIs) {
    std::vector<std::vector<std::pair<std::string, std::string>>> sent;
    // The home is opened from two positions far apart and the search parameters are compared: the
    // box sent does not follow the rider.
    for (kit::Coordinate2D at : {kRiderWgs, kit::Coordinate2D{22.70, 114.30}}) {
        // The request log is cleared each pass so that carCalls sees only this pass's single
        // search.
        simulator.clearRequests();
        auto home = openHome();
        locate(at);
        auto calls = carCalls("findVyxCar");
        ASSERT_EQ(calls.size(), 1u);
        sent.push_back(calls[0].params);
        // Backing out closes the home, so the next openHome builds a fresh one that searches
        // again.
        back(*home);
        driver->wait(1);
    }
    EXPECT_EQ(sent[0], sent[1]);
    const auto& params = sent[0];
    ASSERT_GE(params.size(), 6u);
    // Parameters are compared by position, so their order is part of what is checked, and these
    // two must match these exact strings.
    EXPECT_EQ(params[1], (std::pair<std::string, std::string>{"topright_lng", "113.926602"}));
    EXPECT_EQ(params[4], (std::pair<std::string, std::string>{"leftbottom_lat", "22.459776"}));
}

TEST_F(CarHome, DistancesReadInMetresUpTo1000AndInKilometresBeyond) {
    const kit::Coordinate2D rider = riderOnMap();
    // The cars sit at 1000, 1000.4 and 99.6 metres, measured as the home measures: 1000 stays
    // 1000米, 1000.4 turns into kilometres with one decimal, and 99.6 rounds up to 100米.
    cars().setCars({car(1, "粤BV0001", north(rider, 1000)), car(2, "粤BV0002", north(rider, 1000.4)),
                    car(3, "粤BV0003", north(rider, 99.6))});
    auto home = openHome();
    locate();
    // The rows keep the simulator's order rather than sorting by distance, since the nearest car,
    // 粤BV0003, comes last.
    EXPECT_EQ(rowTexts(*home, false), (std::vector<std::string>{"粤BV0001", "粤BV0002", "粤BV0003"}));
    EXPECT_EQ(rowTexts(*home, true), (std::vector<std::string>{"1000米", "1.0公里", "100米"}));
    ASSERT_EQ(home->pins().size(), 3u);
    EXPECT_EQ(home->pins()[0]->title(), "粤BV0001");
    EXPECT_EQ(home->pins()[0]->subtitle(), "距离您约1000米");
    EXPECT_EQ(home->pins()[1]->subtitle(), "距离您约1.0公里");
    // A pin holds the same car object as the list entry at its index, which is what lets a callout
    // open the right car.
    EXPECT_EQ(home->pins()[1]->vyxCar(), home->vyxCars()[1]);

    // The rider sees them too.
    EXPECT_TRUE(driver->tap("列表").ok);
    driver->wait(1);
    // After the flip to the list, the text actually drawn on screen is checked as well as the
    // data-source values.
    const std::string screen = driver->screenText();
    EXPECT_NE(screen.find("1.0公里"), std::string::npos) << screen;
    EXPECT_NE(screen.find("1000米"), std::string::npos) << screen;

    // distanceText takes a float and rounds to whole metres up to and including 1000 (999.4 gives
    // 999米). Above that it gives kilometres to one decimal, so 2345 reads 2.3公里.
    for (auto [metres, text] : {std::pair{0.0, "0米"}, {999.4, "999米"}, {1000.0, "1000米"}, {1000.4, "1.0公里"},
                                {2345.0, "2.3公里"}})
        EXPECT_EQ(VyxHomeViewController::distanceText(float(metres)), text) << metres;
}

TEST_F(CarHome, TheRegionFramesTheRiderAndTheCarsWithRoomAround) {
    const kit::Coordinate2D rider = riderOnMap();
    // The rider in the middle of three cars; the extremes are a car's on each side.
    const kit::Coordinate2D a{rider.latitude + 0.010, rider.longitude - 0.004};
    const kit::Coordinate2D b{rider.latitude - 0.006, rider.longitude + 0.012};
    const kit::Coordinate2D c{rider.latitude + 0.002, rider.longitude - 0.009};
    cars().setCars({car(1, "A", a), car(2, "B", b), car(3, "C", c)});
    auto home = openHome();
    locate();
    const kit::CoordinateRegion region = home->mapView()->region();
    // The bounds come from different cars: the top from a, the bottom and right from b, the left
    // from c. The rider lies inside them, so only the cars decide the box.
    const double maxLat = a.latitude, minLat = b.latitude, maxLng = b.longitude, minLng = c.longitude;
    // The centre is the middle of the box, and each span is the box's extent times 1.4. Latitude
    // 0.010 − (−0.006) = 0.016 gives 0.0224, and longitude 0.012 − (−0.009) = 0.021 gives 0.0294.
    EXPECT_NEAR(region.center.latitude, (maxLat + minLat) / 2, 1e-9);
    EXPECT_NEAR(region.center.longitude, (maxLng + minLng) / 2, 1e-9);
    EXPECT_NEAR(region.span.latitudeDelta, (maxLat - minLat) * 1.4, 1e-9);
    EXPECT_NEAR(region.span.longitudeDelta, (maxLng - minLng) * 1.4, 1e-9);
}

TEST_F(CarHome, WithoutAPositionTheCarsComeWithNoDistanceAndTheRegionIsTheirsAlone) {
    const kit::Coordinate2D a{22.50, 113.88}, b{22.56, 113.92};
    cars().setCars({car(1, "A", a), car(2, "B", b)});
    auto home = openHome();
    // The failure hides the overlay and still loads the cars. With no position each distance stays
    // 0米, and the region frames the cars alone.
    failToLocate();
    EXPECT_EQ(hudText(*home), "");
    EXPECT_EQ(rowTexts(*home, true), (std::vector<std::string>{"0米", "0米"}));
    // The centre latitude is (22.50 + 22.56) / 2 = 22.53, and the longitude span is (113.92 −
    // 113.88) × 1.4 = 0.056.
    EXPECT_NEAR(home->mapView()->region().center.latitude, 22.53, 1e-9);
    EXPECT_NEAR(home->mapView()->region().span.longitudeDelta, 0.04 * 1.4, 1e-9);

    // Every failure asks again.
    failToLocate();
    // Unlike fixes, which search once, every failure searches again, so two failures make two
    // calls.
    EXPECT_EQ(carCalls("findVyxCar").size(), 2u);
}

TEST_F(CarHome, NoCarsAndNoPositionLeaveTheMapWhereItWas) {
    cars().setCars({});
    auto home = openHome();
    // The region is taken before the failure. With no cars and no position there is nothing to
    // frame, so it must come back unchanged.
    const kit::CoordinateRegion before = home->mapView()->region();
    failToLocate();
    EXPECT_TRUE(home->vyxCars().empty());
    EXPECT_EQ(home->mapView()->region(), before);
}

TEST_F(CarHome, AFailedSearchKeepsTheCarsShownBefore) {
    auto home = openHome();
    locate();
    const size_t shown = home->vyxCars().size();
    ASSERT_GT(shown, 0u);
    // The status fault is set only after a first successful search, so the second search, started
    // by the failure, fails against a list that is already shown.
    sim::Fault failure;
    failure.kind = sim::Fault::Kind::Status;
    simulator.setFault("findVyxCar", failure);
    failToLocate();
    EXPECT_EQ(carCalls("findVyxCar").size(), 2u);
    EXPECT_EQ(home->vyxCars().size(), shown);
    // The earlier cars, pins and annotations stay, the overlay still hides, and a toast explains
    // the failure.
    EXPECT_EQ(home->mapView()->annotations().size(), shown);
    EXPECT_EQ(hudText(*home), "");
    EXPECT_FALSE(testing_support::toast().empty()) << "the client says why";
}

TEST_F(CarHome, ACarOpensItsDetailOnlyForAMember) {
    const kit::Coordinate2D rider = riderOnMap();
    cars().setCars({car(1, "A", north(rider, 100)), car(2, "B", north(rider, 200)), car(3, "C", north(rider, 300))});
    auto home = openHome();
    locate();

    // Nobody is logged in: the login comes instead.
    home->didSelectRowAtIndexPath(*home->tableView(), kit::IndexPath::forRow(1, 0));
    // With nobody logged in, the row raises the login over the car stack, and the car stack still
    // holds only the home.
    driver->wait(1);
    auto login = overCarStack();
    ASSERT_TRUE(login);
    EXPECT_TRUE(std::dynamic_pointer_cast<VyxCarLoginViewController>(login->topViewController()));
    EXPECT_EQ(carStack()->viewControllers().size(), 1u);
    login->dismissViewController(false);
    driver->wait(1);

    // Once a member is logged in, the same row opens the detail probe with the second car, B.
    loggedInMember(seedMember());
    home->didSelectRowAtIndexPath(*home->tableView(), kit::IndexPath::forRow(1, 0));
    driver->wait(1);
    auto detail = carTop<DetailProbe>();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->car()->number(), "B");
    // The detail is popped so that the callout path starts again from the home.
    carStack()->popViewController(false);

    // The callout's button of the third car.
    auto view = home->mapView()->viewForAnnotation(home->pins()[2].get());
    ASSERT_TRUE(view);
    auto button = std::dynamic_pointer_cast<kit::Control>(view->rightCalloutAccessoryView());
    ASSERT_TRUE(button);
    // The accessory of the third pin's callout opens car C, because pins are indexed like the
    // cars.
    home->calloutAccessoryControlTapped(*home->mapView(), view, *button);
    driver->wait(1);
    ASSERT_TRUE(carTop<DetailProbe>());
    EXPECT_EQ(carTop<DetailProbe>()->car()->number(), "C");
}

TEST_F(CarHome, GoReserveOpensTheLastCarATenthOfASecondLater) {
    const kit::Coordinate2D rider = riderOnMap();
    cars().setCars({car(1, "A", north(rider, 100)), car(2, "B", north(rider, 200))});
    loggedInMember(seedMember());
    auto home = openHome();
    locate();
    // The notification schedules the detail of the last car. Nothing is open at 0.09 seconds, and
    // the probe is open by 0.11 seconds.
    kit::NotificationCenter::defaultCenter().post(kGoReserveNotification);
    driver->wait(0.09);
    EXPECT_FALSE(carTop<DetailProbe>());
    driver->wait(0.02);
    ASSERT_TRUE(carTop<DetailProbe>());
    // B is the last of the two cars set.
    EXPECT_EQ(carTop<DetailProbe>()->car()->number(), "B");
}

TEST_F(CarHome, GoReserveAsksANonMemberToLogInAndDoesNothingWithoutCars) {
    cars().setCars({});
    loggedInMember(seedMember());
    auto home = openHome();
    failToLocate();
    // A member with no cars at all: the notification pushes nothing and raises nothing.
    kit::NotificationCenter::defaultCenter().post(kGoReserveNotification);
    driver->wait(1);
    EXPECT_EQ(carStack()->viewControllers().size(), 1u);
    EXPECT_FALSE(overCarStack());

    cars().setCars({car(1, "A", {22.5, 113.9})});
    // A new failure starts a new search, which picks up the one car set just before.
    failToLocate();
    VyxUser::logout();
    // After logout, the same notification raises the login instead of a detail.
    kit::NotificationCenter::defaultCenter().post(kGoReserveNotification);
    driver->wait(1);
    ASSERT_TRUE(overCarStack());
    EXPECT_TRUE(std::dynamic_pointer_cast<VyxCarLoginViewController>(overCarStack()->topViewController()));
}

TEST_F(CarHome, TheUserButtonOpensTheRecordsForAMemberAndTheLoginOtherwise) {
    auto home = openHome();
    // Without a member the user button raises a screen over the car stack. After loggedInMember it
    // pushes the records probe instead.
    home->goUser();
    driver->wait(1);
    EXPECT_TRUE(overCarStack());
    overCarStack()->dismissViewController(false);
    driver->wait(1);

    loggedInMember(seedMember());
    home->goUser();
    driver->wait(1);
    EXPECT_TRUE(carTop<RecordsProbe>());
}

TEST_F(CarHome, FlipsBetweenTheMapAndTheListAndLocatingAlwaysEndsOnTheMap) {
    auto home = openHome();
    locate();
    ASSERT_TRUE(home->isShowingMap());
    EXPECT_TRUE(driver->tap("列表").ok);
    EXPECT_FALSE(home->isShowingMap());
    // The flip to the list runs FlipFromLeft for between 0.74 and 0.76 seconds and then reports
    // None.
    EXPECT_EQ(home->view()->runningTransition(), kit::AnimationTransition::FlipFromLeft);
    driver->wait(0.74);
    EXPECT_EQ(home->view()->runningTransition(), kit::AnimationTransition::FlipFromLeft);
    driver->wait(0.02);
    EXPECT_EQ(home->view()->runningTransition(), kit::AnimationTransition::None);

    // From the list, the position button flips back to the map and centres it on the rider.
    home->mapView()->setCenterCoordinate({22.40, 113.70});
    EXPECT_TRUE(driver->tap("我的位置").ok);
    EXPECT_TRUE(home->isShowingMap());
    // From the list, the button flips back with FlipFromRight.
    EXPECT_EQ(home->view()->runningTransition(), kit::AnimationTransition::FlipFromRight);
    driver->wait(1);
    EXPECT_NEAR(home->mapView()->centerCoordinate().latitude, home->location()->coordinate().latitude, 1e-9);
    EXPECT_NEAR(home->mapView()->centerCoordinate().longitude, home->location()->coordinate().longitude, 1e-9);

    // On the map it only centres.
    home->goLocation();
    // Called while already on the map, goLocation keeps the map and starts no flip.
    EXPECT_TRUE(home->isShowingMap());
}

TEST_F(CarHome, AMemberIsLoggedInAgainSilentlyWithTheKeptCredential) {
    const int64_t id = seedMember();
    loggedInMember(id);
    cars().setLicenseStatus(kPhone, 4);
    // Opening the home with a kept member sends one silent login. Its answer carries licence
    // status 4, set in the simulator, which replaces the member's own.
    auto home = openHome();
    settle();
    auto logins = carCalls("login");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].param("user_name"), kPhone);
    EXPECT_EQ(logins[0].param("pwd"), CarService::scramble(kPassword)) << "sent as kept, not scrambled again";
    EXPECT_EQ(VyxUser::sharedUser()->drive_status(), 4) << "the member is refreshed";
    EXPECT_EQ(VyxUser::sharedUser()->password(), CarService::scramble(kPassword));

    // Refused: nothing shows, and the member stays logged in.
    back(*home);
    driver->wait(1);
    // The second visit's login is refused with the wrong-login code. The re-login stays silent,
    // with no toast, and leaves the member logged in.
    sim::Fault refused;
    refused.kind = sim::Fault::Kind::Envelope;
    refused.errcode = CarService::kWrongLogin;
    refused.msg = "用户名或密码错误";
    simulator.setFault("login", refused);
    // The toast is cleared so that any toast seen afterwards comes from this second visit.
    testing_support::clearToast();
    openHome();
    settle();
    EXPECT_EQ(carCalls("login").size(), 2u);
    EXPECT_EQ(testing_support::toast(), "");
    EXPECT_TRUE(VyxUser::isLogin());
}

TEST_F(CarHome, LeavingDismissesTheCarServiceAndDropsItsSearch) {
    auto home = openHome();
    sim::Fault held;
    held.kind = sim::Fault::Kind::Hold;
    simulator.setFault("findVyxCar", held);
    // The fix is delivered directly, and the run loop is spun only until the search is recorded,
    // because the held answer does not arrive on its own.
    kit::LocationSource::deliverFix(kit::Location(kRiderWgs.latitude, kRiderWgs.longitude));
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !carCalls("findVyxCar").empty(); }));
    std::weak_ptr<VyxHomeViewController> weak = home;
    back(*home);
    // The test's own reference is dropped, so only the app could still keep the screen alive.
    home.reset();
    driver->wait(1);
    // The held search is answered only after the home is gone. Its answer must neither bring back
    // the car stack nor keep the screen.
    simulator.releaseHeld();
    settle();
    EXPECT_FALSE(carStack());
    EXPECT_TRUE(weak.expired()) << "nothing keeps the screen";
}

}  // namespace
