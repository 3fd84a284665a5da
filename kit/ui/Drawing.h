#pragma once
// Small drawing helpers the views share when they paint their own content: shapes,
// strokes and fills in one call, images placed by content mode, one line of text.

#include <initializer_list>
#include <string_view>

#include "kit/foundation/Geometry.h"
#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/Image.h"
#include "kit/ui/Path.h"
#include "kit/ui/View.h"

namespace kit {

class GraphicsContext;

namespace drawing {

// The phone's blue of controls and selections, and the grey of bar edges.
inline const Color systemTint = Color::rgb255(0, 122, 255);
inline const Color hairlineColor(0, 0, 0, 0.3);

// The line width of one device pixel.
double hairline(const GraphicsContext& context);

Path circle(Point center, double radius);
Path polyline(std::initializer_list<Point> points);

void stroke(GraphicsContext& context, const Path& path, double width, const Color& color);
void fill(GraphicsContext& context, const Path& path, const Color& color);

// Where an image of that size lies in the bounds under the content mode.
Rect imageRect(ContentMode mode, Size image, const Rect& bounds);
// The image stretched over the rect; nothing for no image or an empty rect.
void drawImage(GraphicsContext& context, const ImagePtr& image, const Rect& rect);
// One line of text vertically centred in the rect.
void drawLine(GraphicsContext& context, std::string_view text, const Rect& rect, const Font& font, const Color& color,
              TextAlignment alignment, LineBreakMode mode);

}  // namespace drawing
}  // namespace kit
