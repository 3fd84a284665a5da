#pragma once
// The map's own view of an annotation that its delegate gives no view for: a drawn
// pin whose needle point marks the coordinate, with the standard callout.

#include "kit/map/AnnotationView.h"

namespace kit {

enum class PinColor { Red, Green, Purple };

class PinAnnotationView : public AnnotationView {
    KIT_OBJECT;

protected:
    PinAnnotationView(std::shared_ptr<Annotation> annotation, std::string reuseIdentifier);

public:
    static constexpr Size kSize{24, 36};

    PinColor pinColor() const { return pinColor_; }
    void setPinColor(PinColor color);

    void paintContent(GraphicsContext& context, const Rect& bounds) const override;

private:
    PinColor pinColor_ = PinColor::Red;
};

}  // namespace kit
