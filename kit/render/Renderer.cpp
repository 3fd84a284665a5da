#include "kit/render/Renderer.h"

#include <cmath>
#include <vector>

#include "kit/ui/Application.h"
#include "kit/ui/GraphicsContext.h"
#include "kit/ui/StatusBarNotice.h"
#include "kit/ui/Window.h"

namespace kit::render {

namespace {

bool finite(const Rect& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

Path outline(const Layer& layer, const Rect& b) {
    return layer.cornerRadius > 0 ? Path::roundedRect(b, layer.cornerRadius) : Path::rect(b);
}

// The shadow falls from the shadow path, else from the layer's shape, else from its
// background; a layer with none of them has nothing here to cast it.
void drawShadow(const Layer& layer, const Rect& b, const Color& background, GraphicsContext& g) {
    if (layer.shadowOpacity <= 0 || layer.shadowColor.isClear()) return;
    const Path* shape = layer.shadowPath ? &*layer.shadowPath : layer.path ? &*layer.path : nullptr;
    Path filled;
    if (!shape && !background.isClear()) {
        filled = outline(layer, b);
        shape = &filled;
    }
    if (!shape) return;
    Color color = layer.shadowColor.withAlpha(layer.shadowColor.a * layer.shadowOpacity);
    g.drawPathShadow(*shape, layer.shadowOffset, layer.shadowRadius, color);
}

void fillBackground(const Layer& layer, const Rect& b, const Color& background, GraphicsContext& g) {
    if (background.isClear()) return;
    g.setFillColor(background);
    if (layer.cornerRadius > 0) {
        g.addPath(outline(layer, b));
        g.fillPath();
    } else {
        g.fillRect(b);
    }
}

void drawShape(const Layer& layer, GraphicsContext& g) {
    if (!layer.path) return;
    if (!layer.fillColor.isClear()) {
        g.setFillColor(layer.fillColor);
        g.addPath(*layer.path);
        g.fillPath();
    }
    if (!layer.strokeColor.isClear() && layer.lineWidth > 0) {
        g.setLineWidth(layer.lineWidth);
        g.setStrokeColor(layer.strokeColor);
        g.addPath(*layer.path);
        g.strokePath();
    }
}

void clipTo(const Layer& layer, const Rect& b, GraphicsContext& g) {
    if (layer.cornerRadius > 0) {
        g.addPath(outline(layer, b));
        g.clip();
    } else {
        g.clipToRect(b);
    }
}

// Inside the bounds and over everything else of the layer, sublayers included.
void drawBorder(const Layer& layer, const Rect& b, GraphicsContext& g) {
    double w = layer.borderWidth;
    if (w <= 0 || layer.borderColor.isClear()) return;
    Rect inner = b.insetBy(w / 2, w / 2);
    g.setLineWidth(w);
    g.setStrokeColor(layer.borderColor);
    g.addPath(layer.cornerRadius > 0 ? Path::roundedRect(inner, std::max(0.0, layer.cornerRadius - w / 2))
                                     : Path::rect(inner));
    g.strokePath();
}

void drawSublayer(const Layer& layer, GraphicsContext& g) {
    if (layer.hidden || layer.opacity <= 0 || !finite(layer.frame)) return;
    Rect b({}, layer.frame.size);
    g.saveState();
    g.translate(layer.frame.x(), layer.frame.y());
    bool group = layer.opacity < 1;
    if (group) g.beginTransparencyLayer();
    if (!layer.masksToBounds) drawShadow(layer, b, layer.backgroundColor, g);
    fillBackground(layer, b, layer.backgroundColor, g);
    drawShape(layer, g);
    g.saveState();
    if (layer.masksToBounds) clipTo(layer, b, g);
    for (const auto& sublayer : layer.sublayers) drawSublayer(*sublayer, g);
    g.restoreState();
    drawBorder(layer, b, g);
    if (group) g.endTransparencyLayer(layer.opacity);
    g.restoreState();
}

// The bounds on screen now; a frame animation in flight carries the size with it.
Rect shownBounds(const View& view) {
    Rect bounds = view.presentationBounds();
    Rect frame = view.presentationFrame();
    if (view.presentationTransform().isIdentity() && frame.size != view.frame().size) bounds.size = frame.size;
    return bounds;
}

// Whether the view's place on screen can be drawn at all. A transform that flattens the
// view (a scale of 0, or the midpoint of a flip, where the interpolated matrix passes
// through zero) shows nothing; a frame that is not a number lies nowhere.
// Either, handed to the drawing context, would leave it unable to draw anything more
// of the frame, so such a view is left out instead.
bool placeable(const Rect& frame, const Rect& bounds, const AffineTransform& t) {
    double determinant = t.a * t.d - t.b * t.c;
    return finite(frame) && finite(bounds) && std::isfinite(t.tx) && std::isfinite(t.ty) &&
           std::isfinite(determinant) && determinant != 0;
}

// Moves the context from the superview's space into the view's bounds space.
void enterBounds(const View& view, const Rect& bounds, GraphicsContext& context) {
    Rect frame = view.presentationFrame();
    AffineTransform transform = view.presentationTransform();
    if (transform.isIdentity()) {
        context.translate(frame.x() - bounds.x(), frame.y() - bounds.y());
        return;
    }
    Point center = frame.center();
    context.translate(center.x, center.y);
    context.concat(transform);
    context.translate(-bounds.width() / 2 - bounds.x(), -bounds.height() / 2 - bounds.y());
}

// Shadow, then the background (or the class's own), then a shape layer's path.
void drawLayerBackground(const View& view, const Rect& bounds, GraphicsContext& context) {
    const Layer& layer = view.layer();
    const Color& background = view.backgroundColor().isClear() ? layer.backgroundColor : view.backgroundColor();
    // As on the phone, a layer that clips to its bounds clips its own shadow away too.
    if (!view.clipsToBounds() && !layer.masksToBounds) drawShadow(layer, bounds, background, context);
    if (!view.paintBackground(context, bounds)) fillBackground(layer, bounds, background, context);
    drawShape(layer, context);
}

// The view's custom drawing, kept as its layer's contents and drawn again only when the
// view needs display or its size or the scale has changed.
void drawContents(View& view, const Rect& shown, GraphicsContext& context) {
    Rect bounds = view.bounds();
    if (bounds.isEmpty()) return;
    double scale = context.scale();
    auto& contents = view.layer().contents;
    bool current = contents && !view.needsDisplay() && contents->scale() == scale &&
                   contents->pixelWidth() == std::lround(bounds.width() * scale) &&
                   contents->pixelHeight() == std::lround(bounds.height() * scale);
    if (!current) {
        contents = GraphicsContext::render(bounds.size, scale, [&](GraphicsContext& layer) {
            layer.translate(-bounds.x(), -bounds.y());
            view.drawRect(layer, bounds);
        });
        view.clearNeedsDisplay();
    }
    // While the bounds animate the picture stretches over them, as a layer's contents do.
    context.drawImage(*contents, shown);
}

}  // namespace

std::shared_ptr<Image> Renderer::renderWindow(const Window& window, double scale) {
    Size size = window.bounds().size;
    int width = int(std::lround(size.width * scale)), height = int(std::lround(size.height * scale));
    bool reusable = frame_ && frame_.use_count() == 1 && frame_->pixelWidth() == width &&
                    frame_->pixelHeight() == height && frame_->scale() == scale;
    if (!reusable) frame_ = std::make_shared<Image>(width, height, scale);
    GraphicsContext context(*frame_);
    drawWindow(window, context);
    return frame_;
}

void Renderer::drawWindow(const Window& window, GraphicsContext& context) {
    // Laying out and running the views' own drawing code are part of showing a frame,
    // as on the phone; the window is only read otherwise.
    auto& root = const_cast<Window&>(window);
    root.layoutIfNeeded();
    Size screen = window.bounds().size;
    context.setFillColor(Color::black());  // the screen where nothing is drawn
    context.fillRect({{}, screen});
    drawView(root, context);

    auto& application = Application::shared();
    if (!application.isStatusBarHidden())
        statusBar_.draw(context, {screen.width, Device::current().statusBarHeight}, application.statusBarStyle());
    // A notice covers the status bar whether it shows or not, as the phone's does.
    if (const std::string& notice = StatusBarNotice::text(); !notice.empty()) {
        const double height = Device::current().statusBarHeight;
        context.setFillColor(Color::black());
        context.fillRect({0, 0, screen.width, height});
        const Font font = Font::systemFont(12);
        context.setFillColor(Color::white());
        context.drawText(notice, {0, (height - font.lineHeight()) / 2, screen.width, font.lineHeight()}, font,
                         TextAlignment::Center, LineBreakMode::TruncateTail);
    }
    if (!window.isKeyWindow()) return;
    for (const auto& alert : std::vector(application.visibleAlerts())) {
        alert->layoutIfNeeded();
        drawView(*alert, context);
    }
}

bool Renderer::writePNG(const Window& window, const std::string& path) {
    return renderWindow(window)->writePNG(path);
}

void Renderer::drawView(View& view, GraphicsContext& context) {
    const Layer& layer = view.layer();
    if (view.isHidden() || layer.hidden) return;
    double alpha = view.presentationAlpha() * layer.opacity;
    if (alpha <= 0) return;
    Rect bounds = shownBounds(view);
    if (!placeable(view.presentationFrame(), bounds, view.presentationTransform())) return;
    bool clips = view.clipsToBounds() || layer.masksToBounds;

    context.saveState();
    enterBounds(view, bounds, context);
    // A clipped view wholly outside what can still be drawn adds nothing.
    if (clips && !context.clipBoundingBox().intersects(bounds)) {
        context.restoreState();
        return;
    }
    // Below full alpha the view and its subviews fade as one picture.
    bool group = alpha < 1;
    if (group) context.beginTransparencyLayer();
    drawLayerBackground(view, bounds, context);

    context.saveState();
    if (clips) clipTo(layer, bounds, context);
    if (view.hasCustomDrawing()) drawContents(view, bounds, context);
    view.paintContent(context, bounds);
    if (view.paintsSubviews())
        for (const auto& subview : std::vector(view.subviews())) drawView(*subview, context);
    view.paintOverlay(context, bounds);
    for (const auto& sublayer : layer.sublayers) drawSublayer(*sublayer, context);
    context.restoreState();

    drawBorder(layer, bounds, context);
    if (group) context.endTransparencyLayer(alpha);
    context.restoreState();
}

}  // namespace kit::render
