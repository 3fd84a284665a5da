#pragma once
// The standard callout: a white bubble with the annotation's title and subtitle
// between its accessory views, whose arrow points down at the selected view.

#include <memory>
#include <string>

#include "kit/ui/Font.h"
#include "kit/ui/GraphicsContext.h"
#include "kit/ui/View.h"

namespace kit {

class CalloutView : public View {
    KIT_OBJECT;

protected:
    CalloutView(std::string title, std::string subtitle, std::shared_ptr<View> leftAccessory,
                std::shared_ptr<View> rightAccessory);

public:
    static constexpr double kArrowHeight = 10;

    void didInit() override;

    const std::string& title() const { return title_; }
    const std::string& subtitle() const { return subtitle_; }
    const std::shared_ptr<View>& leftAccessoryView() const { return leftAccessory_; }
    const std::shared_ptr<View>& rightAccessoryView() const { return rightAccessory_; }

    // Its size for the texts and accessories, at most the width given.
    Size sizeThatFits(Size size) const override;
    // Where, along its width, the arrow points.
    double arrowX() const { return arrowX_; }
    void setArrowX(double x);

    void layoutSubviews() override;
    void paintContent(GraphicsContext& context, const Rect& bounds) const override;
    std::string describeText() const override;

private:
    Rect textRect() const;

    std::string title_;
    std::string subtitle_;
    std::shared_ptr<View> leftAccessory_;
    std::shared_ptr<View> rightAccessory_;
    Font titleFont_;
    Font subtitleFont_;
    double arrowX_ = 0;
    // Drawn again in every frame of the map under it, blurred only when the bubble changes.
    mutable ShadowCache shadow_;
};

}  // namespace kit
