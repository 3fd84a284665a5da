#pragma once
// The view tree. A parent owns its children; the link up is weak. Frames are in the
// superview's coordinates, bounds in the view's own (a scroll view's bounds origin is
// its content offset). Setting geometry or alpha inside an animation sets the model at
// once and records the animation for the renderer; its completion runs on the Clock.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/Clock.h"
#include "kit/ui/Color.h"
#include "kit/ui/Layer.h"
#include "kit/ui/Responder.h"

namespace kit {

class GestureRecognizer;
class GraphicsContext;
class LayoutProperties;
class ViewController;
class Window;

enum class ContentMode {
    ScaleToFill, ScaleAspectFit, ScaleAspectFill, Redraw, Center, Top, Bottom, Left, Right,
    TopLeft, TopRight, BottomLeft, BottomRight
};

enum AutoresizingMask : unsigned {
    AutoresizingNone = 0,
    FlexibleLeftMargin = 1 << 0,
    FlexibleWidth = 1 << 1,
    FlexibleRightMargin = 1 << 2,
    FlexibleTopMargin = 1 << 3,
    FlexibleHeight = 1 << 4,
    FlexibleBottomMargin = 1 << 5,
};

enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

enum AnimationOptions : unsigned {
    AnimationOptionNone = 0,
    AnimationOptionAllowUserInteraction = 1 << 1,
    AnimationOptionBeginFromCurrentState = 1 << 2,
    AnimationOptionRepeat = 1 << 3,
    AnimationOptionAutoreverse = 1 << 4,
    AnimationOptionCurveEaseInOut = 0 << 16,
    AnimationOptionCurveEaseIn = 1 << 16,
    AnimationOptionCurveEaseOut = 2 << 16,
    AnimationOptionCurveLinear = 3 << 16,
};

// A change of a view's content shown as a whole: the view turns over about its vertical
// axis, its left edge or its right edge coming towards the viewer first.
enum class AnimationTransition { None, FlipFromLeft, FlipFromRight };

// One property change recorded by an animation, for the renderer to interpolate.
struct PropertyAnimation {
    std::string property;  // "frame", "bounds", "alpha", "transform", "backgroundColor", "contentOffset"
    std::vector<double> from, to;
    TimeInterval start = 0;     // clock time the change begins (after the delay)
    TimeInterval duration = 0;
    AnimationCurve curve = AnimationCurve::EaseInOut;
    std::string name;           // beginAnimations name, when given
};

class View : public Responder {
    KIT_OBJECT;

protected:
    explicit View(Rect frame = {});

public:
    ~View() override;

    // Geometry.
    // The bounds around the centre through the transform. Under a transform other than
    // the identity, setFrame only sets the centre and the bounds size.
    const Rect& frame() const { return frame_; }
    virtual void setFrame(const Rect& frame);
    Rect bounds() const { return bounds_; }
    virtual void setBounds(const Rect& bounds);
    Point center() const;
    void setCenter(Point center);
    const AffineTransform& transform() const { return transform_; }
    void setTransform(const AffineTransform& t);
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool b) { autoresizesSubviews_ = b; }

    // Appearance.
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    const Color& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const Color& c);
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool b) { clipsToBounds_ = b; setNeedsDisplay(); }
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool b) { opaque_ = b; }
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode m) { contentMode_ = m; setNeedsDisplay(); }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool b) { userInteractionEnabled_ = b; }
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
    void setMultipleTouchEnabled(bool b) { multipleTouchEnabled_ = b; }
    Layer& layer() { return layer_; }
    const Layer& layer() const { return layer_; }
    // Outlet name from a layout file, or a name a screen gives; the driver taps by it.
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    // Accessibility-style label the driver can find a view by (buttons without titles).
    const std::string& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::string s) { accessibilityLabel_ = std::move(s); }
    // What a layout file may set on a view (colour, alpha, layer, ...). Each class
    // that adds properties declares its own and adds them to its base class's.
    static void registerLayoutProperties(LayoutProperties& properties);

    // Hierarchy.
    std::shared_ptr<View> superview() const { return superview_.lock(); }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubview(const std::shared_ptr<View>& view, size_t index);
    void insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling);
    void insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling);
    // Puts these views first among the subviews, in this order (adding those that are
    // not subviews yet), the others after them in the order they had: one pass, for a
    // view that restacks many subviews at once.
    void orderSubviewsFirst(const std::vector<std::shared_ptr<View>>& first);
    void removeFromSuperview();
    // Takes these subviews out in one pass (the others stay in their order), as each
    // one's removeFromSuperview would: for a view that lets many go at once.
    void removeSubviews(const std::vector<std::shared_ptr<View>>& views);
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    bool isDescendantOf(const View* view) const;
    // Depth-first search of this view and its descendants.
    std::shared_ptr<View> viewWithTag(int tag);
    std::shared_ptr<View> viewNamed(const std::string& name);
    std::shared_ptr<Window> window() const;  // the window at the root of the tree, if any
    // Window overrides this, so that the view core finds windows without depending on them.
    virtual bool isWindow() const { return false; }

    // Hooks.
    virtual void willMoveToSuperview(View* newSuperview) {}
    virtual void didMoveToSuperview() {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(View* subview) {}
    virtual void willRemoveSubview(View* subview) {}

    // Layout and drawing.
    void setNeedsLayout() { needsLayout_ = true; }
    void layoutIfNeeded();  // lays out this view and its descendants that need it
    virtual void layoutSubviews() {}
    virtual Size sizeThatFits(Size size) const { return frame_.size; }
    void sizeToFit();
    void setNeedsDisplay();
    // Custom drawing in the view's bounds (badges, placeholders). The default draws nothing.
    virtual void drawRect(GraphicsContext& context, const Rect& rect) {}
    virtual bool hasCustomDrawing() const { return false; }
    // As on the phone, custom drawing runs again only once the view needs display: from
    // its creation and after setNeedsDisplay until the renderer has redrawn its layer's
    // contents. Drawing code that moves other views then runs once, not every frame.
    bool needsDisplay() const { return needsDisplay_; }
    void clearNeedsDisplay() { needsDisplay_ = false; }
    // Bumped at every change that alters what is drawn; the front ends redraw on change.
    static uint64_t displayGeneration();
    // What the class paints of its own around the look every view has (shadow,
    // background colour, layer, border), which the renderer draws. Each runs in the
    // view's bounds space with the bounds shown now. The background: true when the
    // class painted its own in place of the background colour (bars, whose background
    // reaches beyond their bounds).
    virtual bool paintBackground(GraphicsContext& context, const Rect& bounds) const { return false; }
    // Below the subviews: text, images, control faces.
    virtual void paintContent(GraphicsContext& context, const Rect& bounds) const {}
    // Above the subviews: separators over a table's cells.
    virtual void paintOverlay(GraphicsContext& context, const Rect& bounds) const {}
    // False for views that show their subviews in a look of their own.
    virtual bool paintsSubviews() const { return true; }

    // Coordinates and hit testing.
    Point convertPointTo(Point p, const View* view) const;    // nullptr: window coordinates
    Point convertPointFrom(Point p, const View* view) const;
    Rect convertRectTo(const Rect& r, const View* view) const;
    Rect convertRectFrom(const Rect& r, const View* view) const;
    virtual bool pointInside(Point p) const;
    // Deepest visible, interactive view containing the point (in this view's coordinates).
    virtual std::shared_ptr<View> hitTest(Point p);

    // Recognizers of the touches on this view and on its descendants. Adding one that
    // belongs to another view moves it here.
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestureRecognizers_; }

    // The controller whose view this is (set by ViewController), for the responder chain.
    std::shared_ptr<ViewController> viewControllerOwner() const { return controller_.lock(); }
    void setViewControllerOwner(const std::shared_ptr<ViewController>& vc) { controller_ = vc; }
    std::shared_ptr<Responder> nextResponder() const override;

    // Text the driver prints for this view on its `screen` line ("" for none).
    virtual std::string describeText() const { return ""; }
    // Extra state words for the driver ("selected", "highlighted", "disabled"...).
    virtual std::string describeState() const;
    // Whether a tap that lands here does something by itself (an enabled control, a
    // list that selects its rows, a view with an enabled gesture recognizer), rather
    // than passing the touch up to the views around it. The driver prefers such views
    // when a text names several.
    virtual bool reactsToTap() const;

    // Animations. Changes inside `animations` are recorded with the timing; completion
    // (finished = true) runs on the main run loop when delay + duration have passed.
    static void animate(TimeInterval duration, std::function<void()> animations,
                        std::function<void(bool)> completion = nullptr);
    static void animate(TimeInterval duration, TimeInterval delay, unsigned options,
                        std::function<void()> animations, std::function<void(bool)> completion = nullptr);
    // Runs `changes` at once (subviews added, removed, shown) and plays them over `view`
    // as the transition for `duration`; completion as for animate.
    static void transition(View& view, TimeInterval duration, AnimationTransition transition,
                           std::function<void()> changes, std::function<void(bool)> completion = nullptr);
    // The transition playing over this view now; None when none plays.
    AnimationTransition runningTransition() const;
    // The older begin/commit form.
    static void beginAnimations(const std::string& name = "");
    static void setAnimationDuration(TimeInterval d);
    static void setAnimationDelay(TimeInterval d);
    static void setAnimationCurve(AnimationCurve c);
    static void setAnimationDidStop(std::function<void()> callback);
    static void commitAnimations();
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();
    static bool isInsideAnimationBlock();
    // Animations recorded on this view that have not yet ended on the clock.
    std::vector<PropertyAnimation> runningAnimations() const;
    // Removes finished animation records (called by the renderer, or on access).
    void pruneAnimations() const;
    // What is on screen now while an animation runs: the recorded change at the
    // current point of its curve (its start value before a delay has passed), else
    // the model value. The renderer draws these; the driver reads visibility from them.
    double presentationAlpha() const;
    Rect presentationFrame() const;
    // Bounds (a scroll view's offset too) and transform on screen now, likewise.
    Rect presentationBounds() const;
    AffineTransform presentationTransform() const;

protected:
    // For subclasses that animate properties of their own: the change is recorded
    // like a frame's, and its values on screen now read back (nothing when none runs).
    void recordAnimation(const std::string& property, std::vector<double> from, std::vector<double> to);
    std::optional<std::vector<double>> presentationValues(const std::string& property) const;
    virtual void boundsSizeChanged(Size oldSize);  // autoresizes subviews

private:
    // Sets center and bounds together; frame is kept as given when exact (no transform).
    void applyGeometry(Point center, const Rect& bounds, const Rect* exactFrame, const char* property);
    void autoresize(Size oldSpace, Size newSpace);
    static constexpr size_t npos = size_t(-1);
    // Adds the view, or moves it among the subviews, at the index `place` gives: an
    // index of the list without the view, told where the view stands now (npos when it
    // comes from elsewhere).
    void attach(const std::shared_ptr<View>& view, const std::function<size_t(size_t standing)>& place);
    // The root of the tree when it is a window.
    const View* windowRoot() const;
    Point toSuperview(Point p) const;
    Point fromSuperview(Point p) const;
    // from/to nullptr: window coordinates (the root's own).
    static Point convertPoint(Point p, const View* from, const View* to);

    Point center_;
    Rect frame_;
    Rect bounds_;
    AffineTransform transform_;
    unsigned autoresizingMask_ = AutoresizingNone;
    bool autoresizesSubviews_ = true;
    int tag_ = 0;
    double alpha_ = 1;
    bool hidden_ = false;
    Color backgroundColor_ = Color::clear();
    bool clipsToBounds_ = false;
    bool opaque_ = true;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    bool userInteractionEnabled_ = true;
    bool multipleTouchEnabled_ = false;
    bool needsLayout_ = true;
    bool needsDisplay_ = true;
    Layer layer_;
    std::string name_;
    std::string accessibilityLabel_;
    std::weak_ptr<View> superview_;
    std::vector<std::shared_ptr<View>> subviews_;
    std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers_;
    std::weak_ptr<ViewController> controller_;
    mutable std::vector<PropertyAnimation> animations_;
};

}  // namespace kit
