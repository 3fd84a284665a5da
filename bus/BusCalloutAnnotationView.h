#pragma once
// The bubble over the selected bus on the bus map: the line's name, its service hours
// and a coloured text of where the bus goes and when it arrives. It is the view of an
// annotation of its own that stands at the bus's place while the bus is selected.

#include <memory>
#include <string>
#include <vector>

#include "kit/map/AnnotationView.h"
#include "kit/ui/AttributedLabel.h"
#include "kit/ui/Label.h"

namespace kit {
class MapView;
}

class BusCalloutAnnotationView : public kit::AnnotationView {
    KIT_OBJECT;

protected:
    BusCalloutAnnotationView(std::shared_ptr<kit::Annotation> annotation, std::string reuseIdentifier);

public:
    void didInit() override;

    // The marker the bubble belongs to, and the map it is on. Weak: the map owns both
    // views, and keeps the bubble in its reuse pool after it closes.
    std::shared_ptr<kit::AnnotationView> parentAnnotationView() const { return parentAnnotationView_.lock(); }
    void setParentAnnotationView(std::weak_ptr<kit::AnnotationView> view) { parentAnnotationView_ = std::move(view); }
    std::shared_ptr<kit::MapView> mapView() const { return mapView_.lock(); }
    void setMapView(std::weak_ptr<kit::MapView> map) { mapView_ = std::move(map); }

    const std::shared_ptr<kit::Label>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<kit::Label>& timeLabel() const { return timeLabel_; }
    const std::shared_ptr<kit::AttributedLabel>& contentLabel() const { return contentLabel_; }
    // The content's text, its lines kept at the top of their place whatever their number.
    void setContentText(std::string text);

    bool preventSelectionChange() const { return preventSelectionChange_; }
    void setPreventSelectionChange(bool prevent) { preventSelectionChange_ = prevent; }

    // The bubble takes the touches that land on it, so a tap there neither closes it
    // nor selects what lies beneath, as with the map's own callout.
    void touchesBegan(const std::vector<kit::Touch>& touches) override {}
    void touchesMoved(const std::vector<kit::Touch>& touches) override {}
    void touchesEnded(const std::vector<kit::Touch>& touches) override {}
    void touchesCancelled(const std::vector<kit::Touch>& touches) override {}

private:
    std::weak_ptr<kit::AnnotationView> parentAnnotationView_;
    std::weak_ptr<kit::MapView> mapView_;
    std::shared_ptr<kit::Label> nameLabel_;
    std::shared_ptr<kit::Label> timeLabel_;
    std::shared_ptr<kit::AttributedLabel> contentLabel_;
    bool preventSelectionChange_ = false;
};
