#pragma once
// Drawing into a bitmap in points: paths, fills and strokes, clipping, shadows,
// gradients, images and text. Coordinates have the origin at the top left as in the
// view tree; bitmap contexts made with renderBitmap have it at the bottom left with y
// up, as the phone's bitmap contexts, for drawing code written against those. The
// renderer builds on this to draw view trees.

#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/foundation/Geometry.h"
#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/Path.h"

struct _cairo;
struct _cairo_pattern;
struct _cairo_surface;

namespace kit {

class Image;
struct TextRun;

struct GradientStop {
    double location;  // 0..1 along the gradient
    Color color;
};

enum class PathDrawingMode { Fill, EvenOddFill, Stroke, FillStroke };
// How strokes meet at corners and end, as on the phone (miter and butt by default).
enum class LineJoin { Miter, Round, Bevel };
enum class LineCap { Butt, Round, Square };

// A path's blurred shadow, kept between frames by the view that casts it: blurring is
// most of a soft shadow's cost, and the same outline drawn at the same scale, moved by
// whole pixels only, casts the same shadow.
class ShadowCache {
public:
    ShadowCache() = default;
    ~ShadowCache();
    ShadowCache(const ShadowCache&) = delete;
    ShadowCache& operator=(const ShadowCache&) = delete;

private:
    friend class GraphicsContext;
    Path path_;
    double blur_ = 0;
    // The user-to-device transform without its whole-pixel translation.
    double transform_[6] = {};
    // The blurred coverage, and its top left in device pixels from that translation.
    _cairo_surface* mask_ = nullptr;
    int left_ = 0, top_ = 0;
};

class GraphicsContext {
public:
    // Draws into the image's pixels (the image must outlive the context), in points of
    // the image's scale.
    explicit GraphicsContext(Image& image);
    // Draws through a Cairo context someone else owns (a window's surface) whose user
    // space is already in points, scale device pixels each; pointSize is what it shows.
    GraphicsContext(_cairo* cairo, Size pointSize, double scale);
    ~GraphicsContext();
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    // A new image of that size and scale, transparent, drawn by draw.
    static std::shared_ptr<Image> render(Size size, double scale, const std::function<void(GraphicsContext&)>& draw);
    // The same with the origin at the bottom left and y going up.
    static std::shared_ptr<Image> renderBitmap(Size size, double scale,
                                               const std::function<void(GraphicsContext&)>& draw);

    Size size() const { return size_; }
    double scale() const { return scale_; }

    // State: the transform, clip, colours, line width, alpha, shadow and antialiasing.
    void saveState();
    void restoreState();
    void translate(double dx, double dy);
    void rotate(double radians);
    void scaleBy(double sx, double sy);
    void concat(const AffineTransform& t);
    AffineTransform currentTransform() const;

    void setFillColor(const Color& c);
    void setStrokeColor(const Color& c);
    void setLineWidth(double width);
    void setLineJoin(LineJoin join);
    void setLineCap(LineCap cap);
    void setAlpha(double alpha);
    void setAntialias(bool on);
    // Everything drawn afterwards casts a shadow of that colour, offset in points (y
    // down) and blurred by about blur points. A clear colour turns it off.
    void setShadow(Size offset, double blur, const Color& color);

    // The current path: built up by addPath, consumed by drawing and clipping.
    void addPath(const Path& path);
    void addRect(const Rect& r);
    void drawPath(PathDrawingMode mode);
    void fillPath() { drawPath(PathDrawingMode::Fill); }
    void strokePath() { drawPath(PathDrawingMode::Stroke); }
    void fillRect(const Rect& r);
    void strokeRect(const Rect& r);
    // Makes the rectangle transparent, whatever the colours.
    void clearRect(const Rect& r);
    // Intersects the clip with the current path (and empties it), or with a rectangle.
    void clip();
    void clipToRect(const Rect& r);
    // The smallest rectangle holding everything drawing can still touch, in user space.
    Rect clipBoundingBox() const;

    // What is drawn until endTransparencyLayer goes into a layer of its own, which is
    // then composited at the alpha as one picture (overlapping parts do not show
    // through each other). Layers nest; each also saves and restores the state.
    void beginTransparencyLayer();
    void endTransparencyLayer(double alpha);

    // Only the shadow the filled path casts, not the path itself: what a layer with a
    // shadow draws beneath its content. Offset in points (y down), blur as setShadow.
    void drawPathShadow(const Path& path, Size offset, double blur, const Color& color);
    // The same, blurred once and drawn from the cache while nothing it depends on changed.
    void drawPathShadow(const Path& path, Size offset, double blur, const Color& color, ShadowCache& cache);

    // Fills the clip with colours along the line from start to end; nothing beyond its ends.
    void drawLinearGradient(const std::vector<GradientStop>& stops, Point start, Point end);

    // The image upright in the rectangle, its orientation applied, as views show it.
    void drawImage(const Image& image, const Rect& rect);
    // The stored pixels as they are, first row along the rectangle's maxY edge: how the
    // phone's bitmap contexts draw images (upright there, upside down in a context with
    // the origin at the top).
    void drawImagePixels(const Image& image, const Rect& rect);
    // A part of the stored pixels (a rectangle in pixels) scaled into the rectangle;
    // the pixels around the part never bleed into its edges. Stretchable images are
    // drawn piece by piece this way.
    void drawImagePart(const Image& image, const Rect& pixels, const Rect& rect);

    // Text in the fill colour, wrapped within the rectangle's width and cut at its
    // height (the last line that fits gets an ellipsis in the truncating modes).
    // Returns the size of what was drawn.
    Size drawText(std::string_view text, const Rect& rect, const Font& font,
                  TextAlignment alignment = TextAlignment::Left, LineBreakMode mode = LineBreakMode::WordWrap);
    // The same with runs of their own colour or font (TextRun.h) over the fill colour and font.
    Size drawText(std::string_view text, const Rect& rect, const Font& font, TextAlignment alignment,
                  LineBreakMode mode, const std::vector<TextRun>& attributes);

private:
    struct State {
        Color fill = Color::black();
        Color stroke = Color::black();
        double alpha = 1;
        Size shadowOffset;
        double shadowBlur = 0;
        Color shadowColor = Color::clear();
    };

    void setSource(const Color& c);
    // part: only those pixels (their own edges repeat outward), else the whole image.
    void paintImage(const Image& image, const AffineTransform& pixelsToUser, const Rect& rect,
                    const Rect* part = nullptr);
    // Runs draw, with the shadow of what it draws beneath when a shadow is set.
    // Runs draw, and when a shadow or an alpha below 1 is set, composites what it drew
    // as one layer: its shadow beneath, then the layer at the alpha.
    void composite(const std::function<void()>& draw);
    void drawShadow(_cairo_pattern* layer);
    // Width and height of what the context draws into, in device pixels.
    std::pair<int, int> targetPixels() const;
    // Blurs the coverage in the A8 mask (device pixels) and paints the colour through
    // it, the mask's top left at the device pixel origin moved by offset (points).
    void paintShadowMask(_cairo_surface* mask, Point origin, Size offset, double blur, const Color& color);

    _cairo* cr_;
    bool ownsCairo_;
    Size size_;
    double scale_;
    std::vector<State> states_{State{}};
};

}  // namespace kit
