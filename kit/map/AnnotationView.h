#pragma once
// The view that shows one annotation on a map: its picture, centred on the
// annotation's point moved by the centre offset, and what its callout holds when it is
// selected. Screens make their own for the map's delegate, or take one back from the
// map's reuse pool by identifier; subclasses may add subviews and paint their own.

#include <memory>
#include <string>

#include "kit/ui/Image.h"
#include "kit/ui/View.h"

namespace kit {

class Annotation;

class AnnotationView : public View {
    KIT_OBJECT;

protected:
    AnnotationView(std::shared_ptr<Annotation> annotation, std::string reuseIdentifier);

public:
    const std::shared_ptr<Annotation>& annotation() const { return annotation_; }
    void setAnnotation(std::shared_ptr<Annotation> annotation);
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    // Before the map hands the view out again from its reuse pool.
    virtual void prepareForReuse() {}

    // The view takes the picture's size and keeps its centre.
    const ImagePtr& image() const { return image_; }
    void setImage(ImagePtr image);
    // From the annotation's point to the view's centre, in points (y down).
    Point centerOffset() const { return centerOffset_; }
    void setCenterOffset(Point offset);
    // From the middle of the view's top edge to where the callout's arrow points.
    Point calloutOffset() const { return calloutOffset_; }
    void setCalloutOffset(Point offset) { calloutOffset_ = offset; }

    // Whether selecting shows the standard callout (title, subtitle, accessories).
    bool canShowCallout() const { return canShowCallout_; }
    void setCanShowCallout(bool shows) { canShowCallout_ = shows; }
    const std::shared_ptr<View>& leftCalloutAccessoryView() const { return leftAccessory_; }
    void setLeftCalloutAccessoryView(std::shared_ptr<View> view) { leftAccessory_ = std::move(view); }
    // A control here (a detail button) tells the delegate when tapped.
    const std::shared_ptr<View>& rightCalloutAccessoryView() const { return rightAccessory_; }
    void setRightCalloutAccessoryView(std::shared_ptr<View> view) { rightAccessory_ = std::move(view); }
    // A view of the screen's own shown above the selected view instead of the standard
    // callout, as it is: the screen lays it out and may animate it.
    const std::shared_ptr<View>& calloutView() const { return calloutView_; }
    void setCalloutView(std::shared_ptr<View> view) { calloutView_ = std::move(view); }

    // A disabled view cannot be selected; a tap on it is a tap on the map.
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    // Set by the map as it selects and deselects; a screen may mark a view itself.
    // Selected views are drawn above the others.
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated = false);

    void paintContent(GraphicsContext& context, const Rect& bounds) const override;
    // The annotation's title, so that the driver can tap an annotation by it.
    std::string describeText() const override;
    std::string describeState() const override;

private:
    std::shared_ptr<Annotation> annotation_;
    std::string reuseIdentifier_;
    ImagePtr image_;
    Point centerOffset_;
    Point calloutOffset_;
    bool canShowCallout_ = false;
    std::shared_ptr<View> leftAccessory_;
    std::shared_ptr<View> rightAccessory_;
    std::shared_ptr<View> calloutView_;
    bool enabled_ = true;
    bool selected_ = false;
};

}  // namespace kit
