#pragma once
// Fonts with real metrics from Pango. The "system font" is the CJK-capable family the
// setup installs, so Chinese and Latin text measure as they will be drawn. Metrics and
// measuring use a shared Pango context: call them from the main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/foundation/Geometry.h"

namespace kit {

struct TextRun;

enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };
enum class TextAlignment { Left = 0, Center = 1, Right = 2, Justified = 3, Natural = 4 };

class Font {
public:
    Font() : Font(systemFontSize()) {}
    explicit Font(double pointSize, bool bold = false, std::string family = {});

    static Font systemFont(double size) { return Font(size); }
    static Font boldSystemFont(double size) { return Font(size, true); }
    static Font named(const std::string& name, double size);  // "Helvetica", "Helvetica-Bold"...
    static double systemFontSize();       // Device::systemFontSize (14)
    static double smallSystemFontSize();  // Device::smallSystemFontSize (12)
    static double labelFontSize();        // 17
    static double buttonFontSize();       // 18

    double pointSize() const { return size_; }
    bool isBold() const { return bold_; }
    const std::string& family() const { return family_; }  // resolved family
    Font withSize(double size) const { return Font(size, bold_, family_); }

    double lineHeight() const;  // ascent + descent (+ leading) of one line
    double ascender() const;
    double descender() const;   // positive distance below the baseline

    // Size of the text laid out in this font. width <= 0 or huge: one line per
    // paragraph (no wrapping). Lines wrap at word boundaries (or characters) within
    // width; maxLines 0 means no limit. Heights are whole lines; widths are the
    // widest line.
    Size measure(std::string_view text, double width = 0, LineBreakMode mode = LineBreakMode::WordWrap,
                 int maxLines = 0) const;
    // The same with runs of their own font or colour (TextRun.h), measured as drawn.
    Size measure(std::string_view text, const std::vector<TextRun>& attributes, double width,
                 LineBreakMode mode, int maxLines) const;

    bool operator==(const Font& o) const { return size_ == o.size_ && bold_ == o.bold_ && family_ == o.family_; }
    std::string toString() const;  // "WenQuanYi Micro Hei Bold 14"

private:
    double size_;
    bool bold_;
    std::string family_;
};

}  // namespace kit
