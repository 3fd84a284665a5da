/*
 * Holds a view's geometry, its place in the tree of views, and the animations of its properties.
 * Geometry is kept as a centre and bounds with the frame derived through the transform, except
 * that setFrame stores the given frame while the transform is the identity. Subviews are held in
 * back-to-front order, and insertions and moves pass through attach, with will/did hooks in a
 * fixed order. Animatable setters call recordAnimation, which, while a block is open on the
 * process-wide stack, keeps a from/to record that the presentation methods interpolate on the
 * clock.
 */
#include "kit/ui/View.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_set>
#include <atomic>

#include "kit/foundation/RunLoop.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/LayoutClass.h"
#include "kit/ui/LayoutProperties.h"
#include "kit/ui/LayoutValues.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

namespace kit {

namespace {

const LayoutClass<View> viewLayoutClass("View");

// ["flexibleWidth", "flexibleTopMargin"] in a layout file.
std::optional<unsigned> autoresizing(const Value& v) {
    // The whole value is rejected when it is not an array or any entry is not one of the six
    // names; an empty array gives AutoresizingNone, and names are ORed, so repeats do no harm.
    if (!v.isArray()) return std::nullopt;
    static const auto flag = layout::oneOf<unsigned>({{"flexibleLeftMargin", FlexibleLeftMargin},
                                                      {"flexibleWidth", FlexibleWidth},
                                                      {"flexibleRightMargin", FlexibleRightMargin},
                                                      {"flexibleTopMargin", FlexibleTopMargin},
                                                      {"flexibleHeight", FlexibleHeight},
                                                      {"flexibleBottomMargin", FlexibleBottomMargin}});
    unsigned mask = AutoresizingNone;
    for (const auto& item : v.asArray()) {
        auto bit = flag(item);
        if (!bit) return std::nullopt;
        mask |= *bit;
    }
    return mask;
}

// Bumped by every setNeedsDisplay in any view, so displayGeneration tells a caller whether
// anything asked for a redraw since it last looked.
std::atomic<uint64_t> generation{0};

// One open animation block (animate or begin/commit); blocks nest.
struct AnimationBlock {
    TimeInterval duration = 0.2;  // the phone's default for begin/commit
    TimeInterval delay = 0;
    AnimationCurve curve = AnimationCurve::EaseInOut;
    // Copied into each animation recorded in the block; didStop is used only by commitAnimations.
    std::string name;
    std::function<void()> didStop;
};

struct Animations {
    std::vector<AnimationBlock> open;
    bool enabled = true;
};

Animations& animations() {
    static Animations state;
    return state;
}

// Runs when the block's changes have played out on the clock; at once (next turn)
// when nothing plays.
void scheduleEnd(const AnimationBlock& block, std::function<void()> fn) {
    if (!fn) return;
    // With a delay of 0.1 and a duration of 0.3 the callback fires 0.4 seconds later; whether
    // animations are enabled is checked when it is scheduled.
    if (block.duration <= 0 || !animations().enabled) {
        RunLoop::main().post(std::move(fn));
    } else {
        RunLoop::main().postAfter(block.delay + block.duration, std::move(fn));
    }
}

// Properties are flattened in a fixed order, and the presentation methods read them back in that
// same order.
std::vector<double> values(const Rect& r) { return {r.x(), r.y(), r.width(), r.height()}; }
std::vector<double> values(const AffineTransform& t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }
std::vector<double> values(const Color& c) { return {c.r, c.g, c.b, c.a}; }

// Shares the change of the superview's size along one axis among the flexible parts
// (leading margin, size, trailing margin) in proportion to their present lengths.
void resizeAxis(double& origin, double& length, double oldSpace, double newSpace, bool flexLead, bool flexSize,
                bool flexTrail) {
    // A 320-wide superview growing to 480, with a view at x 20, 100 wide, flexible in width and
    // right margin: lead 0, size 100, trail 200, total 300, so the width gains 160 × 100 / 300 ≈
    // 53.3 and the origin stays, the trailing margin taking the rest as it is not stored. Negative
    // parts count as 0, and when all flexible parts are 0 the change is split evenly.
    double delta = newSpace - oldSpace;
    int flexible = flexLead + flexSize + flexTrail;
    if (delta == 0 || flexible == 0) return;
    double lead = flexLead ? std::max(0.0, origin) : 0;
    double size = flexSize ? std::max(0.0, length) : 0;
    double trail = flexTrail ? std::max(0.0, oldSpace - origin - length) : 0;
    double total = lead + size + trail;
    auto share = [&](bool flex, double part) {
        if (!flex) return 0.0;
        return total > 0 ? delta * part / total : delta / flexible;
    };
    origin += share(flexLead, lead);
    length += share(flexSize, size);
}

}  // namespace

View::View(Rect frame) : center_(frame.center()), frame_(frame), bounds_(0, 0, frame.width(), frame.height()) {}

View::~View() = default;

// Geometry.

void View::setFrame(const Rect& frame) {
    // Keeps the bounds origin, so a scrolled view stays scrolled. With the identity transform the
    // given frame is stored as is; with another, the frame's size is taken as the bounds size.
    Rect bounds(bounds_.origin, frame.size);
    applyGeometry(frame.center(), bounds, transform_.isIdentity() ? &frame : nullptr, "frame");
}

void View::setBounds(const Rect& bounds) {
    applyGeometry(center_, bounds, nullptr, "bounds");
}

Point View::center() const { return center_; }

void View::setCenter(Point center) { applyGeometry(center, bounds_, nullptr, "frame"); }

void View::applyGeometry(Point center, const Rect& bounds, const Rect* exactFrame, const char* property) {
    if (center == center_ && bounds == bounds_) return;
    Rect oldFrame = frame_, oldBounds = bounds_;
    center_ = center;
    bounds_ = bounds;
    double w = bounds.width(), h = bounds.height();
    if (exactFrame) {
        frame_ = *exactFrame;
    } else {
        // Bounds 100 × 40 about centre (60, 30) with the identity transform give the frame (10,
        // 10, 100, 40).
        frame_ = transform_.apply(Rect(-w / 2, -h / 2, w, h)).offsetBy(center.x, center.y);
    }
    // setFrame and setCenter record the frame's values and setBounds the bounds', even when
    // setFrame also changed the bounds' size.
    if (std::string_view(property) == "frame") {
        recordAnimation(property, values(oldFrame), values(frame_));
    } else {
        recordAnimation(property, values(oldBounds), values(bounds_));
    }
    setNeedsDisplay();
    if (bounds.origin != oldBounds.origin) setNeedsLayout();  // scrolling lays content out
    // A change of size lays the view out again and lets autoresizing subviews follow.
    if (bounds.size != oldBounds.size) {
        setNeedsLayout();
        boundsSizeChanged(oldBounds.size);
    }
}

void View::setTransform(const AffineTransform& t) {
    if (t == transform_) return;
    auto old = transform_;
    transform_ = t;
    double w = bounds_.width(), h = bounds_.height();
    // Only the frame follows the transform; centre and bounds stay, so no layout is requested.
    frame_ = t.apply(Rect(-w / 2, -h / 2, w, h)).offsetBy(center_.x, center_.y);
    recordAnimation("transform", values(old), values(t));
    setNeedsDisplay();
}

void View::boundsSizeChanged(Size oldSize) {
    if (!autoresizesSubviews_) return;
    // Iterates over a copy, as a subview's setFrame and the hooks it runs may change the list.
    for (const auto& sub : std::vector(subviews_)) sub->autoresize(oldSize, bounds_.size);
}

void View::autoresize(Size oldSpace, Size newSpace) {
    unsigned m = autoresizingMask_;
    if (m == AutoresizingNone) return;
    // Works on the frame in the superview's space, so for a transformed view the adjusted frame
    // size becomes its bounds size through setFrame.
    double x = frame_.x(), y = frame_.y(), w = frame_.width(), h = frame_.height();
    resizeAxis(x, w, oldSpace.width, newSpace.width, m & FlexibleLeftMargin, m & FlexibleWidth,
               m & FlexibleRightMargin);
    resizeAxis(y, h, oldSpace.height, newSpace.height, m & FlexibleTopMargin, m & FlexibleHeight,
               m & FlexibleBottomMargin);
    setFrame({x, y, w, h});
}

// Appearance.

void View::setAlpha(double alpha) {
    // Clamped before the comparison, so setting 1.5 on a view at 1 changes nothing.
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (alpha == alpha_) return;
    recordAnimation("alpha", {alpha_}, {alpha});
    alpha_ = alpha;
    setNeedsDisplay();
}

void View::setHidden(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    setNeedsDisplay();
}

void View::setBackgroundColor(const Color& c) {
    if (c == backgroundColor_) return;
    recordAnimation("backgroundColor", values(backgroundColor_), values(c));
    backgroundColor_ = c;
    setNeedsDisplay();
}

// Hierarchy.

const View* View::windowRoot() const {
    const View* v = this;
    // Climbs to the topmost ancestor; a tree whose root is not a window gives null.
    for (auto parent = superview(); parent; parent = parent->superview()) v = parent.get();
    return v->isWindow() ? v : nullptr;
}

namespace {

void notifyMovedToWindow(View& view) {
    view.didMoveToWindow();
    for (const auto& sub : std::vector(view.subviews())) notifyMovedToWindow(*sub);
}

// A view that leaves its window takes the keyboard focus with it, as on the phone.
void windowChanged(View& view, const View* oldWindow, const View* newWindow) {
    if (oldWindow == newWindow) return;
    if (oldWindow) {
        // The focus is resigned before any didMoveToWindow runs, and only when the moved view or
        // one below it holds it.
        auto focused = std::dynamic_pointer_cast<View>(Responder::currentFirstResponder());
        if (focused && focused->isDescendantOf(&view)) focused->resignFirstResponder();
    }
    notifyMovedToWindow(view);
}

}  // namespace

void View::attach(const std::shared_ptr<View>& view, const std::function<size_t(size_t)>& place) {
    // place gets the view's present index when it is already a subview here, or npos when it comes
    // from elsewhere, and returns the index it should end at; nulls, this view and its ancestors
    // are refused.
    if (!view || view.get() == this || isDescendantOf(view.get())) return;  // no cycles
    auto old = view->superview();
    const View* oldWindow = view->windowRoot();
    if (old.get() == this) {
        // A move among the siblings: the views between its place and the new one shift
        // by one, and no others.
        auto from = std::find(subviews_.begin(), subviews_.end(), view);
        const size_t standing = size_t(from - subviews_.begin());
        // With [A, B, C, D], moving B to index 3 gives [A, C, D, B] and moving C to 0 gives [C, A,
        // B, D]; the target is clamped to the last index, and such a move runs no hooks.
        auto to = subviews_.begin() + std::ptrdiff_t(std::min(place(standing), subviews_.size() - 1));
        if (from < to) std::rotate(from, from + 1, to + 1);
        else if (to < from) std::rotate(to, from, from + 1);
        setNeedsDisplay();
        return;
    }
    // Hooks run in this order: the view's willMoveToSuperview, the old parent's willRemoveSubview,
    // the move, the view's didMoveToSuperview, the window change, then this view's didAddSubview.
    view->willMoveToSuperview(this);
    if (old) {
        old->willRemoveSubview(view.get());
        std::erase(old->subviews_, view);
    }
    subviews_.insert(subviews_.begin() + std::ptrdiff_t(std::min(place(npos), subviews_.size())), view);
    view->superview_ = std::static_pointer_cast<View>(weak_from_this().lock());
    view->didMoveToSuperview();
    windowChanged(*view, oldWindow, windowRoot());
    didAddSubview(view.get());
    setNeedsDisplay();
}

void View::orderSubviewsFirst(const std::vector<std::shared_ptr<View>>& first) {
    // Views not yet here are added at the end first; any that could not be added fail the check
    // below and are left out.
    for (const auto& view : first)
        if (view && view->superview().get() != this) addSubview(view);
    std::unordered_set<const View*> placed;
    std::vector<std::shared_ptr<View>> order;
    order.reserve(subviews_.size());
    // Listed views come first in the order given, repeats skipped, then the others in their
    // present order: [A, B, C] with [C, A] becomes [C, A, B]. Hit testing walks the list from its
    // end, so the listed views end up furthest back.
    for (const auto& view : first)
        if (view && view->superview().get() == this && placed.insert(view.get()).second) order.push_back(view);
    for (const auto& view : subviews_)
        if (!placed.count(view.get())) order.push_back(view);
    if (order == subviews_) return;
    subviews_ = std::move(order);
    setNeedsDisplay();
}

void View::addSubview(const std::shared_ptr<View>& view) {
    // A newcomer goes past the last index; a subview already here goes to the last index, so
    // adding A to [A, B, C] gives [B, C, A].
    attach(view, [this](size_t standing) { return subviews_.size() - (standing != npos ? 1 : 0); });
}

void View::insertSubview(const std::shared_ptr<View>& view, size_t index) {
    // attach clamps the index, and for a present subview it is the index the view ends at.
    attach(view, [index](size_t) { return index; });
}

namespace {

size_t indexOf(const std::vector<std::shared_ptr<View>>& list, const View* view) {
    auto it = std::find_if(list.begin(), list.end(), [view](const auto& v) { return v.get() == view; });
    return size_t(it - list.begin());
}

}  // namespace

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling) {
    attach(view, [this, sibling](size_t standing) {
        const size_t i = indexOf(subviews_, sibling);
        // The sibling's index, less one when the moving view stands before it and so vacates a
        // place: moving A below C in [A, B, C] gives 1 and [B, A, C]. A sibling not found gives
        // the end.
        return i - (standing < i ? 1 : 0);
    });
}

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling) {
    attach(view, [this, sibling](size_t standing) {
        const size_t i = indexOf(subviews_, sibling);
        // An absent sibling puts the view at the end; A above B in [A, B, C] gives 2 − 1 = 1 and
        // [B, A, C].
        if (i == subviews_.size()) return i - (standing != npos ? 1 : 0);
        return i + 1 - (standing < i ? 1 : 0);
    });
}

void View::removeFromSuperview() {
    auto parent = superview();
    if (!parent) return;
    size_t index = indexOf(parent->subviews_, this);
    if (index == parent->subviews_.size()) return;
    auto self = parent->subviews_[index];  // keeps this alive to the end
    const View* oldWindow = windowRoot();
    parent->willRemoveSubview(this);
    willMoveToSuperview(nullptr);
    // Where it was, unless the hooks moved it.
    auto& siblings = parent->subviews_;
    if (index < siblings.size() && siblings[index] == self) siblings.erase(siblings.begin() + std::ptrdiff_t(index));
    else std::erase(siblings, self);
    superview_.reset();
    didMoveToSuperview();
    windowChanged(*this, oldWindow, nullptr);
    parent->setNeedsDisplay();
}

void View::removeSubviews(const std::vector<std::shared_ptr<View>>& views) {
    std::vector<std::pair<std::shared_ptr<View>, const View*>> leaving;  // each with its window
    std::unordered_set<const View*> gone;
    for (const auto& view : views)
        if (view && view->superview().get() == this && gone.insert(view.get()).second)
            leaving.emplace_back(view, view->windowRoot());
    if (leaving.empty()) return;
    // Every will-hook runs before the list changes and every did-hook after, so all the views
    // leave in one pass.
    for (const auto& [view, window] : leaving) {
        willRemoveSubview(view.get());
        view->willMoveToSuperview(nullptr);
    }
    std::erase_if(subviews_, [&](const auto& view) { return gone.count(view.get()) != 0; });
    for (const auto& [view, window] : leaving) {
        view->superview_.reset();
        view->didMoveToSuperview();
        windowChanged(*view, window, nullptr);
    }
    setNeedsDisplay();
}

void View::bringSubviewToFront(const View* view) {
    size_t i = indexOf(subviews_, view);
    if (i == subviews_.size()) return;
    // Moves it to the end, where hit testing tries first, the others keeping their order: bringing
    // B forward in [A, B, C, D] gives [A, C, D, B].
    std::rotate(subviews_.begin() + std::ptrdiff_t(i), subviews_.begin() + std::ptrdiff_t(i) + 1, subviews_.end());
    setNeedsDisplay();
}

void View::sendSubviewToBack(const View* view) {
    size_t i = indexOf(subviews_, view);
    if (i == subviews_.size()) return;
    // Moves it to the start: C in [A, B, C, D] gives [C, A, B, D].
    std::rotate(subviews_.begin(), subviews_.begin() + std::ptrdiff_t(i), subviews_.begin() + std::ptrdiff_t(i) + 1);
    setNeedsDisplay();
}

bool View::isDescendantOf(const View* view) const {
    if (!view) return false;
    if (view == this) return true;
    for (auto parent = superview(); parent; parent = parent->superview())
        if (parent.get() == view) return true;
    return false;
}

std::shared_ptr<View> View::viewWithTag(int tag) {
    // Searches depth first, this view before its subviews and the subviews in order; the first
    // match wins.
    if (tag_ == tag) return std::static_pointer_cast<View>(weak_from_this().lock());
    for (const auto& sub : subviews_)
        if (auto found = sub->viewWithTag(tag)) return found;
    return nullptr;
}

std::shared_ptr<View> View::viewNamed(const std::string& name) {
    if (name_ == name) return std::static_pointer_cast<View>(weak_from_this().lock());
    for (const auto& sub : subviews_)
        if (auto found = sub->viewNamed(name)) return found;
    return nullptr;
}

std::shared_ptr<Window> View::window() const {
    const View* root = windowRoot();
    if (!root) return nullptr;
    // Views are only ever handed out as mutable; the const is this accessor's.
    auto shared = std::const_pointer_cast<Object>(root->weak_from_this().lock());
    return std::static_pointer_cast<Window>(shared);
}

// Layout and drawing.

void View::layoutIfNeeded() {
    // The flag is cleared before layoutSubviews, so a setNeedsLayout made during it stays set for
    // the next pass; subviews are visited either way, each checking its own flag.
    if (needsLayout_) {
        needsLayout_ = false;
        layoutSubviews();
    }
    for (const auto& sub : std::vector(subviews_)) sub->layoutIfNeeded();
}

void View::sizeToFit() { setFrame(Rect(frame_.origin, sizeThatFits(bounds_.size))); }

void View::setNeedsDisplay() {
    needsDisplay_ = true;
    ++generation;
}

uint64_t View::displayGeneration() { return generation; }

// Coordinates and hit testing.

Point View::toSuperview(Point p) const {
    // Without a transform a point moves by the frame origin less the bounds origin: frame at (10,
    // 20) and bounds origin (0, 100) turn (5, 150) into (15, 70). With one, the point is taken
    // from the bounds' middle, transformed and placed about the centre.
    if (transform_.isIdentity()) return {p.x - bounds_.x() + frame_.x(), p.y - bounds_.y() + frame_.y()};
    Point t = transform_.apply(Point{p.x - bounds_.midX(), p.y - bounds_.midY()});
    return {center_.x + t.x, center_.y + t.y};
}

Point View::fromSuperview(Point p) const {
    if (transform_.isIdentity()) return {p.x - frame_.x() + bounds_.x(), p.y - frame_.y() + bounds_.y()};
    Point t = transform_.inverted().apply(Point{p.x - center_.x, p.y - center_.y});
    return {t.x + bounds_.midX(), t.y + bounds_.midY()};
}

Point View::convertPoint(Point p, const View* from, const View* to) {
    // Up from `from` to the nearest view that holds `to` (or to the root), then down.
    std::vector<const View*> down;
    // down holds `to` and each of its ancestors up to the root.
    for (const View* v = to; v;) {
        down.push_back(v);
        auto parent = v->superview();
        v = parent.get();
    }
    for (const View* v = from;;) {
        // When `from` is null or the climb passes the root, the point is already in root space, so
        // the root is not descended through.
        if (!v) {
            if (!down.empty()) down.pop_back();  // the root's own space is the window's
            break;
        }
        auto it = std::find(down.begin(), down.end(), v);
        // The shared ancestor and those above it are dropped, leaving the views between it and
        // `to`, entered from the top down.
        if (it != down.end()) {
            down.erase(it, down.end());
            break;
        }
        auto parent = v->superview();
        if (parent) p = v->toSuperview(p);
        v = parent.get();
    }
    for (auto it = down.rbegin(); it != down.rend(); ++it) p = (*it)->fromSuperview(p);
    return p;
}

Point View::convertPointTo(Point p, const View* view) const { return convertPoint(p, this, view); }

Point View::convertPointFrom(Point p, const View* view) const { return convertPoint(p, view, this); }

namespace {

template <class Convert>
Rect convertCorners(const Rect& r, Convert convert) {
    // Converts all four corners and returns the box around them, so a rotated rectangle comes back
    // as its enclosing upright one.
    Point corners[] = {convert(Point{r.minX(), r.minY()}), convert(Point{r.maxX(), r.minY()}),
                       convert(Point{r.minX(), r.maxY()}), convert(Point{r.maxX(), r.maxY()})};
    double x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const auto& c : corners) {
        x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

Rect View::convertRectTo(const Rect& r, const View* view) const {
    return convertCorners(r, [&](Point p) { return convertPointTo(p, view); });
}

Rect View::convertRectFrom(const Rect& r, const View* view) const {
    return convertCorners(r, [&](Point p) { return convertPointFrom(p, view); });
}

bool View::pointInside(Point p) const { return bounds_.contains(p); }

std::shared_ptr<View> View::hitTest(Point p) {
    // A hidden, nearly transparent (alpha below 0.01) or non-interacting view, or one the point
    // misses, refuses its whole subtree, so subviews outside its bounds cannot be hit.
    if (hidden_ || alpha_ < 0.01 || !userInteractionEnabled_ || !pointInside(p)) return nullptr;
    // Front to back: the last subview is tried first, over a reversed copy.
    for (const auto& sub : std::vector(subviews_.rbegin(), subviews_.rend()))
        if (auto hit = sub->hitTest(sub->fromSuperview(p))) return hit;
    return std::static_pointer_cast<View>(weak_from_this().lock());
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    // A recognizer already here is left as is; one on another view leaves that view first.
    if (!recognizer || recognizer->view().get() == this) return;
    if (auto previous = recognizer->view()) previous->removeGestureRecognizer(recognizer.get());
    recognizer->view_ = std::static_pointer_cast<View>(weak_from_this().lock());
    gestureRecognizers_.push_back(recognizer);
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
    auto it = std::find_if(gestureRecognizers_.begin(), gestureRecognizers_.end(),
                           [recognizer](const auto& r) { return r.get() == recognizer; });
    if (it == gestureRecognizers_.end()) return;
    (*it)->view_.reset();
    gestureRecognizers_.erase(it);
}

std::shared_ptr<Responder> View::nextResponder() const {
    if (auto controller = viewControllerOwner()) return controller;
    return superview();
}

std::string View::describeState() const { return ""; }

bool View::reactsToTap() const {
    return std::any_of(gestureRecognizers_.begin(), gestureRecognizers_.end(),
                       [](const auto& recognizer) { return recognizer->isEnabled(); });
}

// Animations.

void View::animate(TimeInterval duration, std::function<void()> changes, std::function<void(bool)> completion) {
    animate(duration, 0, AnimationOptionNone, std::move(changes), std::move(completion));
}

void View::animate(TimeInterval duration, TimeInterval delay, unsigned options, std::function<void()> changes,
                   std::function<void(bool)> completion) {
    AnimationBlock block;
    block.duration = duration;
    block.delay = delay;
    // Bits 16 and 17 of options choose the curve, as the enum's value of that number.
    block.curve = AnimationCurve((options >> 16) & 3);
    // changes run synchronously between push and pop, so each animatable setter they call records
    // with this block, an inner block shadowing an outer one.
    animations().open.push_back(block);
    if (changes) changes();
    animations().open.pop_back();
    // Completion always gets true, after the delay and duration, or next turn when nothing plays.
    if (completion) scheduleEnd(block, [completion = std::move(completion)] { completion(true); });
}

namespace {

// How a transition is kept among a view's animations: a turn from 0 to 1.
const char* transitionProperty(AnimationTransition transition) {
    switch (transition) {
        case AnimationTransition::FlipFromLeft: return "flipFromLeft";
        case AnimationTransition::FlipFromRight: return "flipFromRight";
        case AnimationTransition::None: break;
    }
    return "";
}

}  // namespace

void View::transition(View& view, TimeInterval duration, AnimationTransition transition,
                      std::function<void()> changes, std::function<void(bool)> completion) {
    // The changes run first and push no block of their own, so they animate only inside a block
    // opened around this call.
    if (changes) changes();
    AnimationBlock block;
    block.duration = duration;
    // A flip is recorded only when it will play; an earlier flip on the view is dropped, and the
    // new turn starts now with no delay on an ease-in-out curve.
    if (transition != AnimationTransition::None && duration > 0 && animations().enabled) {
        view.pruneAnimations();
        const std::string property = transitionProperty(transition);
        std::erase_if(view.animations_, [](const PropertyAnimation& a) {
            return a.property == "flipFromLeft" || a.property == "flipFromRight";
        });
        view.animations_.push_back({property, {0}, {1}, Clock::currentTime(), duration, AnimationCurve::EaseInOut, {}});
        view.setNeedsDisplay();
    }
    // block keeps no delay, so completion comes after the duration, or next turn when the flip
    // does not play.
    if (completion) scheduleEnd(block, [completion = std::move(completion)] { completion(true); });
}

AnimationTransition View::runningTransition() const {
    pruneAnimations();
    for (auto it = animations_.rbegin(); it != animations_.rend(); ++it) {
        if (it->property == "flipFromLeft") return AnimationTransition::FlipFromLeft;
        if (it->property == "flipFromRight") return AnimationTransition::FlipFromRight;
    }
    return AnimationTransition::None;
}

void View::beginAnimations(const std::string& name) {
    AnimationBlock block;
    block.name = name;
    animations().open.push_back(std::move(block));
}

void View::setAnimationDuration(TimeInterval d) {
    // Each recorded animation copies duration, delay and curve when its change is made, so these
    // setters affect only later changes; with no open block they do nothing.
    if (!animations().open.empty()) animations().open.back().duration = d;
}

void View::setAnimationDelay(TimeInterval d) {
    if (!animations().open.empty()) animations().open.back().delay = d;
}

void View::setAnimationCurve(AnimationCurve c) {
    if (!animations().open.empty()) animations().open.back().curve = c;
}

void View::setAnimationDidStop(std::function<void()> callback) {
    if (!animations().open.empty()) animations().open.back().didStop = std::move(callback);
}

void View::commitAnimations() {
    if (animations().open.empty()) return;
    AnimationBlock block = std::move(animations().open.back());
    animations().open.pop_back();
    // didStop is timed from the commit with the block's final delay and duration.
    scheduleEnd(block, std::move(block.didStop));
}

void View::setAnimationsEnabled(bool enabled) { animations().enabled = enabled; }

bool View::areAnimationsEnabled() { return animations().enabled; }

bool View::isInsideAnimationBlock() { return !animations().open.empty(); }

void View::recordAnimation(const std::string& property, std::vector<double> from, std::vector<double> to) {
    const auto& state = animations();
    if (state.open.empty() || !state.enabled) {
        // A change made without animation shows at once: a slide or fade still in
        // flight must not keep drawing the value it was heading for (a bar slid out
        // and at once put back stays in place).
        std::erase_if(animations_, [&](const PropertyAnimation& a) {
            // Setting bounds directly also ends an in-flight contentOffset animation, which
            // presentationBounds would otherwise keep using for the origin.
            return a.property == property || (property == "bounds" && a.property == "contentOffset");
        });
        return;
    }
    pruneAnimations();
    const AnimationBlock& block = state.open.back();
    // A new animation of a property takes over from the one in flight.
    std::erase_if(animations_, [&](const PropertyAnimation& a) { return a.property == property; });
    // The start is now plus the block's delay, so a delayed animation shows its from values until
    // then.
    animations_.push_back({property, std::move(from), std::move(to), Clock::currentTime() + block.delay,
                           block.duration, block.curve, block.name});
}

std::vector<PropertyAnimation> View::runningAnimations() const {
    pruneAnimations();
    return animations_;
}

void View::pruneAnimations() const {
    TimeInterval now = Clock::currentTime();
    // Finished means start plus duration at or before now, so one of duration 0 goes at the first
    // prune once its start has come.
    std::erase_if(animations_, [now](const PropertyAnimation& a) { return a.start + a.duration <= now; });
}

namespace {

// t runs from 0 to 1; ease-in-out gives 0.125 at 0.25 and 0.875 at 0.75, its halves mirrored, and
// ease-out gives 0.75 at 0.5. An unlisted value is linear.
double curveProgress(AnimationCurve curve, double t) {
    switch (curve) {
        case AnimationCurve::Linear: return t;
        case AnimationCurve::EaseIn: return t * t;
        case AnimationCurve::EaseOut: return t * (2 - t);
        case AnimationCurve::EaseInOut: return t < 0.5 ? 2 * t * t : -1 + (4 - 2 * t) * t;
    }
    return t;
}

// The in-flight values of a property, or nothing when no animation of it runs.
std::optional<std::vector<double>> inFlight(const std::vector<PropertyAnimation>& animations,
                                            const std::string& property) {
    TimeInterval now = Clock::currentTime();
    // The newest matching animation wins; ones whose value lists differ in size are skipped. From
    // 0 to 1 over 0.4 seconds, 0.1 seconds in on a linear curve, gives 0.25. One past its end
    // gives its to values, so callers prune first.
    for (auto it = animations.rbegin(); it != animations.rend(); ++it) {
        if (it->property != property || it->from.size() != it->to.size()) continue;
        if (now < it->start) return it->from;
        double t = it->duration > 0 ? std::min(1.0, (now - it->start) / it->duration) : 1.0;
        double p = curveProgress(it->curve, t);
        std::vector<double> v(it->from.size());
        for (size_t i = 0; i < v.size(); ++i) v[i] = it->from[i] + (it->to[i] - it->from[i]) * p;
        return v;
    }
    return std::nullopt;
}

}  // namespace

double View::presentationAlpha() const {
    pruneAnimations();
    auto v = inFlight(animations_, "alpha");
    return v && v->size() == 1 ? (*v)[0] : alpha_;
}

Rect View::presentationFrame() const {
    pruneAnimations();
    auto v = inFlight(animations_, "frame");
    // Only a frame animation is shown; bounds and transform animations do not move this frame.
    return v && v->size() == 4 ? Rect((*v)[0], (*v)[1], (*v)[2], (*v)[3]) : frame_;
}

Rect View::presentationBounds() const {
    pruneAnimations();
    Rect shown = bounds_;
    if (auto v = inFlight(animations_, "bounds"); v && v->size() == 4) shown = Rect((*v)[0], (*v)[1], (*v)[2], (*v)[3]);
    // A two-value contentOffset animation overrides the origin of whichever bounds were chosen.
    if (auto v = inFlight(animations_, "contentOffset"); v && v->size() == 2) shown.origin = Point((*v)[0], (*v)[1]);
    return shown;
}

std::optional<std::vector<double>> View::presentationValues(const std::string& property) const {
    pruneAnimations();
    return inFlight(animations_, property);
}

AffineTransform View::presentationTransform() const {
    pruneAnimations();
    auto v = inFlight(animations_, "transform");
    AffineTransform shown = v && v->size() == 6 ? AffineTransform{(*v)[0], (*v)[1], (*v)[2], (*v)[3], (*v)[4], (*v)[5]}
                                                : transform_;
    // A flip seen head-on: the view narrows to its edge halfway through and widens again.
    for (const char* flip : {"flipFromLeft", "flipFromRight"}) {
        // The flip scales only the width, by |cos(π × turn)|: 1 at start and end, the floor of
        // 0.02 halfway, never 0; flipFromLeft is checked first.
        if (auto turn = inFlight(animations_, flip); turn && turn->size() == 1)
            return shown.scaled(std::max(0.02, std::abs(std::cos(M_PI * (*turn)[0]))), 1);
    }
    return shown;
}

void View::registerLayoutProperties(LayoutProperties& p) {
    p.add<View>("backgroundColor", layout::color, &View::setBackgroundColor);
    p.add<View>("alpha", layout::number, &View::setAlpha);
    p.add<View>("hidden", layout::boolean, &View::setHidden);
    p.add<View>("tag", layout::integer, &View::setTag);
    p.add<View>("clipsToBounds", layout::boolean, &View::setClipsToBounds);
    p.add<View>("userInteractionEnabled", layout::boolean, &View::setUserInteractionEnabled);
    p.add<View>("accessibilityLabel", layout::text, &View::setAccessibilityLabel);
    p.add<View>("contentMode",
                layout::oneOf<ContentMode>({{"scaleToFill", ContentMode::ScaleToFill},
                                            {"scaleAspectFit", ContentMode::ScaleAspectFit},
                                            {"scaleAspectFill", ContentMode::ScaleAspectFill},
                                            {"redraw", ContentMode::Redraw},
                                            {"center", ContentMode::Center},
                                            {"top", ContentMode::Top},
                                            {"bottom", ContentMode::Bottom},
                                            {"left", ContentMode::Left},
                                            {"right", ContentMode::Right},
                                            {"topLeft", ContentMode::TopLeft},
                                            {"topRight", ContentMode::TopRight},
                                            {"bottomLeft", ContentMode::BottomLeft},
                                            {"bottomRight", ContentMode::BottomRight}}),
                &View::setContentMode);
    p.add<View>("autoresizingMask", autoresizing, &View::setAutoresizingMask);
    // These three set the layer's fields directly, recording no animation and asking for no
    // redraw.
    p.add<View>("cornerRadius", layout::number, [](View& v, double r) { v.layer().cornerRadius = r; });
    p.add<View>("borderWidth", layout::number, [](View& v, double w) { v.layer().borderWidth = w; });
    p.add<View>("borderColor", layout::color, [](View& v, const Color& c) { v.layer().borderColor = c; });
}

}  // namespace kit
