#pragma once
// The car service's home: the cars of the fixed search box on a map and in a list with
// their distances from the rider, one of the two shown at a time and flipped between.
// The root of the car service's modal stack; its back button leaves the car service.
// From here the member logs in, opens the drive records, and opens a car's detail.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/PMViewController.h"
#include "carservice/VyxCar.h"
#include "carservice/VyxCarAnnotation.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/location/Location.h"
#include "kit/map/MapViewDelegate.h"
#include "kit/ui/TableView.h"

namespace kit {
class MapView;
}

class VyxHomeViewController : public PMViewController,
                              public kit::MapViewDelegate,
                              public kit::TableViewDataSource,
                              public kit::TableViewDelegate {
    KIT_OBJECT;

public:
    static constexpr kit::TimeInterval kFlipDuration = 0.75;
    static constexpr kit::TimeInterval kGoReserveDelay = 0.1;

    // "%.0f米" up to 1000 m, else "%.1f公里" of kilometres.
    static std::string distanceText(double metres);

protected:
    VyxHomeViewController();

public:
    ~VyxHomeViewController() override;

    void viewDidLoad() override;
    std::function<void(kit::Control&)> actionNamed(const std::string& name) override;

    // Asks for the cars of the box.
    void loadData();
    // Lays the last cars out on the map and in the list, with distances and a region that
    // frames them and the rider.
    void reloadData();
    // Opens a car's detail, or the login when no member is logged in.
    void goCarDetail(const std::shared_ptr<VyxCar>& car);
    // "GoReserve": the detail of the last car, a moment later.
    void goReserve(const kit::Notification& notification);
    // The drive records, or the login.
    void goUser();
    // True when a member is logged in; else presents the login and answers false.
    bool checkLogin();
    // Shows the map (flipping from the list when needed) and centres it on the rider.
    void goLocation();
    // Flips between the map and the list.
    void goMapOrList();

    const std::optional<kit::Location>& location() const { return location_; }
    const std::shared_ptr<kit::MapView>& mapView() const { return mapView_; }
    const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<kit::View>& theListView() const { return theListView_; }
    const std::shared_ptr<kit::View>& theMapView() const { return theMapView_; }
    const std::vector<std::shared_ptr<VyxCar>>& vyxCars() const { return vyxCars_; }
    const std::vector<std::shared_ptr<VyxCarAnnotation>>& pins() const { return pins_; }
    bool isLoadRegin() const { return isLoadRegin_; }
    // Whether the map is the container on screen.
    bool isShowingMap() const;

    // The map's delegate.
    std::shared_ptr<kit::AnnotationView> viewForAnnotation(kit::MapView& mapView,
                                                           const std::shared_ptr<kit::Annotation>& annotation) override;
    void calloutAccessoryControlTapped(kit::MapView& mapView, const std::shared_ptr<kit::AnnotationView>& view,
                                       kit::Control& control) override;
    void didUpdateUserLocation(kit::MapView& mapView, const kit::Location& userLocation) override;
    void didFailToLocateUser(kit::MapView& mapView, const kit::LocationError& error) override;

    // The list.
    int numberOfRowsInSection(kit::TableView& tableView, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& tableView,
                                                              const kit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& indexPath) override;

private:
    std::optional<kit::Location> location_;
    std::shared_ptr<kit::MapView> mapView_;
    std::shared_ptr<kit::TableView> tableView_;
    std::shared_ptr<kit::View> theListView_;
    std::shared_ptr<kit::View> theMapView_;
    std::vector<std::shared_ptr<VyxCar>> vyxCars_;
    std::vector<std::shared_ptr<VyxCarAnnotation>> pins_;
    bool isLoadRegin_ = false;
};
