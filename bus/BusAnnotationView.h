#pragma once
// The marker of a bus in service on the bus map; its screen sets the picture.

#include <memory>
#include <string>

#include "kit/map/AnnotationView.h"

class BusAnnotationView : public kit::AnnotationView {
    KIT_OBJECT;

protected:
    BusAnnotationView(std::shared_ptr<kit::Annotation> annotation, std::string reuseIdentifier)
        : AnnotationView(std::move(annotation), std::move(reuseIdentifier)) {}

public:
    // While set, the bubble of the bus stays open when the marker is deselected.
    bool preventSelectionChange() const { return preventSelectionChange_; }
    void setPreventSelectionChange(bool prevent) { preventSelectionChange_ = prevent; }

    // A bus has no title, so the rider (and the driver) knows it by its number.
    std::string describeText() const override;

private:
    bool preventSelectionChange_ = false;
};
