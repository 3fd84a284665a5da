#pragma once
// What draws one overlay, in the colours and stroke a screen gives it. Not a view of
// the tree: the map draws its overlays in its own pass, over the tiles and under the
// annotation views, wherever the region puts them.

#include <cstdint>
#include <memory>

#include "kit/foundation/Object.h"
#include "kit/ui/Color.h"
#include "kit/ui/GraphicsContext.h"

namespace kit {

class MapProjection;
class Overlay;

class OverlayView : public Object {
    KIT_OBJECT;

protected:
    explicit OverlayView(std::shared_ptr<Overlay> overlay);

public:
    const std::shared_ptr<Overlay>& overlay() const { return overlay_; }

    // Clear colours draw nothing; a width of 0 strokes one device pixel. Corners and
    // ends are round unless set otherwise, as on the phone's maps.
    const Color& strokeColor() const { return strokeColor_; }
    void setStrokeColor(const Color& color) { strokeColor_ = color; ++styleGeneration_; }
    const Color& fillColor() const { return fillColor_; }
    void setFillColor(const Color& color) { fillColor_ = color; ++styleGeneration_; }
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double width) { lineWidth_ = width; ++styleGeneration_; }
    LineJoin lineJoin() const { return lineJoin_; }
    void setLineJoin(LineJoin join) { lineJoin_ = join; ++styleGeneration_; }
    LineCap lineCap() const { return lineCap_; }
    void setLineCap(LineCap cap) { lineCap_ = cap; ++styleGeneration_; }
    double alpha() const { return alpha_; }
    void setAlpha(double alpha) { alpha_ = alpha; ++styleGeneration_; }
    // Bumped by every change of any overlay view's look: a map that keeps its drawn
    // overlays draws them again after one.
    static uint64_t styleGeneration() { return styleGeneration_; }

    // Draws the overlay where the projection puts it, in the map's bounds space.
    virtual void draw(GraphicsContext& context, const MapProjection& projection) const = 0;

protected:
    // Sets the stroke of this view on the context.
    void applyStroke(GraphicsContext& context) const;

private:
    static inline uint64_t styleGeneration_ = 0;
    std::shared_ptr<Overlay> overlay_;
    Color strokeColor_ = Color::clear();
    Color fillColor_ = Color::clear();
    double lineWidth_ = 0;
    LineJoin lineJoin_ = LineJoin::Round;
    LineCap lineCap_ = LineCap::Round;
    double alpha_ = 1;
};

}  // namespace kit
