/*
 * Draws one plan on a map: viewDidLoad turns the ordered steps into markers and polylines and
 * frames everything drawn. The map then asks this controller, as its delegate, for views: markers
 * take identifier, image and anchor from kMarkers by their RouteAnnotation type, and lines take
 * their colour from their title. The delegate is attached before the overlays are added,
 * re-attached on each appearance and cleared on disappearing and on destruction.
 */
#include "transfer/PlanMapViewController.h"

#include "kit/map/AnnotationView.h"
#include "kit/map/MapPoint.h"
#include "kit/map/Polyline.h"
#include "kit/map/PolylineView.h"
#include "kit/ui/Device.h"
#include "transfer/ImageRotation.h"
#include "transfer/PlanFolding.h"
#include "transfer/RouteAnnotation.h"
#include "util/MapViewHelpers.h"
#include "util/ViewControllerHelpers.h"

namespace {

// Per marker type: reuse identifier, image name and where the image anchors on the point.
struct MarkerKind {
    const char* identifier;
    const char* image;
    bool pointsWithBottom;  // the image's bottom edge marks the point, else its centre
};

// By RouteAnnotation type.
constexpr MarkerKind kMarkers[] = {
    {"start_node", "icon_nav_start.png", true}, {"end_node", "icon_nav_end.png", true},
    {"bus_node", "icon_nav_bus.png", false},    {"rail_node", "icon_nav_rail.png", false},
    {"route_node", "icon_direction.png", false},
};

// Appends to `into` and returns it, so moving the vector through repeated calls joins several
// point runs into one list.
std::vector<kit::Coordinate2D> coordinates(const std::vector<kit::MapPoint>& points,
                                           std::vector<kit::Coordinate2D> into = {}) {
    for (const auto& p : points) into.push_back(kit::coordinateForMapPoint(p));
    return into;
}

std::shared_ptr<kit::Polyline> line(std::vector<kit::Coordinate2D> coordinates, const char* title) {
    auto polyline = kit::Polyline::withCoordinates(std::move(coordinates));
    polyline->setTitle(title);
    return polyline;
}

kit::ImagePtr markerImage(const RouteAnnotation& annotation) {
    auto image = kit::Image::named(kMarkers[annotation.type()].image);
    // Direction markers are turned by the annotation's degree; other types use the image as named.
    if (image && annotation.type() == RouteAnnotation::kDirection)
        return imageRotatedByDegrees(*image, annotation.degree());
    return image;
}

}  // namespace

PlanMapViewController::~PlanMapViewController() {
    if (mapView_) {
        // The map stops locating the user and no longer calls back into this controller once it is
        // gone.
        mapView_->setShowsUserLocation(false);
        mapView_->setDelegate({});
    }
}

void PlanMapViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    setTitle("查看地图");
    configureLeftBarButtonUniformly(*this);

    const kit::Device& device = kit::Device::current();
    mapView_ = kit::make<kit::MapView>(
        kit::Rect{0, 0, device.screenSize.width, device.applicationFrame().height() - 44},
        kit::MapCoordinateSystem::Bd09);
    view()->addSubview(mapView_);
    // The map asks for a line's view as the line is added, before the screen appears.
    mapView_->setDelegate(std::static_pointer_cast<kit::MapViewDelegate>(self<PlanMapViewController>()));
    // Without a plan the map stays empty.
    if (!plan_) return;

    std::vector<std::shared_ptr<kit::Annotation>> markers{
        kit::make<RouteAnnotation>(plan_->startPoint(), "起点", RouteAnnotation::kStart),
        kit::make<RouteAnnotation>(plan_->endPoint(), "终点", RouteAnnotation::kEnd),
    };
    std::vector<std::shared_ptr<kit::Overlay>> lines;
    // Everything drawn, which the region frames.
    std::vector<kit::Coordinate2D> drawn{plan_->startPoint(), plan_->endPoint()};
    for (size_t i = 0; i < routes_.size(); ++i) {
        const PlanStep& step = routes_[i];
        if (!step.isRide()) {
            std::vector<kit::Coordinate2D> walked;
            // All point runs of a walk are joined into a single polyline.
            for (const auto& run : step.walk->pointRuns()) walked = coordinates(run, std::move(walked));
            drawn.insert(drawn.end(), walked.begin(), walked.end());
            lines.push_back(line(std::move(walked), kWalkLine));
            continue;
        }
        const kit::TransitRide& ride = *step.ride;
        // Any ride kind other than bus gets the rail marker.
        int type = ride.kind() != kit::TransitRide::kBus ? RouteAnnotation::kRailStop : RouteAnnotation::kBusStop;
        markers.push_back(kit::make<RouteAnnotation>(ride.boarding().position, ride.tip(), type));
        // A walk of no length leads nowhere to mark: the next ride's boarding marker or
        // the end flag stands on that stop already.
        const bool walkFollows = i + 1 < routes_.size() && !routes_[i + 1].isRide();
        if (walkFollows && !PlanFolding::walksNowhere(routes_[i + 1]))
            markers.push_back(kit::make<RouteAnnotation>(ride.alighting().position, routes_[i + 1].walk->tip(), type));
        drawn.push_back(ride.boarding().position);
        drawn.push_back(ride.alighting().position);
        auto rode = coordinates(ride.points());
        drawn.insert(drawn.end(), rode.begin(), rode.end());
        lines.push_back(line(std::move(rode), kRideLine));
    }
    mapView_->addAnnotations(markers);
    mapView_->addOverlays(lines);
    // Framing uses the endpoints, stops and every line point, so no drawn part falls outside the
    // region.
    fitCoordinates(*mapView_, drawn, true);
}

void PlanMapViewController::viewWillAppear(bool animated) {
    kit::ViewController::viewWillAppear(animated);
    // The map view is told of appearing and disappearing along with the controller.
    mapView_->viewWillAppear();
    mapView_->setDelegate(std::static_pointer_cast<kit::MapViewDelegate>(self<PlanMapViewController>()));
}

void PlanMapViewController::viewWillDisappear(bool animated) {
    kit::ViewController::viewWillDisappear(animated);
    mapView_->viewWillDisappear();
    mapView_->setDelegate({});
}

std::shared_ptr<kit::AnnotationView> PlanMapViewController::viewForAnnotation(
    kit::MapView& mapView, const std::shared_ptr<kit::Annotation>& annotation) {
    auto marker = std::dynamic_pointer_cast<RouteAnnotation>(annotation);
    if (!marker) return nullptr;
    if (marker->type() < RouteAnnotation::kStart || marker->type() > RouteAnnotation::kDirection) return nullptr;
    const MarkerKind& kind = kMarkers[marker->type()];
    // A reused view keeps its kind's image and offset; only direction markers need a new image,
    // because each has its own rotation.
    if (auto reused = mapView.dequeueReusableAnnotationView(kind.identifier)) {
        reused->setAnnotation(marker);
        if (marker->type() == RouteAnnotation::kDirection) reused->setImage(markerImage(*marker));
        return reused;
    }
    auto view = kit::make<kit::AnnotationView>(marker, kind.identifier);
    view->setImage(markerImage(*marker));
    // Bottom-anchored images move up by half their height: a 30-high image gets an offset of -15,
    // so its bottom edge rests on the point.
    if (kind.pointsWithBottom) view->setCenterOffset({0, -view->frame().height() / 2});
    view->setCanShowCallout(true);
    return view;
}

std::shared_ptr<kit::OverlayView> PlanMapViewController::viewForOverlay(kit::MapView&,
                                                                       const std::shared_ptr<kit::Overlay>& overlay) {
    auto polyline = std::dynamic_pointer_cast<kit::Polyline>(overlay);
    if (!polyline) return nullptr;
    auto view = kit::make<kit::PolylineView>(polyline);
    view->setFillColor(kit::Color(0, 1, 1));
    view->setLineWidth(5.0);
    // Ride lines are blue and every other line green, both at 0.7 alpha.
    view->setStrokeColor(polyline->title() == kRideLine ? kit::Color(0, 0, 1, 0.7) : kit::Color::rgb255(7, 211, 4, 0.7));
    return view;
}
