#pragma once
// A bar of controls along the bottom of a screen (a send bar, say). The controls are
// its subviews; the bar draws its background: the image for its position when one is
// set, else the bar style's colours.

#include <map>

#include "kit/ui/Image.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/View.h"

namespace kit {

enum class ToolbarPosition { Any, Bottom, Top };

class Toolbar : public View {
    KIT_OBJECT;

public:
    static constexpr double defaultHeight = 44;

protected:
    explicit Toolbar(Rect frame = {});

public:
    BarStyle barStyle() const { return barStyle_; }
    void setBarStyle(BarStyle style) { barStyle_ = style; setNeedsDisplay(); }
    // Whether this bar takes background images (every bar here does; older phones' did not).
    static bool supportsBackgroundImages() { return true; }
    // The image for a position, else the one for Any, else none.
    ImagePtr backgroundImage(ToolbarPosition position, BarMetrics metrics = BarMetrics::Default) const;
    void setBackgroundImage(ImagePtr image, ToolbarPosition position, BarMetrics metrics = BarMetrics::Default);
    // Where the bar is: at the bottom unless its superview's top half holds it.
    ToolbarPosition position() const;

    bool paintBackground(GraphicsContext& context, const Rect& bounds) const override;

    // The bar style, besides a view's.
    static void registerLayoutProperties(LayoutProperties& properties);

private:
    BarStyle barStyle_ = BarStyle::Default;
    std::map<std::pair<ToolbarPosition, BarMetrics>, ImagePtr> backgroundImages_;
};

}  // namespace kit
