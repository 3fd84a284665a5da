#pragma once
// The spinning wheel. Hidden while stopped (by default), as on the phone, so a freshly
// made indicator shows nothing until it starts.

#include <optional>

#include "kit/ui/View.h"

namespace kit {

enum class ActivityIndicatorViewStyle { WhiteLarge, White, Gray };

class ActivityIndicatorView : public View {
    KIT_OBJECT;

protected:
    explicit ActivityIndicatorView(ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::White);
    explicit ActivityIndicatorView(Rect frame);

public:
    ActivityIndicatorViewStyle activityIndicatorViewStyle() const { return style_; }
    void setActivityIndicatorViewStyle(ActivityIndicatorViewStyle s);
    // Without one, white for the white styles and gray for Gray.
    Color color() const;
    void setColor(std::optional<Color> c) { color_ = std::move(c); setNeedsDisplay(); }

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool b);

    // 37 points square for WhiteLarge, 20 otherwise.
    Size sizeThatFits(Size size) const override;
    std::string describeState() const override;  // "animating"
    // Twelve spokes fading round the wheel, frozen at one moment of the spin.
    void paintContent(GraphicsContext& context, const Rect& bounds) const override;

private:
    ActivityIndicatorViewStyle style_;
    std::optional<Color> color_;
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
};

}  // namespace kit
