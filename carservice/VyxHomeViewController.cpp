/*
 * Shows the service's cars both as pins on a map and as rows of a table, with a flip between the
 * two views. On load it starts locating the rider. The first location fix, or a failure, triggers
 * the car search, and its answer rebuilds the pins, distances, map region and table in reloadData.
 * A stored login is refreshed quietly in the background. Anything that needs a member goes through
 * checkLogin, which presents the login instead. The reserve notification, posted by the last
 * registration step, opens the last loaded car.
 */
#include "carservice/VyxHomeViewController.h"

#include <algorithm>

#include "carservice/VyxCarApi.h"
#include "carservice/VyxCarLoginViewController.h"
#include "carservice/VyxNotifications.h"
#include "carservice/VyxScreenLinks.h"
#include "carservice/VyxUser.h"
#include "core/PublicLook.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Text.h"
#include "kit/map/AnnotationView.h"
#include "kit/map/MapView.h"
#include "kit/ui/Button.h"
#include "kit/ui/Device.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableViewCell.h"
#include "util/MapViewHelpers.h"
#include "util/ViewControllerHelpers.h"

namespace {

constexpr const char* kCellIdentifier = "Cell";
// The reuse identifier for car pin views; viewForAnnotation both dequeues and creates views under
// it.
constexpr const char* kCarIdentifier = "VyxCarAnnotation";
constexpr kit::TimeInterval kShowMapDelay = 1.0;
// How much room the region leaves around the rider and the cars.
constexpr double kSpanFactor = 1.4;

}  // namespace

// Up to 1000 metres is shown in whole metres, anything above in kilometres to one decimal. For
// example, 850 gives "850米", 1000 gives "1000米" and 1500 gives "1.5公里".
std::string VyxHomeViewController::distanceText(double metres) {
    return metres <= 1000 ? kit::text::format("%.0f米", metres) : kit::text::format("%.1f公里", metres / 1000);
}

VyxHomeViewController::VyxHomeViewController() { setNibName("VyxHomeViewController"); }

// Detaches the screen from the table, the map and the notification centre, and stops showing the
// rider's location.
VyxHomeViewController::~VyxHomeViewController() {
    if (tableView_) {
        tableView_->setDataSource({});
        tableView_->setDelegate({});
    }
    if (mapView_) {
        mapView_->setDelegate({});
        mapView_->setShowsUserLocation(false);
    }
    kit::NotificationCenter::defaultCenter().removeObserver(this);
}

void VyxHomeViewController::viewDidLoad() {
    PMViewController::viewDidLoad();
    setTitle("Vyx车");
    // Registered before anything else loads, so a reserve request arriving from registration
    // always reaches goReserve.
    kit::NotificationCenter::defaultCenter().addObserver(self<VyxHomeViewController>(), kGoReserveNotification,
                                                         &VyxHomeViewController::goReserve);
    std::weak_ptr<VyxHomeViewController> weak = weakSelf<VyxHomeViewController>();
    configureRightBarButtonItemImage(*this, kit::Image::named("vyx_nav_user.png"), [weak](kit::Control&) {
        if (auto screen = weak.lock()) screen->goUser();
    });

    // When the nib lacks any of the three views, new ones sized to the root view take their place,
    // and a created table is put inside the list view.
    theMapView_ = outlet<kit::View>("theMapView");
    theListView_ = outlet<kit::View>("theListView");
    tableView_ = outlet<kit::TableView>("tableView");
    if (!theMapView_) theMapView_ = kit::make<kit::View>(view()->bounds());
    if (!theListView_) theListView_ = kit::make<kit::View>(view()->bounds());
    if (!tableView_) {
        tableView_ = kit::make<kit::TableView>(theListView_->bounds());
        theListView_->addSubview(tableView_);
    }
    // The map is the system map's, in its coordinates, as the car search answers in them.
    mapView_ = kit::make<kit::MapView>(theMapView_->bounds(), kit::MapCoordinateSystem::Gcj02);
    mapView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    theMapView_->insertSubview(mapView_, 0);
    // The map and the table hold this screen only weakly as delegate and data source.
    mapView_->setDelegate(std::weak_ptr<kit::MapViewDelegate>(self<VyxHomeViewController>()));
    tableView_->setDataSource(std::weak_ptr<kit::TableViewDataSource>(self<VyxHomeViewController>()));
    tableView_->setDelegate(std::weak_ptr<kit::TableViewDelegate>(self<VyxHomeViewController>()));

    // The list covers the map until the map has had a moment to start.
    kit::dispatch::after(kShowMapDelay, [weak] {
        auto screen = weak.lock();
        // A rider who flipped to the list meanwhile keeps it.
        if (screen && screen->theMapView_->superview()) screen->theListView_->removeFromSuperview();
    });
    // The separator inset is only cleared on system version 7 and above.
    if (kit::Device::current().systemVersionNumber() >= 7) tableView_->setSeparatorInset({});
    tableView_->setBackgroundColor(kit::Color::rgb255(239, 239, 236));
    tableView_->setTableFooterView(kit::make<kit::View>());
    // The overlay stays up through locating. The location callbacks change its title, and
    // loadData's answer hides it.
    showHUDFromTitle("定位中...");
    mapView_->setShowsUserLocation(true);

    // A member already stored is logged in again without error messages.
    if (VyxUser::isLogin()) {
        auto member = VyxUser::sharedUser();
        // The password as sent is captured and put on the member built from the answer before it
        // is saved.
        const std::string sent = member->password();
        VyxCarApi::login(
            member->name(), sent, this,
            [sent, session = VyxUser::session()](const ApiResult& result) {
                // A member who logged out (or another who logged in) while the answer was
                // on its way stays as they are: the answer is about who was asked for.
                if (!result.ok() || !VyxUser::isSession(session)) return;
                auto fresh = VyxUser::initWithDict(result.data());
                fresh->setPassword(sent);
                fresh->saveLocal();
            },
            RequestOptions{.showErrorDefaultMessage = false});
    }
}

// Nib action names map to member functions through a weak pointer. Unknown names fall back to the
// base class.
std::function<void(kit::Control&)> VyxHomeViewController::actionNamed(const std::string& name) {
    std::weak_ptr<VyxHomeViewController> weak = weakSelf<VyxHomeViewController>();
    auto run = [weak](void (VyxHomeViewController::*action)()) {
        return [weak, action](kit::Control&) {
            if (auto screen = weak.lock()) ((*screen).*action)();
        };
    };
    if (name == "goLocation:") return run(&VyxHomeViewController::goLocation);
    if (name == "goMapOrList:") return run(&VyxHomeViewController::goMapOrList);
    return PMViewController::actionNamed(name);
}

void VyxHomeViewController::didUpdateUserLocation(kit::MapView&, const kit::Location& userLocation) {
    // The latest position is always kept for distances. isLoadRegin_ makes only the first update
    // start a search.
    location_ = userLocation;
    if (isLoadRegin_) return;
    isLoadRegin_ = true;
    setHUDTitle("定位成功,正在加载Vyx车...");
    loadData();
}

void VyxHomeViewController::didFailToLocateUser(kit::MapView&, const kit::LocationError&) {
    // A failure also sets the flag, so a later position does not start a second search. Without a
    // position, no distances are computed.
    isLoadRegin_ = true;
    setHUDTitle("定位失败,正在加载Vyx车...");
    loadData();
}

void VyxHomeViewController::loadData() {
    std::weak_ptr<VyxHomeViewController> weak = weakSelf<VyxHomeViewController>();
    VyxCarApi::findVyxCar(this, [weak](const ApiResult& result) {
        // The answer is handled on the main thread. The overlay goes even on failure, and a failed
        // answer keeps the previous cars.
        kit::dispatch::main([weak, result] {
            auto screen = weak.lock();
            if (!screen) return;
            screen->hideHUD();
            if (!result.ok()) return;
            screen->vyxCars_ = VyxCar::buildUpWithValue(result.data());
            screen->reloadData();
        });
    });
}

void VyxHomeViewController::reloadData() {
    // The old pins are removed before new ones are made, so the map never shows a car twice.
    std::vector<std::shared_ptr<kit::Annotation>> old(pins_.begin(), pins_.end());
    mapView_->removeAnnotations(old);
    pins_.clear();

    // The box starts inverted (-90/90, -180/180) so that the first point sets it, or starts from
    // the rider when a position is known.
    double maxLat = -90, maxLng = -180, minLat = 90, minLng = 180;
    if (location_) {
        maxLat = minLat = location_->coordinate().latitude;
        maxLng = minLng = location_->coordinate().longitude;
    }
    for (const auto& car : vyxCars_) {
        const kit::Coordinate2D at = car->coordinate();
        // Distances are updated only when a position is known; otherwise each car keeps the
        // distance it already had.
        if (location_) car->setDistance(float(kit::Location(at.latitude, at.longitude).distanceFromLocation(*location_)));
        auto pin = VyxCarAnnotation::annotationWithCoordinate(at);
        pin->setTitle(car->number());
        pin->setSubtitle("距离您约" + distanceText(car->distance()));
        pin->setVyxCar(car);
        pins_.push_back(pin);
        maxLat = std::max(maxLat, at.latitude);
        minLat = std::min(minLat, at.latitude);
        maxLng = std::max(maxLng, at.longitude);
        minLng = std::min(minLng, at.longitude);
    }
    mapView_->addAnnotations(std::vector<std::shared_ptr<kit::Annotation>>(pins_.begin(), pins_.end()));
    // Without cars and without a position the box is inverted; the map then keeps its region.
    const kit::CoordinateRegion region{{(minLat + maxLat) / 2, (minLng + maxLng) / 2},
                                       {(maxLat - minLat) * kSpanFactor, (maxLng - minLng) * kSpanFactor}};
    setVerificationRegion(*mapView_, region, true);
    tableView_->reloadData();
}

// Without a member, it presents the login in a navigation controller of its own and returns false,
// so the caller stops. The caller's action is not resumed after login.
bool VyxHomeViewController::checkLogin() {
    if (VyxUser::isLogin()) return true;
    auto login = kit::make<VyxCarLoginViewController>();
    presentViewController(Public::navigationControllerFromRootViewController(login), true);
    return false;
}

// Pushes nothing when the detail link is empty or there is no car.
void VyxHomeViewController::goCarDetail(const std::shared_ptr<VyxCar>& car) {
    if (!checkLogin()) return;
    auto& link = VyxScreenLinks::carDetail();
    if (!link || !car) return;
    if (auto navigation = navigationController()) navigation->pushViewController(link(car), true);
}

void VyxHomeViewController::goReserve(const kit::Notification&) {
    std::weak_ptr<VyxHomeViewController> weak = weakSelf<VyxHomeViewController>();
    // Waits kGoReserveDelay after the notification, then opens the last car in the order the
    // search answered.
    kit::dispatch::after(kGoReserveDelay, [weak] {
        auto screen = weak.lock();
        // With no car loaded there is nothing to open.
        if (!screen || screen->vyxCars_.empty()) return;
        screen->goCarDetail(screen->vyxCars_.back());
    });
}

void VyxHomeViewController::goUser() {
    if (!checkLogin()) return;
    auto& link = VyxScreenLinks::records();
    if (!link) return;
    if (auto navigation = navigationController()) navigation->pushViewController(link(), true);
}

// True only when the map view is on screen and the list view is not.
bool VyxHomeViewController::isShowingMap() const {
    return theMapView_ && theMapView_->superview() && !(theListView_ && theListView_->superview());
}

void VyxHomeViewController::goLocation() {
    // Flips to the map first whenever the list is showing or the map is off screen, then centres
    // on the rider if a position is known.
    if (!theMapView_->superview() || theListView_->superview()) goMapOrList();
    if (location_) mapView_->setCenterCoordinate(location_->coordinate(), true);
}

void VyxHomeViewController::goMapOrList() {
    const bool mapShowing = isShowingMap();
    auto root = view();
    // Flips from the left when leaving the map and from the right when leaving the list.
    kit::View::transition(*root, kFlipDuration,
                          mapShowing ? kit::AnimationTransition::FlipFromLeft : kit::AnimationTransition::FlipFromRight,
                          [&] {
                              auto leaving = mapShowing ? theMapView_ : theListView_;
                              auto coming = mapShowing ? theListView_ : theMapView_;
                              // Both views are removed before one is added back, so exactly one of
                              // them is left in the root view.
                              leaving->removeFromSuperview();
                              coming->removeFromSuperview();
                              root->addSubview(coming);
                          });
}

std::shared_ptr<kit::AnnotationView> VyxHomeViewController::viewForAnnotation(
    kit::MapView& mapView, const std::shared_ptr<kit::Annotation>& annotation) {
    // Only car pins get a view from here.
    if (!std::dynamic_pointer_cast<VyxCarAnnotation>(annotation)) return nullptr;
    auto view = mapView.dequeueReusableAnnotationView(kCarIdentifier);
    if (view) {
        // A reused view is given the new annotation, and keeps its image and callout from when it
        // was made.
        view->setAnnotation(annotation);
        return view;
    }
    view = kit::make<kit::AnnotationView>(annotation, kCarIdentifier);
    view->setCanShowCallout(true);
    view->setImage(kit::Image::named("vyx_home_car.png"));
    view->setRightCalloutAccessoryView(kit::Button::button(kit::ButtonType::DetailDisclosure));
    // The foot of the picture marks the car.
    view->setCenterOffset({0, -view->bounds().height() / 2});
    return view;
}

void VyxHomeViewController::calloutAccessoryControlTapped(kit::MapView&, const std::shared_ptr<kit::AnnotationView>& view,
                                                          kit::Control&) {
    // The callout's disclosure button opens that pin's car.
    if (auto pin = std::dynamic_pointer_cast<VyxCarAnnotation>(view->annotation())) goCarDetail(pin->vyxCar());
}

int VyxHomeViewController::numberOfRowsInSection(kit::TableView&, int) { return int(vyxCars_.size()); }

std::shared_ptr<kit::TableViewCell> VyxHomeViewController::cellForRowAtIndexPath(kit::TableView& tableView,
                                                                                 const kit::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = kit::make<kit::TableViewCell>(kit::TableViewCellStyle::Value1, kCellIdentifier);
        cell->setBackgroundColor(kit::Color::rgb255(250, 250, 250));
        cell->setAccessoryType(kit::TableViewCellAccessoryType::DisclosureIndicator);
    }
    // A row beyond the current cars is returned without new text.
    if (indexPath.row < 0 || size_t(indexPath.row) >= vyxCars_.size()) return cell;
    const auto& car = vyxCars_[size_t(indexPath.row)];
    cell->textLabel()->setText(car->number());
    cell->detailTextLabel()->setText(distanceText(car->distance()));
    return cell;
}

void VyxHomeViewController::didSelectRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& indexPath) {
    // Deselected first so the row does not stay highlighted.
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row >= 0 && size_t(indexPath.row) < vyxCars_.size()) goCarDetail(vyxCars_[size_t(indexPath.row)]);
}
