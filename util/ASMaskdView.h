#pragma once
// A strip whose top edge dips in a V-shaped notch under the selected choice. Its owner
// moves the notch; the outline, its edge line and its shadow follow at the next layout.

#include <memory>

#include "kit/ui/Layer.h"
#include "kit/ui/View.h"

class ASMaskdView : public kit::View {
    KIT_OBJECT;

protected:
    explicit ASMaskdView(kit::Rect frame = {});

public:
    // Fill colour and notch size show at the next layout; stroke colour and line width at once.
    const kit::Color& fillColor() const { return fillColor_; }
    void setFillColor(const kit::Color& color) { fillColor_ = color; }
    const kit::Color& strokeColor() const { return strokeColor_; }
    void setStrokeColor(const kit::Color& color);
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double width);
    // The x of the notch's tip; negative: a straight edge.
    double selectedMaskPosition() const { return selectedMaskPosition_; }
    void setSelectedMaskPosition(double x);
    // Half the notch's width, and its depth.
    double arrowSize() const { return arrowSize_; }
    void setArrowSize(double size) { arrowSize_ = size; }
    // The edge line; made at the first layout.
    const std::shared_ptr<kit::Layer>& borderBottomLayer() const { return borderBottomLayer_; }

    void layoutSubviews() override;

private:
    void configureDefaultValue();
    // The notched top edge from the right end to the left, onto path.
    void addTopEdge(kit::Path& path, double width) const;

    kit::Color fillColor_;
    kit::Color strokeColor_;
    double lineWidth_ = 0;
    double selectedMaskPosition_ = 0;
    double arrowSize_ = 0;
    std::shared_ptr<kit::Layer> borderBottomLayer_;
};
