/*
 * Wraps a cairo context in drawing state modelled on the phone's. Fill and stroke colours, alpha
 * and shadow live in a stack of State entries kept level with cairo's save stack, while transform,
 * line settings and clip live in cairo itself. Painting operations that honour alpha and shadow go
 * through composite: it draws directly when neither applies, and otherwise draws into a group that
 * is shadowed and then painted with the alpha. Shadows are A8 coverage masks in device pixels,
 * box-blurred and painted in the shadow colour; drawPathShadow can keep its blurred mask in a
 * ShadowCache. The context either owns a cairo context over an Image's pixels or borrows one and
 * restores it when done.
 */
#include "kit/ui/GraphicsContext.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "kit/ui/Image.h"
#include "kit/ui/TextLayout.h"

namespace kit {

namespace {

cairo_matrix_t toCairo(const AffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

// Where the pixel (u, v) of the stored bitmap shows, in pixels of the upright image.
AffineTransform orientationTransform(ImageOrientation o, double w, double h) {
    switch (o) {
    case ImageOrientation::Up: return {};
    case ImageOrientation::Down: return {-1, 0, 0, -1, w, h};
    case ImageOrientation::Left: return {0, -1, 1, 0, 0, w};
    case ImageOrientation::Right: return {0, 1, -1, 0, h, 0};
    case ImageOrientation::UpMirrored: return {-1, 0, 0, 1, w, 0};
    case ImageOrientation::DownMirrored: return {1, 0, 0, -1, 0, h};
    case ImageOrientation::LeftMirrored: return {0, 1, 1, 0, 0, 0};
    case ImageOrientation::RightMirrored: return {0, -1, -1, 0, h, w};
    }
    return {};
}

// Three box passes each way come close to a Gaussian of the shadow's blur.
void boxBlur(unsigned char* data, int width, int height, int stride, int radius) {
    // One buffer sized to the longer side serves both rows and columns; each line is copied out
    // first because results are written back in place.
    std::vector<int> line(size_t(std::max(width, height)));
    auto blurLines = [&](int lines, int length, auto at) {
        int window = 2 * radius + 1;
        for (int i = 0; i < lines; ++i) {
            for (int k = 0; k < length; ++k) line[size_t(k)] = at(i, k);
            int sum = 0;
            // Primes the sum with the first radius samples, so at k = 0 adding line[radius] gives
            // the window 0..radius. Samples beyond the ends count as zero while the divisor stays
            // 2·radius + 1; with radius 1, a lone 255 becomes 85 in three places.
            for (int k = 0; k < std::min(radius, length); ++k) sum += line[size_t(k)];
            for (int k = 0; k < length; ++k) {
                if (k + radius < length) sum += line[size_t(k + radius)];
                if (k - radius - 1 >= 0) sum -= line[size_t(k - radius - 1)];
                at(i, k) = static_cast<unsigned char>(sum / window);
            }
        }
    };
    // Blurs rows, then columns, three times over.
    for (int pass = 0; pass < 3; ++pass) {
        blurLines(height, width, [&](int y, int x) -> unsigned char& { return data[y * stride + x]; });
        blurLines(width, height, [&](int x, int y) -> unsigned char& { return data[y * stride + x]; });
    }
}

// The box, in device pixels, that the fill of the current path covers.
struct DeviceBox {
    double minX, minY, maxX, maxY;
};
DeviceBox deviceFillBox(cairo_t* cr) {
    double x1, y1, x2, y2;
    cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
    // All four corners are transformed because under rotation any of them can become the device
    // minimum or maximum.
    double corners[4][2] = {{x1, y1}, {x2, y1}, {x1, y2}, {x2, y2}};
    DeviceBox box{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (auto& corner : corners) {
        cairo_user_to_device(cr, &corner[0], &corner[1]);
        box.minX = std::min(box.minX, corner[0]);
        box.minY = std::min(box.minY, corner[1]);
        box.maxX = std::max(box.maxX, corner[0]);
        box.maxY = std::max(box.maxY, corner[1]);
    }
    return box;
}

}  // namespace

// Point size is the pixel size divided by scale, and the cairo scale lets callers draw in points.
// Dropping the surface reference after cairo_create is fine because the context holds its own; the
// Image's pixels must outlive this context.
GraphicsContext::GraphicsContext(Image& image)
    : ownsCairo_(true), size_{image.pixelWidth() / image.scale(), image.pixelHeight() / image.scale()},
      scale_(image.scale()) {
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(image.data()), CAIRO_FORMAT_ARGB32,
                                            image.pixelWidth(), image.pixelHeight(), image.stride());
    cr_ = cairo_create(surface);
    cairo_surface_destroy(surface);
    cairo_scale(cr_, scale_, scale_);
}

GraphicsContext::GraphicsContext(_cairo* cairo, Size pointSize, double scale)
    : cr_(cairo), ownsCairo_(false), size_(pointSize), scale_(scale) {
    // Saving here lets the destructor hand the borrowed context back as it was received.
    cairo_save(cr_);
}

GraphicsContext::~GraphicsContext() {
    while (states_.size() > 1) restoreState();
    if (ownsCairo_) {
        // Flushing makes every pending drawing land in the Image's pixels.
        cairo_surface_flush(cairo_get_target(cr_));
        cairo_destroy(cr_);
    } else {
        cairo_restore(cr_);
    }
}

std::shared_ptr<Image> GraphicsContext::render(Size size, double scale,
                                               const std::function<void(GraphicsContext&)>& draw) {
    // Pixel sizes are rounded: 10.3 points at scale 2 gives 21 pixels.
    auto image = std::make_shared<Image>(int(std::lround(size.width * scale)), int(std::lround(size.height * scale)),
                                         scale);
    GraphicsContext context(*image);
    draw(context);
    return image;
}

std::shared_ptr<Image> GraphicsContext::renderBitmap(Size size, double scale,
                                                     const std::function<void(GraphicsContext&)>& draw) {
    return render(size, scale, [&](GraphicsContext& g) {
        // Flips y about the height (y' = height − y), so drawing uses a bottom-left origin.
        g.concat({1, 0, 0, -1, 0, g.size().height});
        draw(g);
    });
}

void GraphicsContext::saveState() {
    cairo_save(cr_);
    // The new State copies the current one, pushed with cairo_save so the two stacks stay paired.
    states_.push_back(states_.back());
}

void GraphicsContext::restoreState() {
    if (states_.size() == 1) return;  // unbalanced restore: the phone ignores it too
    states_.pop_back();
    cairo_restore(cr_);
}

void GraphicsContext::translate(double dx, double dy) { cairo_translate(cr_, dx, dy); }
void GraphicsContext::rotate(double radians) { cairo_rotate(cr_, radians); }
void GraphicsContext::scaleBy(double sx, double sy) { cairo_scale(cr_, sx, sy); }

void GraphicsContext::concat(const AffineTransform& t) {
    cairo_matrix_t m = toCairo(t);
    cairo_transform(cr_, &m);
}

AffineTransform GraphicsContext::currentTransform() const {
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    // The cairo matrix includes the device scale set at construction; dividing every entry by
    // scale_ returns points. After translate(10, 0) at scale 2, xx = 2 and x0 = 20 give a = 1 and
    // tx = 10.
    return {m.xx / scale_, m.yx / scale_, m.xy / scale_, m.yy / scale_, m.x0 / scale_, m.y0 / scale_};
}

// Colours stay in State and reach cairo only through setSource at draw time, whereas line width,
// join and cap go straight to cairo and follow its save and restore.
void GraphicsContext::setFillColor(const Color& c) { states_.back().fill = c; }
void GraphicsContext::setStrokeColor(const Color& c) { states_.back().stroke = c; }
void GraphicsContext::setLineWidth(double width) { cairo_set_line_width(cr_, width); }

void GraphicsContext::setLineJoin(LineJoin join) {
    switch (join) {
        case LineJoin::Miter: cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER); break;
        case LineJoin::Round: cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND); break;
        case LineJoin::Bevel: cairo_set_line_join(cr_, CAIRO_LINE_JOIN_BEVEL); break;
    }
}

void GraphicsContext::setLineCap(LineCap cap) {
    switch (cap) {
        case LineCap::Butt: cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT); break;
        case LineCap::Round: cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND); break;
        case LineCap::Square: cairo_set_line_cap(cr_, CAIRO_LINE_CAP_SQUARE); break;
    }
}
void GraphicsContext::setAlpha(double alpha) { states_.back().alpha = std::clamp(alpha, 0.0, 1.0); }
void GraphicsContext::setAntialias(bool on) { cairo_set_antialias(cr_, on ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE); }

void GraphicsContext::setShadow(Size offset, double blur, const Color& color) {
    State& s = states_.back();
    s.shadowOffset = offset;
    s.shadowBlur = std::max(0.0, blur);
    s.shadowColor = color;
}

void GraphicsContext::addPath(const Path& path) {
    // cairo has no arc-to-point operation, so those elements are first turned into lines and arcs.
    Path resolved = path.withArcsResolved();
    for (const auto& e : resolved.elements()) {
        switch (e.op) {
        case Path::Op::Move: cairo_move_to(cr_, e.p[0].x, e.p[0].y); break;
        case Path::Op::Line: cairo_line_to(cr_, e.p[0].x, e.p[0].y); break;
        case Path::Op::Curve: cairo_curve_to(cr_, e.p[0].x, e.p[0].y, e.p[1].x, e.p[1].y, e.p[2].x, e.p[2].y); break;
        case Path::Op::Arc:
            (e.clockwise ? cairo_arc : cairo_arc_negative)(cr_, e.center.x, e.center.y, e.radius, e.start, e.end);
            break;
        case Path::Op::Close: cairo_close_path(cr_); break;
        case Path::Op::ArcToPoint: break;  // resolved into lines and arcs above
        }
    }
}

void GraphicsContext::addRect(const Rect& r) { cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height()); }

void GraphicsContext::setSource(const Color& c) {
    // A plain colour is used when there is no pattern image or it has no pixels.
    if (!c.pattern || c.pattern->pixelWidth() == 0 || c.pattern->pixelHeight() == 0) {
        cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a);
        return;
    }
    const Image& tile = *c.pattern;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>(tile.data())), CAIRO_FORMAT_ARGB32,
        tile.pixelWidth(), tile.pixelHeight(), tile.stride());
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_matrix_t m;
    // The pattern matrix maps user space to pattern space, so scaling by the tile's scale makes a
    // 2× tile repeat every pixelWidth/2 points.
    cairo_matrix_init_scale(&m, tile.scale(), tile.scale());
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_set_source(cr_, pattern);
    // cairo keeps its own references to the pattern and its surface, so ours can go here.
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(surface);
}

void GraphicsContext::drawPath(PathDrawingMode mode) {
    composite([&] {
        // Fills for both fill modes and FillStroke; the preserving calls keep the path so the
        // stroke can follow on the same outline.
        if (mode != PathDrawingMode::Stroke) {
            cairo_set_fill_rule(cr_, mode == PathDrawingMode::EvenOddFill ? CAIRO_FILL_RULE_EVEN_ODD
                                                                         : CAIRO_FILL_RULE_WINDING);
            setSource(states_.back().fill);
            cairo_fill_preserve(cr_);
        }
        if (mode == PathDrawingMode::Stroke || mode == PathDrawingMode::FillStroke) {
            setSource(states_.back().stroke);
            cairo_stroke_preserve(cr_);
        }
    });
    // The path is consumed only here, after any shadow group has been drawn.
    cairo_new_path(cr_);
}

void GraphicsContext::fillRect(const Rect& r) {
    cairo_new_path(cr_);
    addRect(r);
    fillPath();
}

void GraphicsContext::strokeRect(const Rect& r) {
    cairo_new_path(cr_);
    addRect(r);
    strokePath();
}

void GraphicsContext::clearRect(const Rect& r) {
    // The CLEAR operator is scoped by cairo's save and restore, and clearing skips composite, so
    // neither alpha nor shadow applies.
    cairo_save(cr_);
    cairo_new_path(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    addRect(r);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

// cairo_clip intersects the clip with the current path and then clears the path.
void GraphicsContext::clip() { cairo_clip(cr_); }

void GraphicsContext::clipToRect(const Rect& r) {
    cairo_new_path(cr_);
    addRect(r);
    cairo_clip(cr_);
}

void GraphicsContext::drawLinearGradient(const std::vector<GradientStop>& stops, Point start, Point end) {
    cairo_pattern_t* gradient = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    for (const auto& s : stops)
        cairo_pattern_add_color_stop_rgba(gradient, s.location, s.color.r, s.color.g, s.color.b, s.color.a);
    // The gradient paints the whole clip area with nothing past its ends, so callers clip to the
    // region first.
    cairo_pattern_set_extend(gradient, CAIRO_EXTEND_NONE);
    composite([&] {
        cairo_set_source(cr_, gradient);
        cairo_paint(cr_);
    });
    cairo_pattern_destroy(gradient);
}

void GraphicsContext::drawImage(const Image& image, const Rect& rect) {
    double w = image.pixelWidth(), h = image.pixelHeight();
    AffineTransform upright = orientationTransform(image.orientation(), w, h);
    // shown is the bitmap's bounds once upright: a 4×3-pixel Left image shows as 3×4, and drawn
    // into a 30×40 rect fit scales it by 10.
    Rect shown = upright.apply(Rect(0, 0, w, h));
    auto fit = AffineTransform::scale(rect.width() / shown.width(), rect.height() / shown.height())
                   .concat(AffineTransform::translation(rect.x(), rect.y()));
    paintImage(image, upright.concat(fit), rect);
}

void GraphicsContext::drawImagePixels(const Image& image, const Rect& rect) {
    double w = image.pixelWidth(), h = image.pixelHeight();
    // The negative y scale puts pixel row 0 at rect.maxY, so rows run bottom-up.
    paintImage(image, {rect.width() / w, 0, 0, -rect.height() / h, rect.x(), rect.maxY()}, rect);
}

void GraphicsContext::drawImagePart(const Image& image, const Rect& pixels, const Rect& rect) {
    const Rect whole(0, 0, image.pixelWidth(), image.pixelHeight());
    // The requested pixels are clipped to the bitmap; nothing is drawn if no part remains.
    const Rect part = pixels.intersection(whole);
    if (part.isEmpty() || rect.isEmpty()) return;
    paintImage(image,
               AffineTransform::scale(rect.width() / part.width(), rect.height() / part.height())
                   .concat(AffineTransform::translation(rect.x(), rect.y())),
               rect, &part);
}

void GraphicsContext::paintImage(const Image& image, const AffineTransform& pixelsToUser, const Rect& rect,
                                 const Rect* part) {
    // A bitmap without pixels, or an empty rect, draws nothing.
    if (image.pixelWidth() == 0 || image.pixelHeight() == 0 || rect.isEmpty()) return;
    // An opaque image is drawn as such, which spares the compositing its blending.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>(image.data())),
        image.isOpaque() ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, image.pixelWidth(), image.pixelHeight(),
        image.stride());
    if (part) {
        cairo_surface_t* whole = surface;
        surface = cairo_surface_create_for_rectangle(whole, part->x(), part->y(), part->width(), part->height());
        cairo_surface_destroy(whole);  // the part keeps it alive
    }
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    // cairo's pattern matrix maps user space to pattern space, hence the inverse of pixelsToUser.
    cairo_matrix_t m = toCairo(pixelsToUser.inverted());
    cairo_pattern_set_matrix(pattern, &m);
    // Edge pixels repeat outward, so a scaled image keeps hard edges inside its rect.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    // Clears any earlier path so only the rect is filled.
    cairo_new_path(cr_);
    composite([&] {
        cairo_set_source(cr_, pattern);
        addRect(rect);
        cairo_fill(cr_);
    });
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(surface);
}

Size GraphicsContext::drawText(std::string_view text, const Rect& rect, const Font& font, TextAlignment alignment,
                               LineBreakMode mode) {
    return drawText(text, rect, font, alignment, mode, {});
}

Size GraphicsContext::drawText(std::string_view text, const Rect& rect, const Font& font, TextAlignment alignment,
                               LineBreakMode mode, const TextRuns& runs) {
    if (text.empty()) return {};
    bool truncates = mode == LineBreakMode::TruncateHead || mode == LineBreakMode::TruncateMiddle ||
                     mode == LineBreakMode::TruncateTail;
    // The epsilon keeps 40 / 20 at 2 lines even when the division comes out at 1.9999999; at least
    // one line always fits. Only the truncating modes cap the layout at that count.
    int fitting = std::max(1, int(std::floor(rect.height() / font.lineHeight() + 1e-6)));
    PangoLayout* layout =
        TextLayout::prepare(font, text, rect.width(), mode, truncates ? fitting : 0, runs, alignment);
    Size drawn = TextLayout::extent(layout, fitting);
    composite([&] {
        cairo_save(cr_);
        // The clip is set inside cairo_save, so it ends with the text; lines past the rect are
        // hidden.
        clipToRect(rect);
        setSource(states_.back().fill);
        cairo_move_to(cr_, rect.x(), rect.y());
        pango_cairo_show_layout(cr_, layout);
        cairo_restore(cr_);
    });
    // The move to the text's origin is not part of the saved state; left as the current
    // point it would join the next path drawn to the text.
    cairo_new_path(cr_);
    // Clamped to the rect; a width of 0 or less means unconstrained, so the drawn width is kept.
    return {std::min(drawn.width, rect.width() > 0 ? rect.width() : drawn.width), std::min(drawn.height, rect.height())};
}

void GraphicsContext::composite(const std::function<void()>& draw) {
    const State& s = states_.back();
    // A shadow applies whenever its colour has any alpha.
    bool shadow = s.shadowColor.a > 0;
    if (!shadow && s.alpha >= 1) {
        draw();
        return;
    }
    // The group gathers the drawing; the shadow is painted first, beneath it, with its own
    // colour's alpha, and only the layer itself is painted with the state's alpha.
    cairo_push_group(cr_);
    draw();
    cairo_pattern_t* layer = cairo_pop_group(cr_);
    if (shadow) drawShadow(layer);
    cairo_set_source(cr_, layer);
    cairo_paint_with_alpha(cr_, s.alpha);
    cairo_pattern_destroy(layer);
}

void GraphicsContext::drawShadow(cairo_pattern_t* layer) {
    const State& s = states_.back();
    auto [width, height] = targetPixels();

    // The layer's coverage in device pixels.
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    cairo_t* m = cairo_create(mask);
    cairo_matrix_t layerMatrix, identity;
    cairo_pattern_get_matrix(layer, &layerMatrix);
    cairo_matrix_init_identity(&identity);
    // With an identity matrix the layer's pixels land at their device positions in the mask; its
    // own matrix is put back because the same layer is painted onto the target afterwards.
    cairo_pattern_set_matrix(layer, &identity);
    cairo_set_source(m, layer);
    cairo_paint(m);
    cairo_destroy(m);
    cairo_pattern_set_matrix(layer, &layerMatrix);
    paintShadowMask(mask, {}, s.shadowOffset, s.shadowBlur, s.shadowColor);
    cairo_surface_destroy(mask);
}

void GraphicsContext::drawPathShadow(const Path& path, Size offset, double blur, const Color& color) {
    if (color.a <= 0 || path.empty()) return;
    // Only the pixels the blurred path can reach get a mask, not the whole target.
    cairo_new_path(cr_);
    addPath(path);
    const auto [minX, minY, maxX, maxY] = deviceFillBox(cr_);
    // Three box passes spread the coverage by three radii. Coverage farther off the
    // target than the spread and the offset can carry never shows.
    double spread = 3 * std::ceil(std::max(0.0, blur) * scale_ / 2) + 1;
    double reachX = spread + std::abs(offset.width) * scale_, reachY = spread + std::abs(offset.height) * scale_;
    auto [targetWidth, targetHeight] = targetPixels();
    // Grows the path's box by the spread but not beyond the target extended by the reach; a path
    // reaching to x = −100 with reachX 27 starts the mask at −27.
    int left = int(std::floor(std::max(minX - spread, -reachX)));
    int top = int(std::floor(std::max(minY - spread, -reachY)));
    int width = int(std::ceil(std::min(maxX + spread, targetWidth + reachX))) - left;
    int height = int(std::ceil(std::min(maxY + spread, targetHeight + reachY))) - top;
    if (width <= 0 || height <= 0) {
        cairo_new_path(cr_);
        return;
    }
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    cairo_t* m = cairo_create(mask);
    cairo_matrix_t userToDevice;
    cairo_get_matrix(cr_, &userToDevice);
    // Shifting the matrix puts device pixel (left, top) at the mask's pixel (0, 0).
    userToDevice.x0 -= left;
    userToDevice.y0 -= top;
    cairo_set_matrix(m, &userToDevice);
    cairo_path_t* outline = cairo_copy_path(cr_);
    cairo_append_path(m, outline);
    cairo_path_destroy(outline);
    cairo_fill(m);
    cairo_destroy(m);
    cairo_new_path(cr_);
    paintShadowMask(mask, {double(left), double(top)}, offset, blur, color);
    cairo_surface_destroy(mask);
}

ShadowCache::~ShadowCache() {
    if (mask_) cairo_surface_destroy(mask_);
}

void GraphicsContext::drawPathShadow(const Path& path, Size offset, double blur, const Color& color,
                                     ShadowCache& cache) {
    if (color.a <= 0 || path.empty()) return;
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    // The translation splits into whole device pixels and a fraction (x0 = 105.25 gives 105 and
    // 0.25). Only the fraction is part of the cache key, so a shape moved by whole pixels reuses
    // its blurred mask.
    const double wholeX = std::floor(m.x0), wholeY = std::floor(m.y0);
    const double transform[6] = {m.xx, m.yx, m.xy, m.yy, m.x0 - wholeX, m.y0 - wholeY};
    // The mask is rebuilt when the blur, the linear part or fraction of the transform, or the path
    // differs from the cached one.
    if (!cache.mask_ || cache.blur_ != blur || !std::equal(transform, transform + 6, cache.transform_) ||
        !(cache.path_ == path)) {
        if (cache.mask_) cairo_surface_destroy(std::exchange(cache.mask_, nullptr));
        // The whole blurred outline, wherever the target ends: it may be drawn again
        // where more of it shows.
        cairo_matrix_t local = m;
        local.x0 = transform[4];
        local.y0 = transform[5];
        cairo_save(cr_);
        cairo_set_matrix(cr_, &local);
        cairo_new_path(cr_);
        addPath(path);
        const auto [minX, minY, maxX, maxY] = deviceFillBox(cr_);
        const double spread = 3 * std::ceil(std::max(0.0, blur) * scale_ / 2) + 1;
        // Unlike the uncached path, this box is not limited to the target.
        const int left = int(std::floor(minX - spread)), top = int(std::floor(minY - spread));
        const int width = int(std::ceil(maxX + spread)) - left, height = int(std::ceil(maxY + spread)) - top;
        cairo_path_t* outline = width > 0 && height > 0 ? cairo_copy_path(cr_) : nullptr;
        cairo_new_path(cr_);
        cairo_restore(cr_);
        // An empty box leaves nothing cached and draws nothing; cairo's state is already restored.
        if (!outline) return;
        cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
        cairo_t* c = cairo_create(mask);
        cairo_matrix_t shifted = local;
        shifted.x0 -= left;
        shifted.y0 -= top;
        cairo_set_matrix(c, &shifted);
        cairo_append_path(c, outline);
        cairo_path_destroy(outline);
        cairo_fill(c);
        cairo_destroy(c);
        cairo_surface_flush(mask);
        const int radius = int(std::lround(blur * scale_ / 2));
        if (radius > 0)
            boxBlur(cairo_image_surface_get_data(mask), width, height, cairo_image_surface_get_stride(mask), radius);
        cairo_surface_mark_dirty(mask);
        cache.mask_ = mask;
        cache.left_ = left;
        cache.top_ = top;
        cache.path_ = path;
        cache.blur_ = blur;
        std::copy(transform, transform + 6, cache.transform_);
    }
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_set_source_rgba(cr_, color.r, color.g, color.b, color.a);
    // The mask goes at the whole-pixel translation plus its own offset plus the shadow offset in
    // device pixels.
    cairo_mask_surface(cr_, cache.mask_, wholeX + cache.left_ + offset.width * scale_,
                       wholeY + cache.top_ + offset.height * scale_);
    cairo_restore(cr_);
}

void GraphicsContext::paintShadowMask(cairo_surface_t* mask, Point origin, Size offset, double blur,
                                      const Color& color) {
    // cairo requires a flush before its pixels are touched directly and mark_dirty afterwards so
    // it notices the change.
    cairo_surface_flush(mask);
    int radius = int(std::lround(blur * scale_ / 2));
    if (radius > 0)
        boxBlur(cairo_image_surface_get_data(mask), cairo_image_surface_get_width(mask),
                cairo_image_surface_get_height(mask), cairo_image_surface_get_stride(mask), radius);
    cairo_surface_mark_dirty(mask);

    cairo_save(cr_);
    // The identity matrix is needed because origin, offset and mask are all in device pixels.
    cairo_identity_matrix(cr_);
    cairo_set_source_rgba(cr_, color.r, color.g, color.b, color.a);
    cairo_mask_surface(cr_, mask, origin.x + offset.width * scale_, origin.y + offset.height * scale_);
    cairo_restore(cr_);
}

std::pair<int, int> GraphicsContext::targetPixels() const {
    cairo_surface_t* target = cairo_get_target(cr_);
    // Image surfaces report their real pixel size; other targets fall back to the point size times
    // scale, rounded up.
    if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE)
        return {cairo_image_surface_get_width(target), cairo_image_surface_get_height(target)};
    return {int(std::ceil(size_.width * scale_)), int(std::ceil(size_.height * scale_))};
}

Rect GraphicsContext::clipBoundingBox() const {
    double x1, y1, x2, y2;
    cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
    // cairo reports the clip extents in user space, as corners turned here into an origin and a
    // size.
    return {x1, y1, x2 - x1, y2 - y1};
}

void GraphicsContext::beginTransparencyLayer() {
    cairo_push_group(cr_);  // saves the Cairo state, as saveState does
    states_.push_back(states_.back());
}

void GraphicsContext::endTransparencyLayer(double alpha) {
    // With only the base State left the call does nothing; otherwise the pushed State and the
    // group come off together, with the alpha clamped to 0...1.
    if (states_.size() == 1) return;
    states_.pop_back();
    cairo_pop_group_to_source(cr_);
    cairo_paint_with_alpha(cr_, std::clamp(alpha, 0.0, 1.0));
}

}  // namespace kit
