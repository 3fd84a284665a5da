/*
 * Holds the styling values as plain fields behind getter and setter pairs; drawRect is the only
 * shown reader, and it applies them to whatever parts the alert's box holds at that moment. The
 * setters only store and request no redraw, so a change shows at the alert's next drawing. Null
 * images leave the stock images in place. The margins are unsigned, so each one shifts a part in
 * one fixed direction and can never reverse it.
 */
#pragma once
// A restyled alert: fonts, colours, margins and images of its parts. The parts are
// found at each drawing among the views of the alert's box: the first image view is
// the background, the first and second labels the title and subtitle, every button a
// button and a text view the text view. Parts the alert does not have are skipped, so
// on an alert without them the restyling changes nothing.

#include <optional>

#include "kit/ui/AlertView.h"
#include "kit/ui/Font.h"
#include "kit/ui/Image.h"

class ASAlertView : public kit::AlertView {
    KIT_OBJECT;

protected:
    using kit::AlertView::AlertView;
    // The using-declaration above also brings in the base alert's constructors.
    ASAlertView() = default;

public:
    // Null keeps the alert's own background image.
    const kit::ImagePtr& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(kit::ImagePtr image) { backgroundImage_ = std::move(image); }

    const kit::Font& titleFont() const { return titleFont_; }
    void setTitleFont(const kit::Font& font) { titleFont_ = font; }
    const kit::Color& titleTextColor() const { return titleTextColor_; }
    void setTitleTextColor(const kit::Color& color) { titleTextColor_ = color; }
    kit::TextAlignment titleTextAlignment() const { return titleTextAlignment_; }
    void setTitleTextAlignment(kit::TextAlignment alignment) { titleTextAlignment_ = alignment; }
    // Offset from the aligned side: left-aligned titles move right, right-aligned ones move left,
    // and centred ones do not move.
    unsigned titleMarginHorizontalBounds() const { return titleMarginHorizontalBounds_; }
    void setTitleMarginHorizontalBounds(unsigned margin) { titleMarginHorizontalBounds_ = margin; }
    // How far the title moves down from where the base alert placed it.
    unsigned titleMarginTopBounds() const { return titleMarginTopBounds_; }
    void setTitleMarginTopBounds(unsigned margin) { titleMarginTopBounds_ = margin; }

    const kit::Font& subtitleFont() const { return subtitleFont_; }
    void setSubtitleFont(const kit::Font& font) { subtitleFont_ = font; }
    const kit::Color& subtitleTextColor() const { return subtitleTextColor_; }
    void setSubtitleTextColor(const kit::Color& color) { subtitleTextColor_ = color; }
    kit::TextAlignment subtitleTextAlignment() const { return subtitleTextAlignment_; }
    void setSubtitleTextAlignment(kit::TextAlignment alignment) { subtitleTextAlignment_ = alignment; }
    // Same rule as the title's horizontal margin.
    unsigned subtitleMarginHorizontalBounds() const { return subtitleMarginHorizontalBounds_; }
    void setSubtitleMarginHorizontalBounds(unsigned margin) { subtitleMarginHorizontalBounds_ = margin; }
    unsigned subtitleMarginTopBounds() const { return subtitleMarginTopBounds_; }
    void setSubtitleMarginTopBounds(unsigned margin) { subtitleMarginTopBounds_ = margin; }

    // Trimmed from both sides of every button, so each button's width drops by twice this value.
    unsigned buttonMarginHorizontalBounds() const { return buttonMarginHorizontalBounds_; }
    void setButtonMarginHorizontalBounds(unsigned margin) { buttonMarginHorizontalBounds_ = margin; }
    // Moves every button up by this much and also shortens the text view from below by the same
    // amount.
    unsigned buttonMarginBottomBounds() const { return buttonMarginBottomBounds_; }
    void setButtonMarginBottomBounds(unsigned margin) { buttonMarginBottomBounds_ = margin; }
    const kit::Color& buttonTextColor() const { return buttonTextColor_; }
    void setButtonTextColor(const kit::Color& color) { buttonTextColor_ = color; }
    // Null leaves that state's stock button background untouched.
    const kit::ImagePtr& buttonBackgroundImageStateNormal() const { return buttonBackgroundImageStateNormal_; }
    void setButtonBackgroundImageStateNormal(kit::ImagePtr image) { buttonBackgroundImageStateNormal_ = std::move(image); }
    const kit::ImagePtr& buttonBackgroundImageStateHighlighted() const { return buttonBackgroundImageStateHighlighted_; }
    void setButtonBackgroundImageStateHighlighted(kit::ImagePtr image) {
        buttonBackgroundImageStateHighlighted_ = std::move(image);
    }

    // Narrows the text view by this much on each side.
    unsigned textViewMarginHorizontalBounds() const { return textViewMarginHorizontalBounds_; }
    void setTextViewMarginHorizontalBounds(unsigned margin) { textViewMarginHorizontalBounds_ = margin; }
    // Pushes the text view's top edge down by this much while its height shrinks by the same
    // amount, so only the button margin moves its bottom.
    unsigned textViewMarginTopBounds() const { return textViewMarginTopBounds_; }
    void setTextViewMarginTopBounds(unsigned margin) { textViewMarginTopBounds_ = margin; }
    const kit::Font& textViewFont() const { return textViewFont_; }
    void setTextViewFont(const kit::Font& font) { textViewFont_ = font; }
    const kit::Color& textViewTextColor() const { return textViewTextColor_; }
    void setTextViewTextColor(const kit::Color& color) { textViewTextColor_ = color; }

    // Restyles the parts; each drawing moves them by the margins again.
    void drawRect(kit::GraphicsContext& context, const kit::Rect& rect) override;
    bool hasCustomDrawing() const override { return true; }

private:
    kit::ImagePtr backgroundImage_;
    kit::Font titleFont_ = kit::Font::named("Helvetica", kit::Font::buttonFontSize());
    kit::Color titleTextColor_ = kit::Color::white();
    kit::TextAlignment titleTextAlignment_ = kit::TextAlignment::Center;
    // Zero margins leave every part where the base alert laid it out.
    unsigned titleMarginHorizontalBounds_ = 0;
    unsigned titleMarginTopBounds_ = 0;
    // One point below the kit's label size; the text view uses the same size.
    kit::Font subtitleFont_ = kit::Font::named("Helvetica", kit::Font::labelFontSize() - 1);
    kit::Color subtitleTextColor_ = kit::Color::white();
    kit::TextAlignment subtitleTextAlignment_ = kit::TextAlignment::Center;
    unsigned subtitleMarginHorizontalBounds_ = 0;
    unsigned subtitleMarginTopBounds_ = 0;
    unsigned buttonMarginHorizontalBounds_ = 0;
    unsigned buttonMarginBottomBounds_ = 0;
    kit::Color buttonTextColor_ = kit::Color::white();
    kit::ImagePtr buttonBackgroundImageStateNormal_;
    kit::ImagePtr buttonBackgroundImageStateHighlighted_;
    unsigned textViewMarginHorizontalBounds_ = 0;
    unsigned textViewMarginTopBounds_ = 0;
    kit::Font textViewFont_ = kit::Font::named("Helvetica", kit::Font::labelFontSize() - 1);
    // The text view alone defaults to black text; every other part starts white.
    kit::Color textViewTextColor_ = kit::Color::black();
};
