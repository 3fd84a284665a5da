#pragma once
// A bar showing how far a task has come, from 0 to 1.

#include "kit/ui/View.h"

namespace kit {

enum class ProgressViewStyle { Default, Bar };

class ProgressView : public View {
    KIT_OBJECT;

public:
    static constexpr double defaultHeight = 9;

protected:
    explicit ProgressView(ProgressViewStyle style = ProgressViewStyle::Default);

public:
    ProgressViewStyle progressViewStyle() const { return style_; }
    void setProgressViewStyle(ProgressViewStyle s) { style_ = s; setNeedsDisplay(); }
    double progress() const { return progress_; }
    // Clamped to 0...1. As with every animation here, the model takes the new value at once.
    void setProgress(double progress, bool animated = false);

    Size sizeThatFits(Size size) const override;  // the given width, defaultHeight high
    // A thin grey track across the middle, blue as far as the progress.
    void paintContent(GraphicsContext& context, const Rect& bounds) const override;

private:
    ProgressViewStyle style_;
    double progress_ = 0;
};

}  // namespace kit
