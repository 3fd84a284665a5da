/*
 * Shows one line direction on a map. viewDidLoad makes a map the screen's width below the
 * navigation bar, becomes its delegate and, when sub_ is set, has lineTrack load the track. A
 * progress overlay appears only if the track is not already held. Once the track is ready,
 * loadData adds the track overlay and a pin per station and frames them all. The delegate role is
 * dropped in viewWillDisappear and in the destructor and taken again in viewWillAppear.
 * viewForAnnotation gives the first and last stations start and end icons.
 */
#include "bus/StationMapViewController.h"

#include <vector>

#include "bus/BusAnnotation.h"
#include "bus/LineTrack.h"
#include "bus/StationAnnotationView.h"
#include "kit/map/MapView.h"
#include "kit/map/PolylineView.h"
#include "kit/ui/Device.h"
#include "kit/ui/ProgressHUD.h"
#include "util/MapViewHelpers.h"
#include "util/ViewControllerHelpers.h"

namespace {

// Shared reuse identifier for every station pin view.
constexpr const char* kMapStationIdentifier = "StationAnnotationView";
const kit::Color kTrackColor = kit::Color::rgb255(3, 162, 159);

}  // namespace

StationMapViewController::~StationMapViewController() {
    // A screen destroyed before viewDidLoad has no map to release.
    if (!mapView_) return;
    // Clears the delegate and stops location updates, so the map no longer calls into a screen
    // that is going away.
    mapView_->setDelegate({});
    mapView_->setShowsUserLocation(false);
}

void StationMapViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    configureLeftBarButtonUniformly(*this);
    setTitle("查看地图");

    const kit::Device& device = kit::Device::current();
    // The bus API gives positions in the map kit's coordinate system.
    mapView_ = kit::make<kit::MapView>(
        kit::Rect{0, 0, device.screenSize.width, device.applicationFrame().height() - device.navigationBarHeight},
        kit::MapCoordinateSystem::Bd09);
    mapView_->setDelegate(std::weak_ptr<kit::MapViewDelegate>(self<StationMapViewController>()));
    mapView_->setShowsUserLocation(true);
    view()->addSubview(mapView_);

    if (!sub_) return;
    std::shared_ptr<kit::ProgressHUD> hud;
    if (!lineTrack::isLoaded(*sub_)) {
        // Shown only when the track must be fetched. Remove-on-hide lets the ready block's hide
        // also detach the overlay.
        hud = kit::ProgressHUD::showHUDAddedTo(view().get(), true);
        hud->setLabelText("正在查询...");
        hud->setRemoveFromSuperViewOnHide(true);
    }
    std::weak_ptr<StationMapViewController> weak = self<StationMapViewController>();
    // The block holds the overlay strongly and the screen weakly. The overlay is hidden even if
    // the screen is already gone.
    lineTrack::load(sub_, [weak, hud] {
        if (auto screen = weak.lock()) screen->loadData();
        if (hud) hud->hide(true);
    });
}

void StationMapViewController::viewWillAppear(bool animated) {
    kit::ViewController::viewWillAppear(animated);
    mapView_->viewWillAppear();
    // Taken again on every appearance, because viewWillDisappear clears it.
    mapView_->setDelegate(std::weak_ptr<kit::MapViewDelegate>(self<StationMapViewController>()));
}

void StationMapViewController::viewWillDisappear(bool animated) {
    kit::ViewController::viewWillDisappear(animated);
    mapView_->viewWillDisappear();
    mapView_->setDelegate({});
}

void StationMapViewController::loadData() {
    std::vector<kit::Coordinate2D> track = lineTrack::coordinates(*sub_);
    // The track and every station, so that a line without a track still shows its
    // stations; with no position at all the map keeps its region.
    std::vector<kit::Coordinate2D> shown = track;
    // track is copied into shown before being moved into the polyline, so the framing still
    // includes its points.
    if (!track.empty()) mapView_->addOverlay(lineTrack::polyline(*sub_, std::move(track)));

    std::vector<std::shared_ptr<kit::Annotation>> pins;
    for (const auto& station : sub_->stations()) {
        // Null stations get neither a pin nor a place in the framing.
        if (!station) continue;
        auto pin = BusAnnotation::annotationWithCoordinate(station->coordinate());
        pin->setTitle(station->name());
        pin->setCar(station);
        pins.push_back(pin);
        shown.push_back(station->coordinate());
    }
    // Frames the track points and station positions together before the pins are added.
    fitCoordinates(*mapView_, shown, true);
    mapView_->addAnnotations(pins);
}

std::shared_ptr<kit::AnnotationView> StationMapViewController::viewForAnnotation(
    kit::MapView& mapView, const std::shared_ptr<kit::Annotation>& annotation) {
    auto pin = std::dynamic_pointer_cast<BusAnnotation>(annotation);
    // Only BusAnnotation pins get a station view. Any other annotation returns null.
    if (!pin) return nullptr;
    auto view = mapView.dequeueReusableAnnotationView(kMapStationIdentifier);
    if (!view) view = kit::make<StationAnnotationView>(annotation, kMapStationIdentifier);
    view->setAnnotation(annotation);
    view->setCanShowCallout(true);

    const auto& stations = sub_->stations();
    auto station = pin->station();
    const int64_t key = station ? station->key() : 0;
    // First and last are matched by key. A pin without a station has both flags false. On a
    // one-station line that station counts as first and gets the start icon.
    const bool first = station && !stations.empty() && stations.front() && stations.front()->key() == key;
    const bool last = station && !stations.empty() && stations.back() && stations.back()->key() == key;
    if (first || last) {
        view->setImage(kit::Image::named(first ? "icon_nav_start.png" : "icon_nav_end.png"));
        // The icon's foot marks the station.
        view->setCenterOffset({0, -view->bounds().height() / 2});
    } else {
        view->setImage(kit::Image::named("station_white_pin.png"));
        // Resets the offset, because a reused view may still carry the raised offset of a start or
        // end icon.
        view->setCenterOffset({0, 0});
    }
    return view;
}

std::shared_ptr<kit::OverlayView> StationMapViewController::viewForOverlay(
    kit::MapView&, const std::shared_ptr<kit::Overlay>& overlay) {
    auto line = std::dynamic_pointer_cast<kit::Polyline>(overlay);
    // Only polylines are drawn. Each one gets a new view, 4 points wide, in the track colour.
    if (!line) return nullptr;
    auto view = kit::make<kit::PolylineView>(line);
    view->setStrokeColor(kTrackColor);
    view->setLineWidth(4);
    return view;
}
