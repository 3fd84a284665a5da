#pragma once
// The real-time bus map: a live line's direction on the map, its track, stations and
// one moving marker per bus, moved after each refresh of the live line (the arrival
// board's, which opens the map). Selecting a bus opens a bubble with where it goes and
// when it arrives.

#include <memory>
#include <set>

#include "bus/MapCalloutDelegate.h"
#include "core/LiveLine.h"
#include "core/SubBus.h"
#include "kit/map/MapViewDelegate.h"
#include "kit/ui/ViewController.h"

namespace kit {
class Button;
class MapView;
}  // namespace kit
class BusAnnotation;
class BusCalloutAnnotationView;

// Posted by the arrival board after each refresh; the bus map redraws the buses.
inline constexpr const char* kUpdateCarNotification = "updateCarNotificationName";

class BusViewController : public kit::ViewController,
                          public kit::MapViewDelegate,
                          public MapCalloutDelegate,
                          public LiveLineObserver {
    KIT_OBJECT;

protected:
    BusViewController() = default;

public:
    ~BusViewController() override;

    // The live line shown; set before the map loads. Its direction is read afresh at
    // every redraw, as a refresh may have replaced it.
    const std::shared_ptr<LiveLine>& liveLine() const { return liveLine_; }
    void setLiveLine(std::shared_ptr<LiveLine> line) { liveLine_ = std::move(line); }
    // The live line's direction now; nullptr without a live line.
    std::shared_ptr<SubBus> sub() const { return liveLine_ ? liveLine_->sub() : nullptr; }

    const std::shared_ptr<kit::MapView>& mapView() const { return mapView_; }
    // The one annotation whose view is the bubble; on the map only while a bus is selected.
    const std::shared_ptr<BusAnnotation>& calloutAnnotation() const { return calloutAnnotation_; }
    // The marker the bubble belongs to.
    const std::shared_ptr<kit::AnnotationView>& selectedAnnotationView() const { return selectedAnnotationView_; }
    const std::shared_ptr<kit::Button>& locateButton() const { return locateButton_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Centres the map on the rider's position, keeping the zoom; nothing before a fix.
    void locationCenter();
    // Builds the map once: track, stations, buses.
    void loadData();
    // After a refresh: the markers follow the direction's buses, matched by bus id;
    // gone buses lose theirs and new ones get one.
    void updateCar();
    void liveLineDidChange(LiveLine& line, LiveLineChange change) override;
    // The bubble's text for the bus the annotation carries, coloured.
    void setBusCalloutView(BusCalloutAnnotationView& view, const BusAnnotation& annotation);

    std::shared_ptr<kit::AnnotationView> viewForAnnotation(kit::MapView& mapView,
                                                           const std::shared_ptr<kit::Annotation>& annotation) override;
    std::shared_ptr<kit::OverlayView> viewForOverlay(kit::MapView& mapView,
                                                     const std::shared_ptr<kit::Overlay>& overlay) override;
    void didSelectAnnotationView(kit::MapView& mapView, const std::shared_ptr<kit::AnnotationView>& view) override;
    void didDeselectAnnotationView(kit::MapView& mapView, const std::shared_ptr<kit::AnnotationView>& view) override;
    // No callout of this map has accessories; both delegates' call ends here.
    void calloutAccessoryControlTapped(kit::MapView& mapView, const std::shared_ptr<kit::AnnotationView>& view,
                                       kit::Control& control) override {}

private:
    std::shared_ptr<kit::AnnotationView> calloutView(kit::MapView& mapView);
    std::shared_ptr<kit::AnnotationView> busView(kit::MapView& mapView,
                                                 const std::shared_ptr<BusAnnotation>& annotation);
    std::shared_ptr<kit::AnnotationView> stationView(kit::MapView& mapView,
                                                     const std::shared_ptr<BusAnnotation>& annotation);
    bool isOnMap(const kit::Annotation* annotation) const;

    std::shared_ptr<LiveLine> liveLine_;
    std::shared_ptr<kit::MapView> mapView_;
    std::shared_ptr<BusAnnotation> calloutAnnotation_;
    std::shared_ptr<kit::AnnotationView> selectedAnnotationView_;
    std::shared_ptr<kit::Button> locateButton_;
    // The extra pins of the first and last stations. Their views empty the subtitle
    // that marks them, so a view made again later knows them from here.
    std::set<const kit::Annotation*> endMarkers_;
};
