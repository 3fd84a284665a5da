/*
 * Keeps colour and font spans over a label's text, each a UTF-16 range clamped to the text when it
 * is added and cleared whenever the text is replaced, so a span never points past the text it was
 * made for. Queries walk every span and let the last covering one win; for drawing, textRuns turns
 * each span into UTF-8 byte offsets for the shared layout.
 */
#include "kit/ui/AttributedLabel.h"

#include <algorithm>

#include "kit/foundation/Text.h"
#include "kit/ui/LayoutClass.h"

namespace kit {

namespace {

const LayoutClass<AttributedLabel> attributedLabelLayoutClass("AttributedLabel");

// The byte offset in valid UTF-8 of a UTF-16 position: the start of the character
// holding it, so a position inside a surrogate pair takes the whole pair.
size_t byteOffset(std::string_view utf8, size_t position) {
    // i counts bytes and units counts UTF-16 code units; the lead byte gives the character's
    // length, and only 4-byte characters take two units. For "a😀b", position 2 falls inside the
    // emoji's pair and returns byte 1, its start; position 3 returns byte 5, the start of "b".
    size_t i = 0, units = 0;
    while (i < utf8.size()) {
        auto lead = static_cast<unsigned char>(utf8[i]);
        size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        size_t unitsOfCharacter = bytes == 4 ? 2 : 1;
        if (units + unitsOfCharacter > position) break;
        units += unitsOfCharacter;
        i += bytes;
    }
    // A position at or past the end stops at the text's size; the min keeps a final character
    // whose lead byte claims more bytes than remain from giving an offset past the end.
    return std::min(i, utf8.size());
}

}  // namespace

AttributedLabel::AttributedLabel(Rect frame) : Label(frame) {}

void AttributedLabel::setText(std::string text) {
    // The spans are cleared before the text changes because their ranges were clamped against the
    // old text's length.
    spans_.clear();
    Label::setText(std::move(text));
    setNeedsDisplay();
}

void AttributedLabel::setTextColor(const Color& color, TextRange range) { addSpan({range, color, std::nullopt}); }

void AttributedLabel::setFont(const Font& font, TextRange range) { addSpan({range, std::nullopt, font}); }

void AttributedLabel::addSpan(Span span) {
    size_t length = text::utf16Length(text());
    // A range that starts at or past the end is dropped, so ranges must be set after the text. For
    // a text of 5 units, {3, 10} is kept as {3, 2}.
    if (span.range.location >= length || span.range.length == 0) return;
    span.range.length = std::min(span.range.length, length - span.range.location);
    spans_.push_back(std::move(span));
    setNeedsDisplay();
}

Color AttributedLabel::textColorAt(size_t location) const {
    Color color = textColor();
    // Spans are checked in the order they were added and each covering one overwrites, so the
    // latest wins; a span that sets only a font leaves the colour alone.
    for (const auto& span : spans_)
        if (span.color && location >= span.range.location && location < span.range.end()) color = *span.color;
    return color;
}

Font AttributedLabel::fontAt(size_t location) const {
    Font font = this->font();
    for (const auto& span : spans_)
        if (span.font && location >= span.range.location && location < span.range.end()) font = *span.font;
    return font;
}

TextRuns AttributedLabel::textRuns() const {
    TextRuns runs;
    runs.reserve(spans_.size());
    for (const auto& span : spans_) {
        // Each span becomes a run from its start's byte offset to its end's, carrying its optional
        // colour and font.
        runs.push_back({byteOffset(text(), span.range.location), byteOffset(text(), span.range.end()), span.color,
                        span.font});
    }
    return runs;
}

}  // namespace kit
