/*
 * Holds one annotation's picture, offsets and callout settings. Changes that alter how the view
 * looks mark it for redraw, and selection changes are reported to the MapView the view sits in.
 */
#include "kit/map/AnnotationView.h"

#include "kit/map/Annotation.h"
#include "kit/map/MapView.h"
#include "kit/ui/Drawing.h"

namespace kit {

AnnotationView::AnnotationView(std::shared_ptr<Annotation> annotation, std::string reuseIdentifier)
    : annotation_(std::move(annotation)), reuseIdentifier_(std::move(reuseIdentifier)) {}

void AnnotationView::setAnnotation(std::shared_ptr<Annotation> annotation) {
    // Setting the same annotation again does nothing, so there is no redraw.
    if (annotation == annotation_) return;
    annotation_ = std::move(annotation);
    setNeedsDisplay();
}

void AnnotationView::setImage(ImagePtr image) {
    image_ = std::move(image);
    // The centre is saved and restored so that the view resizes around the point it marks; with no
    // image the size becomes zero.
    const Point keep = center();
    setBounds({bounds().origin, image_ ? image_->size() : Size()});
    setCenter(keep);
    setNeedsDisplay();
}

void AnnotationView::setCenterOffset(Point offset) {
    // On a map the view moves with its offset at once; elsewhere the map places it later.
    const Point c = center();
    // Only the change is applied: going from offset (0, −10) to (0, −20) moves the centre up 10
    // points.
    setCenter({c.x + offset.x - centerOffset_.x, c.y + offset.y - centerOffset_.y});
    centerOffset_ = offset;
}

void AnnotationView::setSelected(bool selected, bool) {
    // Setting the same selection again neither redraws nor tells the map.
    if (selected == selected_) return;
    selected_ = selected;
    setNeedsDisplay();
    // The map draws selected views above the others.
    if (auto map = std::dynamic_pointer_cast<MapView>(superview())) map->annotationViewSelectionChanged(*this);
}

void AnnotationView::paintContent(GraphicsContext& g, const Rect& b) const {
    // With no image, nothing is painted.
    if (image_) drawing::drawImage(g, image_, drawing::imageRect(contentMode(), image_->size(), b));
}

std::string AnnotationView::describeText() const { return annotation_ ? annotation_->title() : ""; }

std::string AnnotationView::describeState() const { return selected_ ? "selected" : ""; }

}  // namespace kit
