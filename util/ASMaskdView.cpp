/*
 * Draws the notched strip through layers. layoutSubviews rebuilds the backing layer's fill and
 * shadow paths, and a separate stroke layer for the top edge, from the current width, height,
 * notch position and notch size. The stroke layer is made once, at the first layout. The stroke
 * colour and line width setters store their value and, once that layer exists, also copy it there.
 */
#include "util/ASMaskdView.h"

ASMaskdView::ASMaskdView(kit::Rect frame) : kit::View(frame) { configureDefaultValue(); }

void ASMaskdView::configureDefaultValue() {
    setFillColor(kit::Color(0.961, 0.961, 0.961));
    setStrokeColor(kit::Color::white());
    setLineWidth(1);
    // The notch starts centred on the strip's width at construction.
    setSelectedMaskPosition(frame().width() / 2);
    setArrowSize(6);
}

void ASMaskdView::setStrokeColor(const kit::Color& color) {
    strokeColor_ = color;
    if (borderBottomLayer_) {
        borderBottomLayer_->strokeColor = color;
        setNeedsDisplay();
    }
}

void ASMaskdView::setLineWidth(double width) {
    lineWidth_ = width;
    if (borderBottomLayer_) {
        borderBottomLayer_->lineWidth = width;
        setNeedsDisplay();
    }
}

void ASMaskdView::setSelectedMaskPosition(double x) {
    selectedMaskPosition_ = x;
    setNeedsLayout();
}

void ASMaskdView::addTopEdge(kit::Path& path, double width) const {
    double x = selectedMaskPosition_, a = arrowSize_;
    // With width 320, x 160 and size 6, the notch runs through (166,0), the tip (160,6) and
    // (154,0) before returning to (0,0).
    path.lineTo({width, 0});
    if (x >= 0) {
        path.lineTo({x + a, 0});
        path.lineTo({x, a});
        path.lineTo({x - a, 0});
    }
    path.lineTo({0, 0});
    path.close();
}

void ASMaskdView::layoutSubviews() {
    kit::View::layoutSubviews();
    double width = bounds().width(), height = bounds().height();
    double x = selectedMaskPosition_, a = arrowSize_;

    auto& backing = layer();
    backing.fillColor = fillColor_;
    backing.backgroundColor = kit::Color::clear();
    backing.shadowColor = kit::Color::black();
    backing.shadowRadius = 2;
    backing.shadowOpacity = 0.3;
    backing.shadowOffset = {0, 1};

    kit::Path outline;
    outline.moveTo({0, 0});
    outline.lineTo({0, height});
    outline.lineTo({width, height});
    addTopEdge(outline, width);
    backing.path = outline;

    // Guarded so that repeated layouts reuse one stroke layer instead of stacking new sublayers.
    if (!borderBottomLayer_) {
        borderBottomLayer_ = std::make_shared<kit::Layer>();
        borderBottomLayer_->strokeColor = strokeColor_;
        borderBottomLayer_->lineWidth = lineWidth_;
        borderBottomLayer_->fillColor = kit::Color::clear();
        backing.addSublayer(borderBottomLayer_);
    }
    // The line lies along the top edge, half its width above it.
    double top = -lineWidth_ / 2;
    kit::Path edge;
    edge.moveTo({0, top});
    if (x >= 0) {
        edge.lineTo({x - a + lineWidth_, top});
        // The tip sits half a line width below the notch's depth, e.g. at 6.5 for size 6 and line
        // width 1.
        edge.lineTo({x, a + lineWidth_ / 2});
        edge.lineTo({x + a, top});
    }
    edge.lineTo({width, top});
    borderBottomLayer_->frame = bounds();
    borderBottomLayer_->path = edge;

    // Cut short so that no shadow shows below the strip's bottom edge.
    double shadowBottom = height - a - 2 * lineWidth_;
    kit::Path shadow;
    shadow.moveTo({0, shadowBottom});
    shadow.lineTo({width, shadowBottom});
    addTopEdge(shadow, width);
    backing.shadowPath = shadow;

    setNeedsDisplay();
}
