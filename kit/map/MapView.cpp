/*
 * Implements the map view around a camera of unit-space centre and zoom, from which every
 * MapProjection is rebuilt, with a requested region kept beside it. Setters and gestures change
 * the camera; moveCamera or cameraMovedByRider then re-place annotation views and the callout.
 * They also recycle views that left the margin through a reuse pool, ask for tiles and repaint.
 * Tiles go through one loader shared with other live maps, so each refresh hands it the union of
 * their visible tiles. Painting reads the animated presentation camera and caches tiles and
 * overlays as one image while nothing changes.
 */
#include "kit/map/MapView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kit/location/CoordinateConversion.h"
#include "kit/location/LocationTracker.h"
#include "kit/map/Annotation.h"
#include "kit/map/AnnotationView.h"
#include "kit/map/CalloutView.h"
#include "kit/map/MapTiles.h"
#include "kit/map/Overlay.h"
#include "kit/map/OverlayView.h"
#include "kit/map/PinAnnotationView.h"
#include "kit/map/TileLoader.h"
#include "kit/ui/Control.h"
#include "kit/ui/Drawing.h"
#include "kit/ui/GraphicsContext.h"

namespace kit {

namespace {

// Before a screen sets a region: the whole country.
const CoordinateRegion kInitialRegion{{35.0, 105.0}, {40.0, 60.0}};
constexpr TimeInterval kRegionAnimationDuration = 0.3;
constexpr TimeInterval kCalloutPopDuration = 0.2;
constexpr TimeInterval kCalloutFadeDuration = 0.1;
// Views are made a little before their annotation scrolls into view.
constexpr double kViewMargin = 64;
// A touch that moves further than this drags the map instead of tapping.
constexpr double kDragThreshold = 10;
// Between the standard callout and the map's edges.
constexpr double kCalloutInset = 8;
const Color userDotColor = Color::rgb255(0, 122, 255);

// Every map alive, so that tiles one map still shows are not cancelled for another.
// Never destroyed: maps owned by other long-lived objects may go after it at exit.
std::vector<std::weak_ptr<MapView>>& liveMaps() {
    static auto* maps = new std::vector<std::weak_ptr<MapView>>;
    return *maps;
}

bool isValid(const CoordinateRegion& r) {
    const double values[] = {r.center.latitude, r.center.longitude, r.span.latitudeDelta, r.span.longitudeDelta};
    // The centre must lie within ±90 and ±180, and the spans within a half and a full turn;
    // negative spans pass, since only their magnitude is checked.
    if (!std::all_of(std::begin(values), std::end(values), [](double v) { return std::isfinite(v); })) return false;
    return std::fabs(r.center.latitude) <= 90 && std::fabs(r.center.longitude) <= 180 &&
           std::fabs(r.span.latitudeDelta) <= 180 && std::fabs(r.span.longitudeDelta) <= 360;
}

// The animatable camera, in this order: unit x, unit y, zoom; presentationProjection reads it back
// the same way.
std::vector<double> cameraValues(const MapProjection& p) { return {p.unitCenter().x, p.unitCenter().y, p.zoom()}; }

// Up to two numbers in a printf format.
std::string formatted(const char* format, double a, double b) {
    char text[64];
    // Output is cut to 63 characters, and a format with a single conversion ignores the second
    // number.
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

}  // namespace

// The tracker's delegate is weak, so the view hands it this small object it owns.
struct MapView::TrackerListener : LocationTrackerDelegate {
    // Weak, so the listener the view owns does not keep the view alive.
    std::weak_ptr<MapView> view;
    void didUpdateLocations(LocationTracker&, const std::vector<Location>& locations) override {
        // Only the latest location of a batch is used.
        if (auto v = view.lock(); v && !locations.empty()) v->trackerDidUpdate(locations.back());
    }
    void didFailWithError(LocationTracker&, const LocationError& error) override {
        if (auto v = view.lock()) v->trackerDidFail(error);
    }
};

// The camera is derived from the initial region at construction, with the zoom depending on the
// frame's size.
MapView::MapView(Rect frame, MapCoordinateSystem system) : View(frame), system_(system), region_(kInitialRegion) {
    setClipsToBounds(true);
    unitCenter_ = MapProjection::unitPoint(region_.center);
    fitRegion();
}

MapView::~MapView() = default;

void MapView::didInit() {
    View::didInit();
    auto& maps = liveMaps();
    // Dead entries are pruned only as maps register, so the list holds the live maps plus those
    // that died since the last registration.
    std::erase_if(maps, [](const auto& m) { return m.expired(); });
    maps.push_back(weakSelf<MapView>());
}

// ---- Region ----------------------------------------------------------------------

MapProjection MapView::projection() const { return MapProjection::atUnit(unitCenter_, zoom_, bounds(), system_); }

MapProjection MapView::presentationProjection() const {
    // When three values are recorded under "camera", they build the projection on screen;
    // otherwise the model camera is used.
    if (auto v = presentationValues("camera"); v && v->size() == 3)
        return MapProjection::atUnit({(*v)[0], (*v)[1]}, (*v)[2], bounds(), system_);
    return projection();
}

void MapView::fitRegion() {
    unitCenter_ = MapProjection::unitPoint(region_.center);
    // The zoom comes from the region and the current bounds size, so a size change refits the same
    // region.
    zoom_ = MapProjection::zoomToFit(region_, bounds().size);
}

void MapView::setRegion(const CoordinateRegion& region, bool animated) {
    // An invalid region is ignored, and the delegate hears nothing.
    if (!isValid(region)) return;
    // The move starts from what is on screen, so a region set during an animation continues from
    // the current frame instead of jumping.
    const MapProjection from = presentationProjection();
    region_ = region;
    fitRegion();
    moveCamera(from, animated);
}

CoordinateRegion MapView::regionThatFits(const CoordinateRegion& region) const {
    if (!isValid(region)) return region;
    // The region the bounds would show at the zoom that fits this one: the same centre, with the
    // span widened on the axis that has room.
    return MapProjection(region.center, MapProjection::zoomToFit(region, bounds().size), bounds(), system_).region();
}

void MapView::setCenterCoordinate(Coordinate2D center, bool animated) {
    if (!isValid({center, {}})) return;
    const MapProjection from = presentationProjection();
    unitCenter_ = MapProjection::unitPoint(center);
    // The zoom is kept, and the stored span becomes whatever the bounds show at the new centre.
    region_ = {center, projection().region().span};
    moveCamera(from, animated);
}

void MapView::setZoomLevel(double zoomLevel, bool animated) {
    if (!std::isfinite(zoomLevel)) return;
    const MapProjection from = presentationProjection();
    // The stored span follows the new zoom, around the same centre.
    zoom_ = std::clamp(zoomLevel, MapProjection::kMinimumZoom, MapProjection::kMaximumZoom);
    region_ = {region_.center, projection().region().span};
    moveCamera(from, animated);
}

void MapView::moveCamera(const MapProjection& from, bool animated) {
    // Delegate callbacks may release the view; keepAlive holds it until the method returns.
    auto keepAlive = self<MapView>();
    // With animations disabled globally, an animated move becomes an immediate one, and the
    // delegate is told it is not animated.
    animated = animated && View::areAnimationsEnabled();
    if (auto d = delegate()) d->regionWillChangeAnimated(*this, animated);
    const MapProjection to = projection();
    if (animated) {
        // Views are made for annotations in view at either end, placed at the start projection, so
        // they travel with the animation.
        updateAnnotationViews(to, &from);
        std::weak_ptr<MapView> weak = keepAlive;
        View::animate(
            kRegionAnimationDuration, 0, AnimationOptionCurveEaseInOut,
            [&] {
                // Recording the camera from start to end lets presentationProjection follow it
                // frame by frame, while the views animate to their final places.
                recordAnimation("camera", cameraValues(from), cameraValues(to));
                placeAll(to);
            },
            [weak](bool) {
                auto map = weak.lock();
                if (!map) return;
                // Once the animation finishes, views kept only for the start position are recycled
                // against the final projection.
                map->updateAnnotationViews(map->projection());
                if (auto d = map->delegate()) d->regionDidChangeAnimated(*map, true);
            });
    } else {
        // Outside an animation this also stops one in flight.
        recordAnimation("camera", cameraValues(to), cameraValues(to));
        placeAll(to);
        updateAnnotationViews(to);
    }
    // Tiles are requested at once for the model projection, which is the destination.
    refreshTiles();
    setNeedsDisplay();
    // An animated move reports its end from the completion block instead.
    if (!animated)
        if (auto d = delegate()) d->regionDidChangeAnimated(*this, false);
}

// The shared end of drags and pinches: the region follows the camera rather than the reverse, and
// nothing animates.
void MapView::cameraMovedByRider() {
    const MapProjection now = projection();
    region_ = now.region();
    recordAnimation("camera", cameraValues(now), cameraValues(now));
    placeAll(now);
    updateAnnotationViews(now);
    refreshTiles();
    setNeedsDisplay();
}

void MapView::pinchBy(double scale, Point center) {
    // Rejects zero, negative, NaN and infinite scales; the negated comparison is what catches NaN.
    if (!(scale > 0) || !std::isfinite(scale)) return;
    auto keepAlive = self<MapView>();
    const MapProjection before = projection();
    const Point fromMiddle{center.x - bounds().midX(), center.y - bounds().midY()};
    // The unit point under the fingers, taken before the zoom changes.
    const Point under{before.unitCenter().x + fromMiddle.x / before.worldSize(),
                      before.unitCenter().y + fromMiddle.y / before.worldSize()};
    if (auto d = delegate()) d->regionWillChangeAnimated(*this, false);
    // The scale multiplies the world size: a pinch of 2 adds one zoom level, and 0.5 removes one.
    zoom_ = std::clamp(zoom_ + std::log2(scale), MapProjection::kMinimumZoom, MapProjection::kMaximumZoom);
    const double world = MapProjection::kTileSize * std::exp2(zoom_);
    // The centre moves so that the same unit point stays under the fingers; only y is clamped to
    // the world.
    unitCenter_ = {under.x - fromMiddle.x / world, std::clamp(under.y - fromMiddle.y / world, 0.0, 1.0)};
    cameraMovedByRider();
    if (auto d = delegate()) d->regionDidChangeAnimated(*this, false);
}

Point MapView::convertCoordinate(Coordinate2D coordinate, const View* toView) const {
    return convertPointTo(projection().pointFor(coordinate), toView);
}

Coordinate2D MapView::convertPoint(Point point, const View* fromView) const {
    return projection().coordinateAt(convertPointFrom(point, fromView));
}

void MapView::boundsSizeChanged(Size oldSize) {
    View::boundsSizeChanged(oldSize);
    // The region set stays in view whatever the view's size.
    fitRegion();
    const MapProjection now = projection();
    placeAll(now);
    updateAnnotationViews(now);
    refreshTiles();
}

// ---- Annotations -----------------------------------------------------------------

bool MapView::contains(const Annotation* annotation) const { return annotationSet_.count(annotation) != 0; }

void MapView::addAnnotation(std::shared_ptr<Annotation> annotation) { addAnnotations({std::move(annotation)}); }

void MapView::addAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations) {
    bool added = false;
    for (const auto& annotation : annotations) {
        // Null and already present annotations are skipped: the set, keyed by raw pointer, finds
        // duplicates, and the vector keeps the order of addition.
        if (!annotation || !annotationSet_.insert(annotation.get()).second) continue;
        annotations_.push_back(annotation);
        // The annotation keeps weak references to its maps; dead ones are dropped before this map
        // is added.
        std::erase_if(annotation->maps_, [](const auto& m) { return m.expired(); });
        annotation->maps_.push_back(weakSelf<MapView>());
        added = true;
    }
    // Views are made only when something was actually added.
    if (added) updateAnnotationViews(projection());
}

void MapView::removeAnnotation(std::shared_ptr<Annotation> annotation) { removeAnnotations({std::move(annotation)}); }

void MapView::removeAnnotations(std::vector<std::shared_ptr<Annotation>> annotations) {
    auto keepAlive = self<MapView>();
    bool removed = false;
    std::vector<std::shared_ptr<AnnotationView>> unused;
    for (const auto& annotation : annotations) {
        if (!annotation || !contains(annotation.get())) continue;
        // Deselected first, so the callout goes and the delegate is told while the annotation is
        // still on the map.
        if (selected_ == annotation) deselectAnnotation(annotation.get(), false);
        // The delegate hearing of the deselection may have removed it already.
        if (annotationSet_.erase(annotation.get()) == 0) continue;
        removed = true;
        // Drops this map and any dead map from the annotation's references.
        std::erase_if(annotation->maps_, [this](const auto& m) { return m.expired() || m.lock().get() == this; });
        if (auto it = views_.find(annotation.get()); it != views_.end()) {
            unused.push_back(it->second);
            views_.erase(it);
        }
    }
    // One pass over the list and the subviews, however many went.
    recycle(unused);
    if (removed) {
        // (An annotation the delegate added again meanwhile stays once, where it was.)
        std::unordered_set<const Annotation*> kept;
        // Drops entries no longer in the set, and any repeat of an annotation that was added
        // again, keeping its first place.
        std::erase_if(annotations_, [&](const auto& a) { return !contains(a.get()) || !kept.insert(a.get()).second; });
    }
    setNeedsDisplay();
}

std::shared_ptr<AnnotationView> MapView::viewForAnnotation(const Annotation* annotation) const {
    auto it = views_.find(annotation);
    return it == views_.end() ? nullptr : it->second;
}

std::shared_ptr<AnnotationView> MapView::dequeueReusableAnnotationView(const std::string& identifier) {
    auto it = reusePool_.find(identifier);
    // Returns null when the pool for that identifier is empty; the caller then makes a new view.
    if (it == reusePool_.end() || it->second.empty()) return nullptr;
    auto view = std::move(it->second.back());
    it->second.pop_back();
    // Reset before it leaves the pool.
    view->prepareForReuse();
    return view;
}

std::shared_ptr<AnnotationView> MapView::makeView(const std::shared_ptr<Annotation>& annotation,
                                                  const MapProjection& projection) {
    std::shared_ptr<AnnotationView> view;
    // The delegate may return null. A default pin with an empty reuse identifier is then used, and
    // recycle never pools such a view.
    if (auto d = delegate()) view = d->viewForAnnotation(*this, annotation);
    // The delegate may have removed it meanwhile.
    if (!contains(annotation.get())) return nullptr;
    if (!view) view = make<PinAnnotationView>(annotation, "");
    // Set even on a dequeued or delegate-made view, so the view shows this annotation.
    view->setAnnotation(annotation);
    views_[annotation.get()] = view;
    addSubview(view);
    // Placed at the projection given, which is the start projection during an animated move.
    place(*view, projection);
    return view;
}

void MapView::recycle(const std::vector<std::shared_ptr<AnnotationView>>& views) {
    // Removed from the map in one call, then deselected and pooled by identifier; views without an
    // identifier are dropped.
    removeSubviews(std::vector<std::shared_ptr<View>>(views.begin(), views.end()));
    for (const auto& view : views) {
        view->setSelected(false);
        if (!view->reuseIdentifier().empty()) reusePool_[view->reuseIdentifier()].push_back(view);
    }
}

void MapView::updateAnnotationViews(const MapProjection& target, const MapProjection* from) {
    auto keepAlive = self<MapView>();
    // Views live within the bounds grown by 64 points on each side.
    const Rect area = bounds().insetBy(-kViewMargin, -kViewMargin);
    auto inView = [&](const Annotation& a) {
        // Empty bounds show no annotation, so every view that is not kept is recycled.
        if (bounds().isEmpty()) return false;
        const Coordinate2D c = a.coordinate();
        // During an animated move, an annotation counts as in view if it is inside the area at
        // either end.
        return area.contains(target.pointFor(c)) || (from && area.contains(from->pointFor(c)));
    };
    // The selected view stays, and so does the view a finger is on until it lifts: the
    // touch reaches the map through it.
    auto keeps = [&](const std::shared_ptr<Annotation>& a, const std::shared_ptr<AnnotationView>& view) {
        return selected_ == a || view == touchedView_.lock();
    };
    // Views that left go first, in one pass, so that those coming can reuse them.
    std::vector<std::shared_ptr<AnnotationView>> unused;
    std::vector<std::shared_ptr<Annotation>> coming;
    for (const auto& annotation : annotations_) {
        auto it = views_.find(annotation.get());
        const bool shown = inView(*annotation);
        if (shown && it == views_.end()) {
            coming.push_back(annotation);
        } else if (!shown && it != views_.end() && !keeps(annotation, it->second)) {
            unused.push_back(it->second);
            views_.erase(it);
        }
    }
    recycle(unused);
    bool changed = !unused.empty();
    for (const auto& annotation : coming)
        if (contains(annotation.get()) && !views_.count(annotation.get()))
            changed |= makeView(annotation, from ? *from : target) != nullptr;
    if (changed) restack();
}

void MapView::place(AnnotationView& view, const MapProjection& projection) const {
    if (!view.annotation()) return;
    const Point p = projection.pointFor(view.annotation()->coordinate());
    // The view's centre is the projected point plus its centre offset; describeMap subtracts the
    // offset again.
    view.setCenter({p.x + view.centerOffset().x, p.y + view.centerOffset().y});
}

void MapView::placeAll(const MapProjection& projection) {
    // Every existing view is placed first, then the callout relative to the selected view.
    for (const auto& [annotation, view] : views_) place(*view, projection);
    placeCallout();
}

void MapView::restack() {
    std::vector<std::shared_ptr<AnnotationView>> order;
    for (const auto& annotation : annotations_)
        if (auto view = viewForAnnotation(annotation.get())) order.push_back(view);
    // North first, so that southern views overlap northern ones as seen from above.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        // Unselected views sort before the selected one, so the selected view lies above all
        // others; then the views go north to south.
        if (a->isSelected() != b->isSelected()) return !a->isSelected();
        return a->annotation()->coordinate().latitude > b->annotation()->coordinate().latitude;
    });
    std::vector<std::shared_ptr<View>> stack(order.begin(), order.end());
    if (callout_) stack.push_back(callout_);
    // The callout goes last, on top of every annotation view.
    orderSubviewsFirst(stack);
}

void MapView::annotationDidMove(const Annotation& annotation) {
    // The moved annotation's view is placed at once.
    if (auto view = viewForAnnotation(&annotation)) place(*view, projection());
    if (selected_.get() == &annotation) placeCallout();
    // A refresh moves every bus at once: which views exist and their order north to
    // south follow at the next layout, before the frame or the console reads them.
    annotationsMoved_ = true;
    setNeedsLayout();
}

void MapView::layoutSubviews() {
    View::layoutSubviews();
    // Runs only after annotationDidMove. The flag is cleared before the work, so a move reported
    // meanwhile sets it again.
    if (!std::exchange(annotationsMoved_, false)) return;
    updateAnnotationViews(projection());
    restack();
}

void MapView::annotationViewSelectionChanged(AnnotationView&) { restack(); }

// ---- Selection and callouts ------------------------------------------------------

void MapView::selectAnnotation(const std::shared_ptr<Annotation>& annotation, bool animated) {
    // Does nothing for a null annotation, one not on this map, or the one already selected.
    if (!annotation || !contains(annotation.get()) || selected_ == annotation) return;
    auto keepAlive = self<MapView>();
    // Only one annotation is selected at a time, so the previous one goes first.
    if (selected_) deselectAnnotation(selected_.get(), animated);
    // The delegate hearing of the deselection may have changed the map.
    if (!contains(annotation.get()) || selected_) return;
    auto view = viewForAnnotation(annotation.get());
    // An annotation outside the margin gets a view made now, which updateAnnotationViews keeps
    // while it stays selected.
    if (!view) view = makeView(annotation, projection());
    if (!view) return;
    selected_ = annotation;
    // Marked selected before restack, so the sort puts it on top.
    view->setSelected(true, animated);
    showCallout(view, animated);
    restack();
    if (auto d = delegate()) d->didSelectAnnotationView(*this, view);
}

void MapView::deselectAnnotation(const Annotation* annotation, bool animated) {
    if (!annotation || selected_.get() != annotation) return;
    auto keepAlive = self<MapView>();
    // Cleared first, so the view is no longer kept and re-entrant calls see nothing selected.
    selected_.reset();
    hideCallout(animated);
    auto view = viewForAnnotation(annotation);
    if (!view) return;
    view->setSelected(false, animated);
    restack();
    if (auto d = delegate()) d->didDeselectAnnotationView(*this, view);
    // A view kept only for being selected goes now.
    updateAnnotationViews(projection());
}

std::vector<std::shared_ptr<Annotation>> MapView::selectedAnnotations() const {
    if (!selected_) return {};
    return {selected_};
}

void MapView::showCallout(const std::shared_ptr<AnnotationView>& view, bool animated) {
    std::shared_ptr<View> callout = view->calloutView();
    const std::string title = view->annotation() ? view->annotation()->title() : "";
    // A standard bubble is built only when the view supplies no callout of its own, allows one,
    // and its annotation has a title.
    if (!callout && view->canShowCallout() && !title.empty()) {
        auto standard = make<CalloutView>(title, view->annotation()->subtitle(), view->leftCalloutAccessoryView(),
                                          view->rightCalloutAccessoryView());
        // The width is limited to the map's width less the inset on each side; a height of 0
        // leaves the height to the content.
        const Size size = standard->sizeThatFits({bounds().width() - 2 * kCalloutInset, 0});
        standard->setBounds({{}, size});
        for (const auto& accessory : {view->leftCalloutAccessoryView(), view->rightCalloutAccessoryView()}) {
            auto control = std::dynamic_pointer_cast<Control>(accessory);
            if (!control) continue;
            // Registered with the map as target and also listed, so hideCallout can remove them. A
            // tap reaches accessoryTapped, which looks up the selected view.
            control->addTarget(weakSelf<MapView>(), [this](Control& c) { accessoryTapped(c); },
                               ControlEventTouchUpInside);
            calloutControls_.push_back(control);
        }
        callout = standard;
    }
    if (!callout) return;
    callout_ = callout;
    addSubview(callout_);
    placeCallout();
    // Only the standard bubble pops in; a view's own callout appears at once.
    if (animated && std::dynamic_pointer_cast<CalloutView>(callout_)) {
        callout_->setAlpha(0);
        callout_->setTransform(AffineTransform::scale(0.1, 0.1));
        // Captures this callout rather than callout_, so a later callout is not touched by the
        // animation.
        View::animate(kCalloutPopDuration, [callout] {
            callout->setAlpha(1);
            callout->setTransform(AffineTransform());
        });
    }
}

void MapView::hideCallout(bool animated) {
    // Accessory targets are removed first, even for a callout taken away without animation.
    for (const auto& weak : std::exchange(calloutControls_, {}))
        if (auto control = weak.lock()) control->removeTarget(this);
    auto callout = std::exchange(callout_, nullptr);
    if (!callout) return;
    if (!animated || !std::dynamic_pointer_cast<CalloutView>(callout)) {
        callout->removeFromSuperview();
        return;
    }
    // A fading bubble no longer takes touches and is removed after the fade. callout_ is already
    // null, so a new callout can show meanwhile.
    callout->setUserInteractionEnabled(false);
    View::animate(kCalloutFadeDuration, [callout] { callout->setAlpha(0); },
                  [callout](bool) { callout->removeFromSuperview(); });
}

void MapView::placeCallout() {
    if (!callout_ || !selected_) return;
    auto view = viewForAnnotation(selected_.get());
    if (!view) return;
    const Rect pin = view->frame();
    // The anchor is the view's top middle plus its callout offset; the callout sits with its
    // bottom on the anchor.
    const Point anchor{pin.midX() + view->calloutOffset().x, pin.minY() + view->calloutOffset().y};
    const Size size = callout_->bounds().size;
    double left = anchor.x - size.width / 2;
    if (auto standard = std::dynamic_pointer_cast<CalloutView>(callout_)) {
        // The bubble stays within the map where it can; its arrow keeps to the view.
        const Rect b = bounds();
        // Clamped only when the bubble fits. A 200-point bubble anchored at x=20 on a 320-point
        // map moves from left=-80 to left=8, with its arrow at 12.
        if (size.width <= b.width() - 2 * kCalloutInset)
            left = std::clamp(left, b.minX() + kCalloutInset, b.maxX() - kCalloutInset - size.width);
        standard->setArrowX(anchor.x - left);
    }
    callout_->setCenter({left + size.width / 2, anchor.y - size.height / 2});
}

void MapView::accessoryTapped(Control& control) {
    auto view = selected_ ? viewForAnnotation(selected_.get()) : nullptr;
    if (!view) return;
    if (auto d = delegate()) d->calloutAccessoryControlTapped(*this, view, control);
}

// ---- Overlays --------------------------------------------------------------------

void MapView::addOverlay(std::shared_ptr<Overlay> overlay) { addOverlays({std::move(overlay)}); }

void MapView::addOverlays(const std::vector<std::shared_ptr<Overlay>>& overlays) {
    auto keepAlive = self<MapView>();
    for (const auto& overlay : overlays) {
        // Duplicates are found by pointer. The delegate is asked once for a view, and a null view
        // still keeps its entry.
        if (!overlay || std::find(overlays_.begin(), overlays_.end(), overlay) != overlays_.end()) continue;
        overlays_.push_back(overlay);
        std::shared_ptr<OverlayView> view;
        if (auto d = delegate()) view = d->viewForOverlay(*this, overlay);
        overlayViews_.push_back({overlay, view});
    }
    // Bumps the content generation, so the cached base image is painted again.
    contentChanged();
}

void MapView::removeOverlay(std::shared_ptr<Overlay> overlay) { removeOverlays({std::move(overlay)}); }

void MapView::removeOverlays(std::vector<std::shared_ptr<Overlay>> overlays) {
    for (const auto& overlay : overlays) {
        // Removes every occurrence; an overlay that is not present changes nothing, but the map
        // still redraws.
        std::erase(overlays_, overlay);
        std::erase_if(overlayViews_, [&](const OverlayEntry& e) { return e.overlay == overlay; });
    }
    contentChanged();
}

std::shared_ptr<OverlayView> MapView::viewForOverlay(const Overlay* overlay) const {
    // Entries are in order of addition, which is also the order they are drawn in.
    for (const auto& entry : overlayViews_)
        if (entry.overlay.get() == overlay) return entry.view;
    return nullptr;
}

// ---- User location ---------------------------------------------------------------

void MapView::setShowsUserLocation(bool shows) {
    if (shows == showsUserLocation()) return;
    if (!shows) {
        // Updates stop before the tracker is dropped, and the last location is forgotten so the
        // dot disappears.
        tracker_->stopUpdatingLocation();
        tracker_.reset();
        trackerListener_.reset();
        userLocation_.reset();
        setNeedsDisplay();
        return;
    }
    // The map owns both the listener and the tracker; the tracker is handed the listener as its
    // delegate.
    trackerListener_ = std::make_shared<TrackerListener>();
    trackerListener_->view = weakSelf<MapView>();
    tracker_ = make<LocationTracker>();
    tracker_->setDelegate(trackerListener_);
    tracker_->startUpdatingLocation();
}

void MapView::trackerDidUpdate(const Location& wgs84) {
    // The tracker reports WGS-84. It is converted to GCJ-02, and on to BD-09 for a Bd09 map, so
    // the dot lands in the map's own system; only the coordinate is changed.
    Coordinate2D c = wgs84ToGcj02(wgs84.coordinate());
    if (system_ == MapCoordinateSystem::Bd09) c = gcj02ToBd09(c);
    userLocation_ = Location(c, wgs84.altitude(), wgs84.horizontalAccuracy(), wgs84.verticalAccuracy(), wgs84.course(),
                             wgs84.speed(), wgs84.timestamp());
    setNeedsDisplay();
    if (auto d = delegate()) d->didUpdateUserLocation(*this, *userLocation_);
}

void MapView::trackerDidFail(const LocationError& error) {
    if (auto d = delegate()) d->didFailToLocateUser(*this, error);
}

// ---- Tiles -----------------------------------------------------------------------

void MapView::viewWillAppear() {
    appeared_ = true;
    refreshTiles();
}

void MapView::viewWillDisappear() {
    appeared_ = false;
    refreshTiles();
}

void MapView::didMoveToWindow() { refreshTiles(); }

void MapView::setTileLoader(std::shared_ptr<TileLoader> loader) {
    injectedLoader_ = std::move(loader);
    loader_.reset();
    loaderListener_.reset();
    contentChanged();
    refreshTiles();
}

// Tiles are wanted only while the map has appeared, is not hidden, is in a window and has area.
bool MapView::wantsTiles() const { return appeared_ && !isHidden() && window() && !bounds().isEmpty(); }

void MapView::refreshTiles() {
    // A map that stops wanting tiles empties its set, which takes its tiles out of the union
    // below.
    tilesInView_ = wantsTiles() ? maptiles::inView(projection()) : std::set<TileKey>{};
    if (!loader_) {
        // The shared loader is made only once a map shows: hidden maps (the corrective
        // locator's) never start it.
        if (tilesInView_.empty()) return;
        // Either the injected loader or the shared one, wrapped with a deleter that does nothing,
        // so the map never destroys the shared loader.
        loader_ = injectedLoader_ ? injectedLoader_
                                  : std::shared_ptr<TileLoader>(&TileLoader::shared(), [](TileLoader*) {});
        std::weak_ptr<MapView> weak = weakSelf<MapView>();
        loaderListener_ = loader_->addListener([weak](const TileKey& key) {
            // Redraws only for tiles this map currently shows.
            if (auto map = weak.lock(); map && map->tilesInView_.count(key)) map->contentChanged();
        });
    }
    std::set<TileKey> wanted;
    for (const auto& weak : liveMaps()) {
        auto map = weak.lock();
        // Maps sharing this loader pool their sets, so keepOnly does not cancel tiles that another
        // map shows.
        if (map && map->loader_ == loader_) wanted.insert(map->tilesInView_.begin(), map->tilesInView_.end());
    }
    // What left the view goes first, so that the tiles asked for next find room.
    loader_->keepOnly(wanted);
    // Each visible tile is asked for after the pruning.
    for (const TileKey& key : tilesInView_) loader_->tile(key);
}

// ---- Drawing ---------------------------------------------------------------------

void MapView::paintContent(GraphicsContext& g, const Rect& b) const {
    const MapProjection shown = presentationProjection();
    // Rebuilt at the presentation camera with the bounds passed in, so drawing follows the
    // animation.
    const MapProjection p = MapProjection::atUnit(shown.unitCenter(), shown.zoom(), b, system_);
    const Point worldTopLeft = p.pointForUnit({0, 0}), worldBottomRight = p.pointForUnit({1, 1});
    // Where the world square does not cover the bounds, for example near the north or south edge
    // of the world, the uncovered part gets the grid background first.
    if (!Rect(worldTopLeft.x, worldTopLeft.y, worldBottomRight.x - worldTopLeft.x, worldBottomRight.y - worldTopLeft.y)
             .contains(b)) {
        g.setFillColor(Color::rgb255(maptiles::kGridBackground[0], maptiles::kGridBackground[1],
                                     maptiles::kGridBackground[2]));
        g.fillRect(b);
    }
    paintBase(g, p);
    // The user's dot is painted over the base layer.
    paintUserLocation(g, p);
}

void MapView::contentChanged() {
    // The generation is part of the base cache key.
    ++contentGeneration_;
    setNeedsDisplay();
}

void MapView::paintBase(GraphicsContext& g, const MapProjection& p) const {
    auto paint = [&](GraphicsContext& into) {
        maptiles::paint(into, p, loader());
        for (const auto& entry : overlayViews_) {
            if (!entry.view) continue;
            into.saveState();
            entry.view->draw(into, p);
            into.restoreState();
        }
    };
    const Rect b = p.bounds();
    // Any change of camera, size, scale, content or overlay style invalidates the cached image.
    const BaseKey key{p.unitCenter().x, p.unitCenter().y,         p.zoom(),        b.width(), b.height(),
                      g.scale(),        contentGeneration_, OverlayView::styleGeneration()};
    const bool still = lastBaseKey_ == key;
    lastBaseKey_ = key;
    if (!still) base_.reset();
    // A frame that differs from the last is painted directly, and nothing is cached. Only a second
    // identical frame renders the cache, so animation frames never pay for a render they cannot
    // reuse.
    if (!still || b.isEmpty()) return paint(g);
    if (!base_)
        base_ = GraphicsContext::render(b.size, g.scale(), [&](GraphicsContext& into) {
            // The rendered image starts at the origin of the bounds, so drawing is shifted by it.
            into.translate(-b.x(), -b.y());
            paint(into);
        });
    g.drawImage(*base_, b);
}

void MapView::paintUserLocation(GraphicsContext& g, const MapProjection& p) const {
    if (!userLocation_) return;
    const Point at = p.pointFor(userLocation_->coordinate());
    // Accuracy in metres, converted to points at the scale of the centre.
    const double accuracy = userLocation_->horizontalAccuracy() * p.pointsPerMetre();
    // The halo shows only when its radius exceeds 12 points, beyond the dot's white ring of radius
    // 9.
    if (accuracy > 12) {
        drawing::fill(g, drawing::circle(at, accuracy), userDotColor.withAlpha(0.12));
        drawing::stroke(g, drawing::circle(at, accuracy), 1, userDotColor.withAlpha(0.35));
    }
    g.drawPathShadow(drawing::circle(at, 9), {0, 1}, 3, Color(0, 0, 0, 0.4));
    drawing::fill(g, drawing::circle(at, 9), Color::white());
    drawing::fill(g, drawing::circle(at, 6.5), userDotColor);
}

// ---- Touches ---------------------------------------------------------------------

void MapView::touchesBegan(const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    const Touch& touch = touches.front();
    // Start and last position are both reset, so a drag is measured from this touch.
    touchStart_ = lastDrag_ = touch.locationIn(this);
    dragging_ = false;
    touchedView_.reset();
    touchedCallout_ = false;
    // What, among the map's own subviews, the touch began on.
    std::shared_ptr<View> top = touch.view.lock();
    while (top && top->superview().get() != this) top = top->superview();
    if (!top) return;
    if (callout_ && top == callout_) {
        touchedCallout_ = true;
    } else if (auto view = std::dynamic_pointer_cast<AnnotationView>(top);
               view && view->annotation() && viewForAnnotation(view->annotation().get()) == view) {
        touchedView_ = view;
    }
}

void MapView::touchesMoved(const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    const Point now = touches.front().locationIn(this);
    if (!dragging_) {
        // Up to 10 points of movement is still a tap; the first move beyond that begins the drag
        // and tells the delegate.
        if (std::hypot(now.x - touchStart_.x, now.y - touchStart_.y) <= kDragThreshold) return;
        dragging_ = true;
        if (auto d = delegate()) d->regionWillChangeAnimated(*this, false);
    }
    const double world = projection().worldSize();
    // The map follows the finger: at zoom 3, where the world is 2048 points, a 256-point drag to
    // the right moves the centre 0.125 units west.
    unitCenter_ = {unitCenter_.x - (now.x - lastDrag_.x) / world,
                   std::clamp(unitCenter_.y - (now.y - lastDrag_.y) / world, 0.0, 1.0)};
    lastDrag_ = now;
    cameraMovedByRider();
}

void MapView::touchesEnded(const std::vector<Touch>& touches) {
    auto keepAlive = self<MapView>();
    // Taken and cleared whatever follows, so the view is no longer kept for the touch.
    auto view = std::exchange(touchedView_, {}).lock();
    if (dragging_) {
        dragging_ = false;
        // A drag ends by recycling views that left, including the one kept while the finger was on
        // it.
        updateAnnotationViews(projection());
        if (auto d = delegate()) d->regionDidChangeAnimated(*this, false);
        return;
    }
    // A tap on the callout leaves the selection alone.
    if (touchedCallout_) return;
    // A tap on an enabled annotation view selects it; a tap anywhere else deselects.
    if (view && view->isEnabled()) {
        selectAnnotation(view->annotation(), true);
    } else if (selected_) {
        deselectAnnotation(selected_.get(), true);
    }
}

void MapView::touchesCancelled(const std::vector<Touch>& touches) {
    touchedView_.reset();
    // A cancelled tap needs nothing more; a cancelled drag ends as a drag does.
    if (!dragging_) return;
    dragging_ = false;
    updateAnnotationViews(projection());
    if (auto d = delegate()) d->regionDidChangeAnimated(*this, false);
}

// ---- Console ---------------------------------------------------------------------

std::string MapView::describeMap() const {
    const char* system = system_ == MapCoordinateSystem::Gcj02 ? "gcj02" : "bd09";
    std::string out = "region " + formatted("%.6f,%.6f", region_.center.latitude, region_.center.longitude) +
                      " span " + formatted("%.6f,%.6f", region_.span.latitudeDelta, region_.span.longitudeDelta) +
                      " zoom " + formatted("%.2f", zoom_, 0) + " " + system;
    if (userLocation_)
        out += "\nuser " + formatted("%.6f,%.6f", userLocation_->coordinate().latitude,
                                     userLocation_->coordinate().longitude);
    for (const auto& annotation : annotations_) {
        const Coordinate2D c = annotation->coordinate();
        out += "\nannotation \"" + annotation->title() + "\" " + formatted("%.6f,%.6f", c.latitude, c.longitude);
        if (auto view = viewForAnnotation(annotation.get()))
            out += " at " + formatted("(%.1f, %.1f)", view->center().x - view->centerOffset().x,
                                      view->center().y - view->centerOffset().y);
        else
            out += " out of view";
        if (annotation == selected_) out += " selected";
    }
    for (const auto& overlay : overlays_) out += "\noverlay \"" + overlay->title() + "\" " + overlay->describe();
    return out;
}

}  // namespace kit
