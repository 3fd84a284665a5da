#pragma once
// Read-only text. Like the phone's label it takes no touches, so a tap on it goes to
// the view behind it (a button's title, a cell's content).

#include <optional>
#include <string>

#include "kit/ui/Font.h"
#include "kit/ui/TextRun.h"
#include "kit/ui/View.h"

namespace kit {

class Label : public View {
    KIT_OBJECT;

protected:
    explicit Label(Rect frame = {});

public:
    const std::string& text() const { return text_; }
    virtual void setText(std::string text);
    const Font& font() const { return font_; }
    virtual void setFont(const Font& font);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& c);
    // Used while highlighted; without one the text colour stays.
    const std::optional<Color>& highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(std::optional<Color> c);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a);
    int numberOfLines() const { return numberOfLines_; }  // 0: as many as needed
    void setNumberOfLines(int n);
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode m);
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSizeToFitWidth_; }
    void setAdjustsFontSizeToFitWidth(bool b);
    double minimumFontSize() const { return minimumFontSize_; }
    void setMinimumFontSize(double size);
    const std::optional<Color>& shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<Color> c);
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size s);

    // The colour the text is drawn in now (highlighted or disabled).
    Color currentTextColor() const;
    // The font the text is drawn in within the bounds: shrunk towards minimumFontSize
    // for a one-line label that adjusts its size, else font().
    Font fittingFont() const;

    // Wraps within size.width unless the label has one line; height is whole lines,
    // limited to numberOfLines.
    Size sizeThatFits(Size size) const override;
    // Where the text lies in bounds, limited to that many lines (0: no limit); the
    // renderer centres it vertically as the phone does.
    Rect textRectForBounds(const Rect& bounds, int numberOfLines) const;

    std::string describeText() const override { return text_; }
    // The text block centred vertically, cut at the bounds.
    void paintContent(GraphicsContext& context, const Rect& bounds) const override;

    // Text, font, colour, alignment, lines and line breaks.
    static void registerLayoutProperties(LayoutProperties& properties);

protected:
    // Parts of the text in a colour or font of their own, measured and drawn with it;
    // none for a plain label.
    virtual TextRuns textRuns() const { return {}; }

private:
    // The text's size in that font, wrapped within width unless limited to one line.
    Size measure(const Font& font, double width, int lines) const;

    std::string text_;
    Font font_;
    Color textColor_ = Color::black();
    std::optional<Color> highlightedTextColor_;
    bool highlighted_ = false;
    bool enabled_ = true;
    TextAlignment alignment_ = TextAlignment::Left;
    int numberOfLines_ = 1;
    LineBreakMode lineBreakMode_ = LineBreakMode::TruncateTail;
    bool adjustsFontSizeToFitWidth_ = false;
    double minimumFontSize_ = 0;
    std::optional<Color> shadowColor_;
    Size shadowOffset_{0, -1};
};

}  // namespace kit
