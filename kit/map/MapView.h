#pragma once
// The map on screen: the map service's raster tiles, the overlays over them, the
// user's position and the annotation views on top, for a region that the screen sets
// (at once or animated) and the rider drags and pinches. A map works in one coordinate
// system, the system map framework's (GCJ-02) or the outside map kit's (BD-09): it
// takes and reports every coordinate in it, the user's position included.
//
// Annotation views exist for the annotations in view; those that leave it, and those
// of removed annotations, wait in a reuse pool by identifier until a delegate takes
// them back. The selected view is drawn above the others and its callout above all.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "kit/location/Location.h"
#include "kit/map/CoordinateRegion.h"
#include "kit/map/MapProjection.h"
#include "kit/map/MapViewDelegate.h"
#include "kit/map/TileKey.h"
#include "kit/ui/View.h"

namespace kit {

class Annotation;
class AnnotationView;
class Control;
class Image;
class LocationTracker;
class Overlay;
class OverlayView;
class TileLoader;

class MapView : public View {
    KIT_OBJECT;

protected:
    explicit MapView(Rect frame = {}, MapCoordinateSystem system = MapCoordinateSystem::Gcj02);

public:
    ~MapView() override;
    void didInit() override;

    MapCoordinateSystem coordinateSystem() const { return system_; }

    // The region last set, or after the rider moved the map the one on screen. The
    // view shows regionThatFits(region()): the same centre, with the span widened in
    // one direction to the view's shape and kept within the zoom levels.
    const CoordinateRegion& region() const { return region_; }
    // A region with a centre off the globe or a span of more than the world is ignored.
    void setRegion(const CoordinateRegion& region, bool animated = false);
    CoordinateRegion regionThatFits(const CoordinateRegion& region) const;
    Coordinate2D centerCoordinate() const { return region_.center; }
    // Moves the centre and keeps the zoom.
    void setCenterCoordinate(Coordinate2D center, bool animated = false);
    // The world is 256 * 2^zoomLevel points across; within the projection's limits.
    double zoomLevel() const { return zoom_; }
    void setZoomLevel(double zoomLevel, bool animated = false);

    // Where the region puts coordinates, and what is on screen now while an animated
    // change plays.
    MapProjection projection() const;
    MapProjection presentationProjection() const;
    // Between the map's coordinates and points of another view (nullptr: the window).
    Point convertCoordinate(Coordinate2D coordinate, const View* toView) const;
    Coordinate2D convertPoint(Point point, const View* fromView) const;

    // A two-finger pinch, as the front ends deliver it (a mouse wheel in the window):
    // scale above 1 zooms in, keeping the point under the fingers (in the map's bounds
    // space) where it is.
    void pinchBy(double scale, Point center);

    // Annotations, in the order added.
    const std::vector<std::shared_ptr<Annotation>>& annotations() const { return annotations_; }
    void addAnnotation(std::shared_ptr<Annotation> annotation);
    void addAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations);
    // By value, so that the map's own list can be passed. A selected one is deselected.
    void removeAnnotation(std::shared_ptr<Annotation> annotation);
    void removeAnnotations(std::vector<std::shared_ptr<Annotation>> annotations);
    // The view showing the annotation, if it is in view (or selected).
    std::shared_ptr<AnnotationView> viewForAnnotation(const Annotation* annotation) const;
    // A view that went out of use with that identifier, ready for another annotation.
    std::shared_ptr<AnnotationView> dequeueReusableAnnotationView(const std::string& identifier);

    // Selecting shows the view's callout (its own, or the standard one when it can show
    // one and the annotation has a title); the view is made if it is out of view. At
    // most one annotation is selected; selecting another deselects the first.
    void selectAnnotation(const std::shared_ptr<Annotation>& annotation, bool animated);
    void deselectAnnotation(const Annotation* annotation, bool animated);
    std::vector<std::shared_ptr<Annotation>> selectedAnnotations() const;
    // What holds the selected view's callout on screen now, if anything.
    const std::shared_ptr<View>& calloutView() const { return callout_; }

    // Overlays, drawn in the order added.
    const std::vector<std::shared_ptr<Overlay>>& overlays() const { return overlays_; }
    void addOverlay(std::shared_ptr<Overlay> overlay);
    void addOverlays(const std::vector<std::shared_ptr<Overlay>>& overlays);
    void removeOverlay(std::shared_ptr<Overlay> overlay);
    void removeOverlays(std::vector<std::shared_ptr<Overlay>> overlays);
    std::shared_ptr<OverlayView> viewForOverlay(const Overlay* overlay) const;

    std::shared_ptr<MapViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<MapViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // While on, the view follows the device's position through a location tracker of
    // its own, whether or not it is on screen, tells its delegate and shows it as a dot.
    bool showsUserLocation() const { return tracker_ != nullptr; }
    void setShowsUserLocation(bool shows);
    // The latest device position in this map's coordinate system; none until one
    // arrives while showing the user location.
    const std::optional<Location>& userLocation() const { return userLocation_; }

    // What a screen forwards from its own appearance: a map that has disappeared asks
    // for no tiles. A map that is never told is taken as appeared.
    void viewWillAppear();
    void viewWillDisappear();

    // Where the tiles come from: TileLoader::shared() unless another is given.
    void setTileLoader(std::shared_ptr<TileLoader> loader);
    // The tiles the map needs now and has asked its loader for.
    const std::set<TileKey>& tilesInView() const { return tilesInView_; }

    // The console's picture of the map: region, zoom, user position, annotations (title,
    // coordinate, place in the view, selected) and overlays, one a line.
    std::string describeMap() const;

    void paintContent(GraphicsContext& context, const Rect& bounds) const override;
    bool reactsToTap() const override { return true; }  // selects the annotation tapped
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;
    void didMoveToWindow() override;
    void layoutSubviews() override;

protected:
    void boundsSizeChanged(Size oldSize) override;

private:
    friend class Annotation;
    friend class AnnotationView;
    struct TrackerListener;
    struct OverlayEntry {
        std::shared_ptr<Overlay> overlay;
        std::shared_ptr<OverlayView> view;
    };

    // From annotations and their views.
    void annotationDidMove(const Annotation& annotation);
    void annotationViewSelectionChanged(AnnotationView& view);

    bool contains(const Annotation* annotation) const;
    // Fits the zoom to the region in the present bounds.
    void fitRegion();
    // Moves what is on screen from `from` to the model's projection and tells the delegate.
    void moveCamera(const MapProjection& from, bool animated);
    // After the rider moved the map: the region becomes what is on screen.
    void cameraMovedByRider();
    // Makes views for annotations in view of `target` (or of `from`, where new ones
    // start) and puts those out of view into the pool.
    void updateAnnotationViews(const MapProjection& target, const MapProjection* from = nullptr);
    std::shared_ptr<AnnotationView> makeView(const std::shared_ptr<Annotation>& annotation,
                                             const MapProjection& projection);
    // Takes the views off the map in one pass and into the reuse pool.
    void recycle(const std::vector<std::shared_ptr<AnnotationView>>& views);
    void place(AnnotationView& view, const MapProjection& projection) const;
    void placeAll(const MapProjection& projection);
    void placeCallout();
    // Annotation views north to south, selected ones above, then the callout, beneath
    // any subviews a screen added itself.
    void restack();
    void showCallout(const std::shared_ptr<AnnotationView>& view, bool animated);
    void hideCallout(bool animated);
    void accessoryTapped(Control& control);
    // Asks the loader for the tiles in view and lets go of those no map shows.
    void refreshTiles();
    bool wantsTiles() const;
    TileLoader* loader() const { return loader_.get(); }
    void paintUserLocation(GraphicsContext& context, const MapProjection& projection) const;
    // The tiles and overlays, drawn, or taken from the picture kept of them.
    void paintBase(GraphicsContext& context, const MapProjection& projection) const;
    // Tiles arrived, overlays came or went: the kept picture is out of date.
    void contentChanged();

    void trackerDidUpdate(const Location& wgs84);
    void trackerDidFail(const LocationError& error);

    MapCoordinateSystem system_;
    CoordinateRegion region_;
    Point unitCenter_;  // the camera: the centre's place in the world, and the zoom
    double zoom_ = MapProjection::kMinimumZoom;

    std::vector<std::shared_ptr<Annotation>> annotations_;
    std::unordered_set<const Annotation*> annotationSet_;  // the same, to tell membership at once
    std::map<const Annotation*, std::shared_ptr<AnnotationView>> views_;
    std::map<std::string, std::vector<std::shared_ptr<AnnotationView>>> reusePool_;
    std::shared_ptr<Annotation> selected_;
    std::shared_ptr<View> callout_;
    std::vector<std::weak_ptr<Control>> calloutControls_;

    std::vector<std::shared_ptr<Overlay>> overlays_;
    std::vector<OverlayEntry> overlayViews_;

    std::weak_ptr<MapViewDelegate> delegate_;
    std::shared_ptr<LocationTracker> tracker_;
    std::shared_ptr<TrackerListener> trackerListener_;
    std::optional<Location> userLocation_;

    bool appeared_ = true;
    std::shared_ptr<TileLoader> injectedLoader_;
    std::shared_ptr<TileLoader> loader_;  // once tiles were first wanted
    std::shared_ptr<void> loaderListener_;
    std::set<TileKey> tilesInView_;

    // The tiles and overlays as last drawn, kept while only what stands on them moves
    // (buses every refresh, a bubble): drawing the tiles is most of a frame. Made only
    // when a frame shows the same camera as the one before, so a drag pays nothing for
    // it; dropped when the camera moves.
    struct BaseKey {
        double x, y, zoom, width, height, scale;
        uint64_t content, style;
        bool operator==(const BaseKey&) const = default;
    };
    uint64_t contentGeneration_ = 0;
    mutable std::optional<BaseKey> lastBaseKey_;
    mutable std::shared_ptr<Image> base_;
    // Annotations moved since views were last made, pooled and stacked: done once per
    // layout however many moved.
    bool annotationsMoved_ = false;

    // The touch under way: where it began, whether it drags the map, what it began on.
    Point touchStart_;
    Point lastDrag_;
    bool dragging_ = false;
    std::weak_ptr<AnnotationView> touchedView_;
    bool touchedCallout_ = false;
};

}  // namespace kit
