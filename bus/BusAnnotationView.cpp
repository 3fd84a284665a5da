/*
 * Names a bus marker by its bus's number; a station pin, an empty model or any other annotation
 * uses the base description.
 */
#include "bus/BusAnnotationView.h"

#include "bus/BusAnnotation.h"

std::string BusAnnotationView::describeText() const {
    auto annotation = std::dynamic_pointer_cast<BusAnnotation>(this->annotation());
    auto bus = annotation ? annotation->bus() : nullptr;
    return bus ? bus->number() : AnnotationView::describeText();
}
