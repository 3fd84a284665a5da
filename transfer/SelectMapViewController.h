#pragma once
// Picks a point on the map for the transfer form: the rider drags the map under a
// fixed cross-hair and confirms; the point under it becomes the endpoint "地图上的点".

#include <memory>

#include "kit/location/Location.h"
#include "kit/map/MapView.h"
#include "kit/map/MapViewDelegate.h"
#include "kit/ui/ViewController.h"
#include "transfer/EndpointPickerDelegate.h"

class SelectMapViewController : public kit::ViewController, public kit::MapViewDelegate {
    KIT_OBJECT;

public:
    static constexpr double kZoomLevel = 17;

protected:
    SelectMapViewController() = default;

public:
    ~SelectMapViewController() override;

    // Told of the confirmed point: the transfer form, which settles the endpoint with it.
    std::shared_ptr<EndpointPickerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<EndpointPickerDelegate> delegate) { delegate_ = std::move(delegate); }
    // 0: the start, 1: the end, anything else: neither.
    int ind() const { return ind_; }
    void setInd(int ind) { ind_ = ind; }
    // Where the map starts (the map service's coordinates); (0, 0): wait for the first fix.
    kit::Coordinate2D coordinate() const { return coordinate_; }
    void setCoordinate(kit::Coordinate2D coordinate) { coordinate_ = coordinate; }
    const std::shared_ptr<kit::MapView>& mapView() const { return mapView_; }
    // No position update has arrived yet.
    bool isFirst() const { return isFirst_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The right bar button: the map's centre goes to the delegate as the endpoint.
    void submit();
    // The locate button: back to the rider's position, once there is one.
    void location();

    void didUpdateUserLocation(kit::MapView& mapView, const kit::Location& userLocation) override;

private:
    std::weak_ptr<EndpointPickerDelegate> delegate_;
    int ind_ = 0;
    kit::Coordinate2D coordinate_;
    std::shared_ptr<kit::MapView> mapView_;
    bool isFirst_ = true;
};
