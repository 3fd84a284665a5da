/*
 * Restyles a stock alert in place at each draw. The base class draws first, then the views inside
 * its box are sorted into background, title, subtitle, buttons and text view. Each part that is
 * found gets the fonts, colours, images and margin offsets held by ASAlertView. Nothing is cached
 * between draws, so the parts are looked up afresh every time and any missing part is skipped.
 */
#include "util/ASAlertView.h"

#include <memory>
#include <vector>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextView.h"

namespace {

// Views found in the box; a null member or an empty button list means the alert lacks that part.
struct Parts {
    std::shared_ptr<kit::ImageView> background;
    std::shared_ptr<kit::Label> title, subtitle;
    std::vector<std::shared_ptr<kit::Button>> buttons;
    std::shared_ptr<kit::TextView> textView;
};

// Only the first image view is the background; any further one goes.
Parts findParts(kit::View& container) {
    Parts parts;
    // Walks a copy of the subview list, because removing a surplus image view changes the
    // container's own list during the loop.
    for (const auto& view : std::vector(container.subviews())) {
        if (auto image = std::dynamic_pointer_cast<kit::ImageView>(view)) {
            if (parts.background) image->removeFromSuperview();
            else parts.background = image;
        } else if (auto label = std::dynamic_pointer_cast<kit::Label>(view)) {
            // A third or later label is left as it is.
            if (!parts.title) parts.title = label;
            else if (!parts.subtitle) parts.subtitle = label;
        } else if (auto button = std::dynamic_pointer_cast<kit::Button>(view)) {
            parts.buttons.push_back(button);
        } else if (auto text = std::dynamic_pointer_cast<kit::TextView>(view)) {
            // Should the box hold several text views, the last one wins.
            parts.textView = text;
        }
    }
    return parts;
}

// Left-aligned text moves right by the margin, right-aligned text left; both move down.
void styleLabel(kit::Label& label, const kit::Font& font, const kit::Color& color, kit::TextAlignment alignment,
                double horizontalMargin, double topMargin) {
    label.setFont(font);
    label.setTextColor(color);
    label.setTextAlignment(alignment);
    label.setShadowColor(std::nullopt);
    // E.g. margin 12: Left gives dx 12, Right gives dx -12, Center gives dx 0; a topMargin of 5
    // adds 5 to y in every case.
    double dx = alignment == kit::TextAlignment::Left ? horizontalMargin
                : alignment == kit::TextAlignment::Right ? -horizontalMargin
                                                         : 0;
    label.setFrame(label.frame().offsetBy(dx, topMargin));
}

}  // namespace

void ASAlertView::drawRect(kit::GraphicsContext& context, const kit::Rect& rect) {
    kit::AlertView::drawRect(context, rect);
    // The alert's parts live in its box.
    auto box = boxView();
    if (!box) return;
    Parts parts = findParts(*box);

    // Without a configured image the stock background stays.
    if (parts.background && backgroundImage_) parts.background->setImage(backgroundImage_);
    if (parts.title)
        styleLabel(*parts.title, titleFont_, titleTextColor_, titleTextAlignment_, titleMarginHorizontalBounds_,
                   titleMarginTopBounds_);
    if (parts.subtitle)
        styleLabel(*parts.subtitle, subtitleFont_, subtitleTextColor_, subtitleTextAlignment_,
                   subtitleMarginHorizontalBounds_, subtitleMarginTopBounds_);

    double buttonMargin = buttonMarginHorizontalBounds_;
    for (const auto& button : parts.buttons) {
        button->setTitleColor(buttonTextColor_, kit::ControlStateNormal);
        button->setTitleColor(buttonTextColor_, kit::ControlStateHighlighted);
        button->titleLabel()->setTextColor(buttonTextColor_);
        button->titleLabel()->setShadowColor(std::nullopt);
        if (buttonBackgroundImageStateNormal_)
            button->setBackgroundImage(buttonBackgroundImageStateNormal_, kit::ControlStateNormal);
        if (buttonBackgroundImageStateHighlighted_)
            button->setBackgroundImage(buttonBackgroundImageStateHighlighted_, kit::ControlStateHighlighted);
        // Each button shrinks inward by the margin on both sides and rises by the bottom margin:
        // frame x 0, width 100 with margin 8 and bottom 4 becomes x 8, width 84, and sits 4
        // higher.
        kit::Rect frame = button->frame();
        button->setFrame(kit::Rect(frame.x() + buttonMargin, frame.y() - buttonMarginBottomBounds_,
                                   frame.width() - 2 * buttonMargin, frame.height()));
    }

    if (parts.textView) {
        double margin = textViewMarginHorizontalBounds_;
        parts.textView->setFont(textViewFont_);
        parts.textView->setTextColor(textViewTextColor_);
        kit::Rect frame = parts.textView->frame();
        // Top margin 10 and button bottom margin 6 on a frame at y 50, height 100 give y 60,
        // height 84, so the text view's bottom edge ends 6 above where it was.
        parts.textView->setFrame(kit::Rect(frame.x() + margin, frame.y() + textViewMarginTopBounds_,
                                           frame.width() - 2 * margin,
                                           frame.height() - textViewMarginTopBounds_ - buttonMarginBottomBounds_));
    }
}
