/*
 * Keeps an ordered list of segments, each with a title or an image, an optional fixed width, an
 * enabled flag and the subview that shows it. Setting a title or an image rebuilds that segment's
 * view, and showSelection pushes the highlight state into the views. Geometry comes from
 * segmentWidths, which rectForSegmentAtIndex, segmentAtPoint, layoutSubviews and paintContent all
 * share, so hit areas, subview frames and drawn dividers agree. A tracked touch that ends on an
 * enabled segment other than the selected one, or on any enabled segment when momentary, selects
 * it and sends ValueChanged; selection from code sends nothing.
 */
#include "kit/ui/SegmentedControl.h"

#include <algorithm>
#include <numeric>

#include "kit/ui/Drawing.h"
#include "kit/ui/GraphicsContext.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/LayoutClass.h"

namespace kit {

namespace {

constexpr double segmentPadding = 10;  // each side of a segment's title or image
const Color defaultTint = Color::rgb255(0, 122, 255);

// A layout node lists the titles as "segments".
const LayoutClass<SegmentedControl> segmentedControlLayoutClass("SegmentedControl", [](const Value& node) {
    std::vector<std::string> titles;
    // Each entry of the node's segments array becomes a title through description().
    for (const auto& title : node["segments"].asArray()) titles.push_back(title.description());
    return make<SegmentedControl>(titles);
});

}  // namespace

SegmentedControl::SegmentedControl(Rect frame) : Control(frame) {}

// Only fills in the segment data; the segment views are made in didInit.
SegmentedControl::SegmentedControl(const std::vector<std::string>& titles) {
    segments_.resize(titles.size());
    for (size_t i = 0; i < titles.size(); ++i) segments_[i].title = titles[i];
}

void SegmentedControl::didInit() {
    Control::didInit();
    for (auto& segment : segments_) rebuildSegmentView(segment);
    showSelection();
}

// Replaces the segment's view. The old one leaves the control, and an image gets an ImageView;
// otherwise it gets a tinted Label whose highlighted text turns white over the selected fill.
// Callers that rebuild follow with showSelection to restore the highlight.
void SegmentedControl::rebuildSegmentView(Segment& segment) {
    if (segment.view) segment.view->removeFromSuperview();
    if (segment.image) {
        auto view = make<ImageView>(segment.image);
        view->setContentMode(ContentMode::Center);
        segment.view = view;
    } else {
        auto label = make<Label>();
        label->setText(segment.title);
        label->setFont(Font::systemFont(13));
        label->setTextAlignment(TextAlignment::Center);
        label->setTextColor(tintColor_.value_or(defaultTint));
        label->setHighlightedTextColor(Color::white());
        segment.view = label;
    }
    // Disabled segments show at half alpha, as setEnabled also sets.
    segment.view->setAlpha(segment.enabled ? 1 : 0.5);
    addSubview(segment.view);
    setNeedsLayout();
}

void SegmentedControl::insertSegment(std::string title, ImagePtr image, int index) {
    // Out-of-range indexes clamp: with 3 segments, index 7 inserts at 3 and index -2 inserts at 0.
    index = std::clamp(index, 0, numberOfSegments());
    Segment segment;
    segment.title = std::move(title);
    segment.image = std::move(image);
    // The view is built and added before the segment joins the vector; the Segment, holding its
    // view, is then moved in.
    rebuildSegmentView(segment);
    segments_.insert(segments_.begin() + index, std::move(segment));
    // An insert at or before the selection shifts it, so it stays on the same segment: selected 1
    // with an insert at 1 becomes 2. noSegment (-1) is never shifted, because index is at least 0.
    if (selected_ >= index) ++selected_;
    showSelection();
}

void SegmentedControl::insertSegmentWithTitle(std::string title, int index, bool) {
    insertSegment(std::move(title), nullptr, index);
}

void SegmentedControl::insertSegmentWithImage(ImagePtr image, int index, bool) {
    insertSegment({}, std::move(image), index);
}

void SegmentedControl::removeSegmentAtIndex(int index, bool) {
    if (!validSegment(index)) return;
    segments_[index].view->removeFromSuperview();
    segments_.erase(segments_.begin() + index);
    // Removing the selected segment clears the selection; a selection after the removed segment
    // moves down by one.
    if (selected_ == index) selected_ = noSegment;
    else if (selected_ > index) --selected_;
    setNeedsLayout();
}

void SegmentedControl::removeAllSegments() {
    for (auto& segment : segments_) segment.view->removeFromSuperview();
    segments_.clear();
    selected_ = noSegment;
}

void SegmentedControl::setTitle(std::string title, int segment) {
    if (!validSegment(segment)) return;
    segments_[segment].title = std::move(title);
    // Title and image exclude each other: setting one clears the other, and the view is rebuilt to
    // match.
    segments_[segment].image = nullptr;
    rebuildSegmentView(segments_[segment]);
    showSelection();
}

std::string SegmentedControl::titleForSegmentAtIndex(int segment) const {
    return validSegment(segment) ? segments_[segment].title : "";
}

void SegmentedControl::setImage(ImagePtr image, int segment) {
    if (!validSegment(segment)) return;
    segments_[segment].image = std::move(image);
    segments_[segment].title.clear();
    rebuildSegmentView(segments_[segment]);
    showSelection();
}

ImagePtr SegmentedControl::imageForSegmentAtIndex(int segment) const {
    return validSegment(segment) ? segments_[segment].image : nullptr;
}

void SegmentedControl::setWidth(double width, int segment) {
    if (!validSegment(segment)) return;
    // Negative widths become 0, which means the segment shares the leftover width.
    segments_[segment].width = std::max(0.0, width);
    setNeedsLayout();
}

double SegmentedControl::widthForSegmentAtIndex(int segment) const {
    return validSegment(segment) ? segments_[segment].width : 0;
}

void SegmentedControl::setEnabled(bool enabled, int segment) {
    if (!validSegment(segment)) return;
    segments_[segment].enabled = enabled;
    segments_[segment].view->setAlpha(enabled ? 1 : 0.5);
}

bool SegmentedControl::isEnabledForSegmentAtIndex(int segment) const {
    return validSegment(segment) && segments_[segment].enabled;
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    // Any invalid index, not only -1, clears the selection.
    selected_ = validSegment(index) ? index : noSegment;
    showSelection();
}

void SegmentedControl::setMomentary(bool b) {
    momentary_ = b;
    showSelection();
}

void SegmentedControl::showSelection() {
    for (int i = 0; i < numberOfSegments(); ++i) {
        // A momentary control highlights no view, though selected_ keeps the last tapped index.
        bool lit = i == selected_ && !momentary_;
        if (auto label = std::dynamic_pointer_cast<Label>(segments_[i].view)) label->setHighlighted(lit);
        else if (auto image = std::dynamic_pointer_cast<ImageView>(segments_[i].view)) image->setHighlighted(lit);
    }
    setNeedsDisplay();
}

std::vector<double> SegmentedControl::segmentWidths(double totalWidth) const {
    double fixed = 0;
    int shared = 0;
    for (const auto& segment : segments_) {
        fixed += segment.width;
        if (segment.width == 0) ++shared;
    }
    // Fixed widths are taken first, and the rest is split evenly among width-0 segments. With a
    // total of 300 and widths 100, 0, 0, the other two get 100 each. When the fixed widths exceed
    // the total, shared segments get 0, not a negative width.
    double share = shared ? std::max(0.0, (totalWidth - fixed) / shared) : 0;
    std::vector<double> widths;
    for (const auto& segment : segments_) widths.push_back(segment.width > 0 ? segment.width : share);
    return widths;
}

Rect SegmentedControl::rectForSegmentAtIndex(int segment) const {
    if (!validSegment(segment)) return {};
    auto widths = segmentWidths(bounds().width());
    // A segment's x is the sum of the widths before it: with widths 100, 80 and 120, segment 2
    // starts at 180.
    double x = std::accumulate(widths.begin(), widths.begin() + segment, 0.0);
    return {x, 0, widths[segment], bounds().height()};
}

int SegmentedControl::segmentAtPoint(Point p) const {
    if (!pointInside(p)) return noSegment;
    double x = 0;
    auto widths = segmentWidths(bounds().width());
    for (int i = 0; i < numberOfSegments(); ++i) {
        x += widths[i];
        // Each segment owns the range from its start up to its end: with widths 100 and 80, a
        // point at x 100 falls in segment 1. Points right of the last segment, when fixed widths
        // fall short of the bounds, get noSegment.
        if (p.x < x) return i;
    }
    return noSegment;
}

void SegmentedControl::touchesEnded(const std::vector<Touch>& touches) {
    // A strong reference held for the rest of the call, because the action sent below may drop the
    // last other reference to the control.
    auto keepAlive = weak_from_this().lock();
    // Only a touch the control was tracking counts, and its first touch decides the segment.
    int segment = isTracking() && !touches.empty() ? segmentAtPoint(touches.front().locationIn(this)) : noSegment;
    // Tapping the selected segment again sends nothing, unless the control is momentary; then
    // every tap on an enabled segment sends.
    if (validSegment(segment) && segments_[segment].enabled && (segment != selected_ || momentary_)) {
        setSelectedSegmentIndex(segment);
        sendActionsForControlEvents(ControlEventValueChanged);
    }
    Control::touchesEnded(touches);
}

void SegmentedControl::layoutSubviews() {
    for (int i = 0; i < numberOfSegments(); ++i) segments_[i].view->setFrame(rectForSegmentAtIndex(i));
}

Size SegmentedControl::sizeThatFits(Size) const {
    double fixed = 0, widest = 0;
    int shared = 0;
    for (const auto& segment : segments_) {
        if (segment.width > 0) {
            fixed += segment.width;
            continue;
        }
        ++shared;
        // A segment without its own width needs its content width plus padding on both sides: a
        // title 40 wide needs 60.
        double content = segment.image ? segment.image->size().width : Font::systemFont(13).measure(segment.title).width;
        widest = std::max(widest, content + 2 * segmentPadding);
    }
    // Segments without a width of their own share alike, so the widest sets them all.
    return {fixed + shared * widest, defaultHeight};
}

std::string SegmentedControl::describeState() const {
    // Appends, for example, "segment 2"; with no selection an empty word is passed.
    return withWord(Control::describeState(), selected_ == noSegment ? "" : "segment " + std::to_string(selected_));
}

void SegmentedControl::paintContent(GraphicsContext& g, const Rect& b) const {
    Color tint = tintColor_.value_or(defaultTint);
    // Inset by half a point so the 1-point stroke lies wholly inside the bounds.
    Path outline = Path::roundedRect(b.insetBy(0.5, 0.5), 4);
    // As in showSelection, a momentary control fills no segment.
    int selected = momentary_ ? noSegment : selected_;
    if (selected != noSegment) {
        g.saveState();
        g.addPath(outline);
        // Clipped to the rounded outline so the fill of an end segment follows the corners.
        g.clip();
        g.setFillColor(tint);
        g.fillRect(rectForSegmentAtIndex(selected));
        g.restoreState();
    }
    g.setFillColor(tint);
    // One divider between each pair of neighbours and none after the last: 3 segments get 2
    // dividers, each centred on its boundary.
    for (int i = 0; i + 1 < numberOfSegments(); ++i) {
        Rect segment = rectForSegmentAtIndex(i);
        g.fillRect({segment.maxX() - 0.5, b.y(), 1, b.height()});
    }
    drawing::stroke(g, outline, 1, tint);
}

}  // namespace kit
