#pragma once
// The pin of a station on the line maps (its name in the standard callout); its
// screen sets the picture: the waiting station's, an ordinary one, or the start or
// end icon of the line.

#include <memory>
#include <string>

#include "kit/map/AnnotationView.h"

class StationAnnotationView : public kit::AnnotationView {
    KIT_OBJECT;

protected:
    StationAnnotationView(std::shared_ptr<kit::Annotation> annotation, std::string reuseIdentifier)
        : AnnotationView(std::move(annotation), std::move(reuseIdentifier)) {}

public:
    // While set, a bus bubble that belongs to this pin stays open when it is deselected.
    bool preventSelectionChange() const { return preventSelectionChange_; }
    void setPreventSelectionChange(bool prevent) { preventSelectionChange_ = prevent; }

private:
    bool preventSelectionChange_ = false;
};
