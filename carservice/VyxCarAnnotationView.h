#pragma once
// An annotation view kept for a car marker of its own; the car map shows its cars with
// plain annotation views, so nothing makes one yet.

#include <memory>
#include <string>

#include "kit/map/AnnotationView.h"

class VyxCarAnnotationView : public kit::AnnotationView {
    KIT_OBJECT;

protected:
    VyxCarAnnotationView(std::shared_ptr<kit::Annotation> annotation, std::string reuseIdentifier)
        : AnnotationView(std::move(annotation), std::move(reuseIdentifier)) {}
};
