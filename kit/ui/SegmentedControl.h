#pragma once
// A row of segments, each a title or an image. The segments are subviews (a Label or
// an ImageView each) so the driver can find them by title; a tap on one selects it and
// sends ValueChanged.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/ui/Control.h"
#include "kit/ui/Image.h"

namespace kit {

enum class SegmentedControlStyle { Plain, Bordered, Bar, Bezeled };

class SegmentedControl : public Control {
    KIT_OBJECT;

public:
    static constexpr int noSegment = -1;
    static constexpr double defaultHeight = 29;

protected:
    explicit SegmentedControl(Rect frame = {});
    explicit SegmentedControl(const std::vector<std::string>& titles);

public:
    void didInit() override;  // makes the segment views

    int numberOfSegments() const { return static_cast<int>(segments_.size()); }
    // Indexes beyond the end insert at the end.
    void insertSegmentWithTitle(std::string title, int index, bool animated = false);
    void insertSegmentWithImage(ImagePtr image, int index, bool animated = false);
    void removeSegmentAtIndex(int index, bool animated = false);
    void removeAllSegments();
    void setTitle(std::string title, int segment);
    std::string titleForSegmentAtIndex(int segment) const;
    void setImage(ImagePtr image, int segment);
    ImagePtr imageForSegmentAtIndex(int segment) const;
    // 0: share the width left by segments with a fixed width.
    void setWidth(double width, int segment);
    double widthForSegmentAtIndex(int segment) const;
    using Control::setEnabled;
    void setEnabled(bool enabled, int segment);
    bool isEnabledForSegmentAtIndex(int segment) const;

    int selectedSegmentIndex() const { return selected_; }
    // From code: no ValueChanged. Out of range: noSegment.
    void setSelectedSegmentIndex(int index);
    // A momentary control sends the event but shows no segment as selected.
    bool isMomentary() const { return momentary_; }
    void setMomentary(bool b);
    SegmentedControlStyle segmentedControlStyle() const { return style_; }
    void setSegmentedControlStyle(SegmentedControlStyle s) { style_ = s; setNeedsDisplay(); }
    const std::optional<Color>& tintColor() const { return tintColor_; }
    void setTintColor(std::optional<Color> c) { tintColor_ = std::move(c); setNeedsDisplay(); }

    Rect rectForSegmentAtIndex(int segment) const;  // in bounds
    int segmentAtPoint(Point p) const;              // noSegment when outside

    void touchesEnded(const std::vector<Touch>& touches) override;
    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;
    std::string describeState() const override;  // adds "segment N" for the selection
    // The rounded outline in the tint, dividers and the selected segment filled.
    void paintContent(GraphicsContext& context, const Rect& bounds) const override;

private:
    struct Segment {
        std::string title;
        ImagePtr image;
        double width = 0;
        bool enabled = true;
        std::shared_ptr<View> view;
    };
    void insertSegment(std::string title, ImagePtr image, int index);
    void rebuildSegmentView(Segment& segment);
    void showSelection();
    bool validSegment(int segment) const { return segment >= 0 && segment < numberOfSegments(); }
    std::vector<double> segmentWidths(double totalWidth) const;

    std::vector<Segment> segments_;
    int selected_ = noSegment;
    bool momentary_ = false;
    SegmentedControlStyle style_ = SegmentedControlStyle::Plain;
    std::optional<Color> tintColor_;
};

}  // namespace kit
