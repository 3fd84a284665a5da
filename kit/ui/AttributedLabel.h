#pragma once
// A label whose text has parts in a colour or font of their own, given by UTF-16
// ranges as the phone counts them ("候车站点：" in black, the station's name in red).
// The label's own font and colour hold elsewhere; a new text starts plain again. The
// parts are measured and drawn by the same layout, so sizeThatFits is what shows.

#include <optional>
#include <string>
#include <vector>

#include "kit/ui/Label.h"
#include "kit/ui/TextRange.h"

namespace kit {

class AttributedLabel : public Label {
    KIT_OBJECT;

protected:
    explicit AttributedLabel(Rect frame = {});

public:
    // Forgets the ranges of the text before.
    void setText(std::string text) override;
    // The whole label's font and colour, under the ranges'.
    using Label::setFont;
    using Label::setTextColor;
    // Colour or font of a range of the text, clamped to it; a later range wins where
    // ranges overlap. An empty range changes nothing.
    void setTextColor(const Color& color, TextRange range);
    void setFont(const Font& font, TextRange range);

    // The colour and font a UTF-16 position of the text is drawn in.
    Color textColorAt(size_t location) const;
    Font fontAt(size_t location) const;

protected:
    TextRuns textRuns() const override;

private:
    struct Span {
        TextRange range;
        std::optional<Color> color;
        std::optional<Font> font;
    };
    void addSpan(Span span);

    std::vector<Span> spans_;
};

}  // namespace kit
