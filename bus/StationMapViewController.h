#pragma once
// The map of one line direction: its track, every station with a callout, the first
// and last stations marked, and the rider's position. No buses.

#include <memory>

#include "core/SubBus.h"
#include "kit/map/MapViewDelegate.h"
#include "kit/ui/ViewController.h"

namespace kit {
class MapView;
}

class StationMapViewController : public kit::ViewController, public kit::MapViewDelegate {
    KIT_OBJECT;

protected:
    StationMapViewController() = default;

public:
    ~StationMapViewController() override;

    const std::shared_ptr<SubBus>& sub() const { return sub_; }
    void setSub(std::shared_ptr<SubBus> sub) { sub_ = std::move(sub); }
    const std::shared_ptr<kit::MapView>& mapView() const { return mapView_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Draws the track, frames it and adds the station pins.
    void loadData();

    std::shared_ptr<kit::AnnotationView> viewForAnnotation(kit::MapView& mapView,
                                                           const std::shared_ptr<kit::Annotation>& annotation) override;
    std::shared_ptr<kit::OverlayView> viewForOverlay(kit::MapView& mapView,
                                                     const std::shared_ptr<kit::Overlay>& overlay) override;

private:
    std::shared_ptr<SubBus> sub_;
    std::shared_ptr<kit::MapView> mapView_;
};
