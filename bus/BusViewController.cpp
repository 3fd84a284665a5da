/*
 * Runs the real-time bus map screen. viewDidLoad builds the map and the locate button, then
 * fetches the line's track and calls loadData. loadData lays out the track polyline, the station
 * pins (with an extra marker for each end) and one marker per bus in service, then opens the first
 * bus's bubble after a delay. Each live-line change calls updateCar, which matches the existing
 * markers to the new buses by key, moves them, drops the unmatched ones and adds markers for the
 * rest. The map delegates are set only between viewWillAppear and viewWillDisappear, and selecting
 * a bus marker puts the single callout annotation on its spot.
 */
#include "bus/BusViewController.h"

#include <algorithm>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "bus/BusAnnotation.h"
#include "bus/BusAnnotationView.h"
#include "bus/BusCalloutAnnotationView.h"
#include "bus/LineTrack.h"
#include "bus/StationAnnotationView.h"
#include "core/PublicStatistics.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Text.h"
#include "kit/map/MapView.h"
#include "kit/map/PolylineView.h"
#include "kit/ui/Button.h"
#include "kit/ui/Device.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHUD.h"
#include "util/MapViewHelpers.h"
#include "util/ViewControllerHelpers.h"

namespace {

// Subtitle that tags the extra first and last station markers; stationView and
// didSelectAnnotationView tell them apart by a non-empty subtitle.
constexpr const char* kEndMarker = "begin_end";
// Each identifier must match the one its view kind is made with: calloutView casts what the pool
// returns, and a view of another kind would come back as null and be made afresh.
constexpr const char* kCalloutIdentifier = "BusCalloutAnnotationView";
constexpr const char* kBusIdentifier = "BusAnnotationView";
constexpr const char* kBusStationIdentifier = "StationAnnotationView";
// The bubble of the first bus opens once the map has settled on the line.
constexpr kit::TimeInterval kFirstBubbleDelay = 1.5;
// In this time the bubble grows to 1.05 and turns opaque; the completion then snaps it to its
// normal size.
constexpr kit::TimeInterval kBubblePopDuration = 0.2;
// The marker's point, 5 points above the picture's foot, stands on the bus's place.
constexpr double kMarkerFoot = 5;

// calloutView also lifts the bubble by this icon's height, so the bus marker and the bubble offset
// must use the same picture.
kit::ImagePtr busIcon() { return kit::Image::named("ele_bus_icon.png"); }
// A missing image counts as height 0, so the offsets then rest on kMarkerFoot alone.
double heightOf(const kit::ImagePtr& image) { return image ? image->size().height : 0; }

// Where needle occurs in text, in UTF-16 units as the label counts; empty when it does not.
kit::TextRange rangeOf(const std::string& text, const std::string& needle, bool last) {
    // Counting in UTF-16 keeps offsets in the label's units: in "开往A" the "A" is at 2, while its
    // UTF-8 byte offset would be 6.
    const std::u16string haystack = kit::text::toUtf16(text), part = kit::text::toUtf16(needle);
    // An empty needle gives an empty range, so nothing is coloured; find("") would otherwise match
    // at offset 0.
    if (part.empty()) return {};
    // last takes the final occurrence, e.g. when the reference station is also the end station,
    // its name is coloured on the second line rather than in "开往…方向".
    const size_t at = last ? haystack.rfind(part) : haystack.find(part);
    return at == std::u16string::npos ? kit::TextRange{} : kit::TextRange{at, part.size()};
}

// Only the two marker view kinds carry the flag; any other view, the bubble included, never blocks
// deselection here.
bool preventsSelectionChange(const kit::AnnotationView& view) {
    if (auto* bus = dynamic_cast<const BusAnnotationView*>(&view)) return bus->preventSelectionChange();
    if (auto* station = dynamic_cast<const StationAnnotationView*>(&view)) return station->preventSelectionChange();
    return false;
}

// Buses with id 0 stand for "not yet left": the board's placeholder, which has no place.
std::vector<std::shared_ptr<Car>> busesInService(const SubBus& sub) {
    std::vector<std::shared_ptr<Car>> buses;
    // Null entries are skipped as well as the key-0 placeholder.
    for (const auto& car : sub.cars())
        if (car && car->key() != 0) buses.push_back(car);
    return buses;
}

}  // namespace

// Both delegates are cleared so the map is left with no callbacks into this screen.
BusViewController::~BusViewController() {
    if (mapView_) {
        mapView_->setDelegate({});
        setOtherDelegate(*mapView_, {});
    }
}

void BusViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    Public::event("onlineBusMap");
    // Registers for changes; each one reaches updateCar through liveLineDidChange.
    if (liveLine_) liveLine_->addObserver(weakSelf<BusViewController>());
    // A placeholder at {0,0} so calloutAnnotation_ is never null; it is not put on the map here.
    calloutAnnotation_ = BusAnnotation::annotationWithCoordinate({0, 0});

    setTitle("查看地图");
    configureLeftBarButtonUniformly(*this);

    const kit::Device& device = kit::Device::current();
    // The bus API gives positions in the map kit's coordinate system.
    mapView_ = kit::make<kit::MapView>(
        kit::Rect{0, 0, device.screenSize.width, device.applicationFrame().height() - device.navigationBarHeight},
        kit::MapCoordinateSystem::Bd09);
    view()->addSubview(mapView_);

    locateButton_ = kit::Button::button(kit::ButtonType::Custom);
    locateButton_->setFrame({280, 10, 30, 30});
    locateButton_->setBackgroundColor(kit::Color::clear());
    locateButton_->setImage(kit::Image::named("homepage_map_button_77x77.png"));
    locateButton_->addTarget(
        weakSelf(), [this](kit::Control&) { locationCenter(); }, kit::ControlEventTouchUpInside);
    view()->addSubview(locateButton_);

    // Without a live line, the map stays empty apart from the locate button.
    if (!sub()) return;
    // Made only while the track is fetched, and gone once hidden, so that no overlay
    // stays behind on the board's navigation when the map leaves.
    std::shared_ptr<kit::ProgressHUD> hud;
    // When the track is already loaded, no overlay is shown.
    if (!lineTrack::isLoaded(*sub())) {
        auto navigation = navigationController();
        // Added to the navigation controller's view when there is one, so it covers the bar too.
        hud = kit::ProgressHUD::showHUDAddedTo(navigation ? navigation->view().get() : view().get(), true);
        hud->setLabelText("正在查询...");
        hud->setRemoveFromSuperViewOnHide(true);
    }
    // The overlay goes even when the rider has left meanwhile: it covers the board.
    std::weak_ptr<BusViewController> weak = self<BusViewController>();
    // The screen is held weakly, so the fetch does not keep it alive; the overlay is held strongly
    // so it can still be hidden.
    lineTrack::load(sub(), [weak, hud] {
        if (auto screen = weak.lock()) screen->loadData();
        if (hud) hud->hide(true);
    });
}

void BusViewController::viewWillAppear(bool animated) {
    kit::ViewController::viewWillAppear(animated);
    mapView_->viewWillAppear();
    // Set on every appearance and cleared in viewWillDisappear, so a hidden map makes no delegate
    // calls.
    mapView_->setDelegate(std::weak_ptr<kit::MapViewDelegate>(self<BusViewController>()));
    setOtherDelegate(*mapView_, std::weak_ptr<MapCalloutDelegate>(self<BusViewController>()));
    mapView_->setShowsUserLocation(true);
}

void BusViewController::viewWillDisappear(bool animated) {
    kit::ViewController::viewWillDisappear(animated);
    mapView_->viewWillDisappear();
    mapView_->setShowsUserLocation(false);
    mapView_->setDelegate({});
    setOtherDelegate(*mapView_, {});
}

void BusViewController::locationCenter() {
    const auto& user = mapView_->userLocation();
    // The span is kept, so only the centre moves; with no user location the centre is {0,0}.
    const kit::Coordinate2D centre = user ? user->coordinate() : kit::Coordinate2D{0, 0};
    setVerificationRegion(*mapView_, {centre, mapView_->region().span}, true);
}

// Matches by object identity, not by coordinate.
bool BusViewController::isOnMap(const kit::Annotation* annotation) const {
    const auto& all = mapView_->annotations();
    return std::any_of(all.begin(), all.end(), [&](const auto& a) { return a.get() == annotation; });
}

void BusViewController::loadData() {
    // Everything goes, the bubble's annotation included, so a second call rebuilds the map from
    // scratch.
    mapView_->removeOverlays(mapView_->overlays());
    mapView_->removeAnnotations(mapView_->annotations());
    // Cleared along with the annotations, since its pointers name the removed markers.
    endMarkers_.clear();

    if (auto track = lineTrack::coordinates(*sub()); !track.empty())
        mapView_->addOverlay(lineTrack::polyline(*sub(), std::move(track)));

    std::vector<std::shared_ptr<kit::Annotation>> annotations;
    const auto& stations = sub()->stations();
    for (size_t i = 0; i < stations.size(); ++i) {
        const auto& station = stations[i];
        if (!station) continue;
        const kit::Coordinate2D at = station->coordinate();
        // The first and last stations get two annotations each at the same spot: a tagged end
        // marker and a normal pin. Five stations give 7 station annotations; a single station is
        // both ends and gets 2.
        if (i == 0 || i + 1 == stations.size()) {
            auto marker = BusAnnotation::annotationWithCoordinate(at);
            marker->setCar(station);
            marker->setTitle(station->name());
            marker->setSubtitle(kEndMarker);
            // Recorded by pointer because stationView empties the subtitle that marks it.
            endMarkers_.insert(marker.get());
            annotations.push_back(marker);
        }
        auto pin = BusAnnotation::annotationWithCoordinate(at);
        pin->setCar(station);
        pin->setTitle(station->name());
        annotations.push_back(pin);
    }

    std::shared_ptr<BusAnnotation> firstBus;
    // The first bus in the direction's order opens the bubble.
    for (const auto& bus : busesInService(*sub())) {
        auto marker = BusAnnotation::annotationWithCoordinate(bus->coordinate());
        marker->setCar(bus);
        if (!firstBus) firstBus = marker;
        annotations.push_back(marker);
    }
    mapView_->addAnnotations(annotations);
    // The whole line and its buses; without any position the map stays where it is.
    std::vector<kit::Coordinate2D> shown = lineTrack::coordinates(*sub());
    for (const auto& annotation : annotations) shown.push_back(annotation->coordinate());
    fitCoordinates(*mapView_, shown, true);

    if (!firstBus) return;
    std::weak_ptr<BusViewController> weak = self<BusViewController>();
    std::weak_ptr<BusAnnotation> first = firstBus;
    // If the screen or the marker has been released by then, nothing is selected.
    kit::dispatch::after(kFirstBubbleDelay, [weak, first] {
        auto screen = weak.lock();
        auto annotation = first.lock();
        if (screen && annotation) screen->mapView_->selectAnnotation(annotation, true);
    });
}

void BusViewController::liveLineDidChange(LiveLine&, LiveLineChange) { updateCar(); }

// Before viewDidLoad mapView_ is null, and without a live line there are no buses.
void BusViewController::updateCar() {
    if (!sub() || !mapView_) return;
    const std::vector<std::shared_ptr<Car>> buses = busesInService(*sub());
    // Each marker takes the first bus of its key not taken yet; the buses left get new
    // markers. Looked up by key, so a refresh costs what its buses do, however many.
    std::unordered_map<int64_t, std::deque<size_t>> byKey;
    // Indices per key in bus order, e.g. keys [7,9,7] give {7:[0,2], 9:[1]}: the first key-7
    // marker takes bus 0, the second takes bus 2, and a third goes to gone.
    for (size_t i = 0; i < buses.size(); ++i) byKey[buses[i]->key()].push_back(i);
    std::vector<bool> taken(buses.size(), false);
    std::vector<std::shared_ptr<kit::Annotation>> gone;
    for (const auto& annotation : std::vector(mapView_->annotations())) {
        auto marker = std::dynamic_pointer_cast<BusAnnotation>(annotation);
        // The bubble's annotation carries a bus too but follows its marker below, so it is not
        // matched itself.
        if (!marker || marker == calloutAnnotation_ || !marker->bus()) continue;
        auto found = byKey.find(marker->bus()->key());
        // A marker whose key has no bus left, or whose key's buses are all taken, is removed.
        if (found == byKey.end() || found->second.empty()) {
            gone.push_back(marker);
            continue;
        }
        const size_t index = found->second.front();
        found->second.pop_front();
        taken[index] = true;
        const std::shared_ptr<Car>& bus = buses[index];
        // When this marker carries the bubble, the bubble moves with it and its coloured text is
        // rebuilt; the name and time labels stay as set.
        if (selectedAnnotationView_ && mapView_->viewForAnnotation(marker.get()) == selectedAnnotationView_) {
            calloutAnnotation_->setCar(bus);
            calloutAnnotation_->setCoordinate(bus->coordinate());
            if (auto bubble = std::dynamic_pointer_cast<BusCalloutAnnotationView>(
                    mapView_->viewForAnnotation(calloutAnnotation_.get())))
                setBusCalloutView(*bubble, *calloutAnnotation_);
        }
        marker->setCar(bus);
        marker->setCoordinate(bus->coordinate());
    }
    // Deselecting closes the bubble when one of them carries it.
    for (const auto& marker : gone) mapView_->deselectAnnotation(marker.get(), true);
    mapView_->removeAnnotations(gone);

    std::vector<std::shared_ptr<kit::Annotation>> added;
    // Buses no marker took get new markers, whose views come from viewForAnnotation.
    for (size_t i = 0; i < buses.size(); ++i) {
        if (taken[i]) continue;
        const auto& bus = buses[i];
        auto marker = BusAnnotation::annotationWithCoordinate(bus->coordinate());
        marker->setCar(bus);
        added.push_back(marker);
    }
    mapView_->addAnnotations(added);
}

void BusViewController::setBusCalloutView(BusCalloutAnnotationView& view, const BusAnnotation& annotation) {
    auto bus = annotation.bus();
    if (!bus || !sub()) return;
    // Stops left before the reference station, never below 0: referIndex 8 and stationIndex 5 give
    // "3站"; a bus at index 9 gives "0站".
    const std::string stations = kit::text::format("%d站", std::max(sub()->referIndex() - bus->stationIndex(), 0));
    const std::string time = SubBus::waitText(bus->waittime());
    const auto& refer = sub()->referStation();
    const std::string referName = refer ? refer->name() : "";
    // "离" and the reference name appear only while the bus has not passed the reference station.
    const std::string from = refer && !sub()->isExceedStation(*bus) ? "离" + referName : "";
    const std::string text =
        "开往" + sub()->end_station() + "方向\n" + bus->number() + from + sub()->tipFromCar(*bus);

    // The text is set first, since the colour ranges below refer to it.
    view.setContentText(text);
    auto& label = *view.contentLabel();
    // Each colour applies only where its text is found. The destination is taken at its first
    // occurrence, on the first line; the reference name and time at their last.
    label.setTextColor(kit::Color::blue(), rangeOf(text, sub()->end_station(), false));
    label.setTextColor(kit::Color::red(), rangeOf(text, referName, true));
    label.setTextColor(kit::Color::red(), rangeOf(text, time, true));
    label.setTextColor(kit::Color::red(), rangeOf(text, stations, false));
}

std::shared_ptr<kit::AnnotationView> BusViewController::viewForAnnotation(
    kit::MapView& mapView, const std::shared_ptr<kit::Annotation>& annotation) {
    // Checked first: the callout annotation is itself a BusAnnotation with a bus and would
    // otherwise get a bus view.
    if (annotation == calloutAnnotation_) return calloutView(mapView);
    auto marker = std::dynamic_pointer_cast<BusAnnotation>(annotation);
    if (!marker) return nullptr;
    // A marker that answers bus() gets a bus view before station() is tried.
    if (marker->bus()) return busView(mapView, marker);
    if (marker->station()) return stationView(mapView, marker);
    return nullptr;
}

// Views come back from the map's pool where it has one: it keeps every view that
// leaves the screen, so new ones each time would only add to it.
std::shared_ptr<kit::AnnotationView> BusViewController::calloutView(kit::MapView& mapView) {
    auto view = std::dynamic_pointer_cast<BusCalloutAnnotationView>(
        mapView.dequeueReusableAnnotationView(kCalloutIdentifier));
    if (!view) view = kit::make<BusCalloutAnnotationView>(calloutAnnotation_, kCalloutIdentifier);
    view->setAnnotation(calloutAnnotation_);
    // didSelectAnnotationView sets selectedAnnotationView_ before adding the annotation, so this
    // is the newly selected marker.
    view->setParentAnnotationView(selectedAnnotationView_);
    view->setMapView(mapView.weakSelf<kit::MapView>());
    view->setSelected(true);
    // The bubble stands on top of the marker.
    view->setCenterOffset({0, -heightOf(view->image()) / 2 - heightOf(busIcon()) + kMarkerFoot});
    // The placeholder annotation has no bus: its view is returned with no text and no animation.
    if (!calloutAnnotation_->bus()) return view;

    view->nameLabel()->setText(sub()->name());
    view->timeLabel()->setText(sub()->service_time());
    setBusCalloutView(*view, *calloutAnnotation_);
    // It pops in, overshoots a little and settles.
    view->setAlpha(0);
    view->setTransform(kit::AffineTransform::scale(0.1, 0.1));
    std::weak_ptr<BusCalloutAnnotationView> weak = view;
    // Alpha goes 0 to 1 and scale 0.1 to 1.05; the completion holds the bubble weakly and resets
    // it to identity.
    kit::View::animate(
        kBubblePopDuration,
        [&] {
            view->setAlpha(1);
            view->setTransform(kit::AffineTransform::scale(1.05, 1.05));
        },
        [weak](bool) {
            if (auto bubble = weak.lock()) bubble->setTransform(kit::AffineTransform());
        });
    return view;
}

std::shared_ptr<kit::AnnotationView> BusViewController::busView(kit::MapView& mapView,
                                                                const std::shared_ptr<BusAnnotation>& annotation) {
    auto view = mapView.dequeueReusableAnnotationView(kBusIdentifier);
    if (!view) view = kit::make<BusAnnotationView>(annotation, kBusIdentifier);
    view->setAnnotation(annotation);
    view->setImage(busIcon());
    // The standard callout is off because the bubble takes its place.
    view->setCanShowCallout(false);
    // Puts the point 5 above the icon's foot on the bus: a 40-point icon gives -20 + 5 = -15.
    view->setCenterOffset({0, -heightOf(view->image()) / 2 + kMarkerFoot});
    return view;
}

std::shared_ptr<kit::AnnotationView> BusViewController::stationView(kit::MapView& mapView,
                                                                    const std::shared_ptr<BusAnnotation>& annotation) {
    auto view = mapView.dequeueReusableAnnotationView(kBusStationIdentifier);
    if (!view) view = kit::make<StationAnnotationView>(annotation, kBusStationIdentifier);
    view->setAnnotation(annotation);
    view->setCanShowCallout(true);
    const auto& stations = sub()->stations();
    const int64_t key = annotation->station()->key();
    // An end marker is known by its subtitle on its first view, and from endMarkers_ once the
    // subtitle has been emptied.
    if (!annotation->subtitle().empty() || endMarkers_.count(annotation.get())) {
        // The standard callout shows the name alone.
        annotation->setSubtitle("");
        // A station whose key equals the first station's gets the start icon; any other end marker
        // gets the end icon.
        const bool first = !stations.empty() && stations.front() && stations.front()->key() == key;
        view->setImage(kit::Image::named(first ? "icon_nav_start.png" : "icon_nav_end.png"));
        // The icon's foot marks the station.
        view->setCenterOffset({0, -view->bounds().height() / 2});
        return view;
    }
    const auto& refer = sub()->referStation();
    // Key 0 never counts, so a reference station without a key does not turn every keyless pin
    // red.
    const bool waiting = key != 0 && refer && refer->key() == key;
    view->setImage(kit::Image::named(waiting ? "station_red_pin.png" : "station_white_pin.png"));
    // Reset because a view taken from the pool may carry an end marker's offset.
    view->setCenterOffset({0, 0});
    return view;
}

std::shared_ptr<kit::OverlayView> BusViewController::viewForOverlay(kit::MapView&,
                                                                    const std::shared_ptr<kit::Overlay>& overlay) {
    // Only polylines get a view; any other overlay gets none.
    auto line = std::dynamic_pointer_cast<kit::Polyline>(overlay);
    if (!line) return nullptr;
    auto view = kit::make<kit::PolylineView>(line);
    view->setStrokeColor(kit::Color::blue());
    view->setLineWidth(4);
    return view;
}

void BusViewController::didSelectAnnotationView(kit::MapView& mapView,
                                                const std::shared_ptr<kit::AnnotationView>& view) {
    auto marker = std::dynamic_pointer_cast<BusAnnotation>(view->annotation());
    auto bus = marker ? marker->bus() : nullptr;
    // Only markers with a bus of non-zero key and an empty subtitle open the bubble.
    if (!bus || bus->key() == 0 || !marker->subtitle().empty()) return;
    // The bubble is removed and added again, so the map asks calloutView for a fresh view built
    // from the new bus.
    if (isOnMap(calloutAnnotation_.get())) {
        calloutAnnotation_->setCoordinate(marker->coordinate());
        mapView.removeAnnotation(calloutAnnotation_);
    } else {
        calloutAnnotation_ = BusAnnotation::annotationWithCoordinate(marker->coordinate());
    }
    calloutAnnotation_->setCar(bus);
    // Set before addAnnotation, because calloutView reads it as the bubble's parent.
    selectedAnnotationView_ = view;
    mapView.addAnnotation(calloutAnnotation_);
}

void BusViewController::didDeselectAnnotationView(kit::MapView& mapView,
                                                  const std::shared_ptr<kit::AnnotationView>& view) {
    // Deselecting any other view, or a view whose flag is set, leaves the bubble where it is.
    if (view != selectedAnnotationView_ || preventsSelectionChange(*view)) return;
    mapView.removeAnnotation(calloutAnnotation_);
}
