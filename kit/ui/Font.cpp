/*
 * Builds font descriptions (point size, bold flag, resolved family) and answers metric and
 * measuring questions by handing the font to TextLayout. Family names asked for by screens are
 * mapped onto the installed system family at construction, so each Font carries the family it is
 * really laid out in. Each metric getter asks TextLayout afresh for the whole font's metrics and
 * picks one value.
 */
#include "kit/ui/Font.h"

#include <cstdio>

#include "kit/ui/Device.h"
#include "kit/ui/TextLayout.h"

namespace kit {

namespace {

const char* const kSystemFamily = "WenQuanYi Micro Hei";

// Families screens ask for by name that are not installed here; the system family
// stands in for them so that they measure like the text on screen.
std::string resolveFamily(const std::string& family) {
    // Exact, case-sensitive comparison, which is why spelling variants such as "Helvetica Neue"
    // and "HelveticaNeue" are each listed.
    static const char* const standIns[] = {"Helvetica", "HelveticaNeue", "Helvetica Neue", "Arial", "ArialMT",
                                           "STHeitiSC", "Heiti SC", ".SFUIText"};
    for (const char* name : standIns)
        if (family == name) return kSystemFamily;
    return family;
}

}  // namespace

// Because the family is resolved here, family() and operator== see resolved names: Font(14, false,
// "Arial") equals Font(14).
Font::Font(double pointSize, bool bold, std::string family)
    : size_(pointSize), bold_(bold), family_(family.empty() ? kSystemFamily : resolveFamily(family)) {}

Font Font::named(const std::string& name, double size) {
    // "Helvetica-Bold", "Arial-BoldMT": the face after the dash.
    auto dash = name.find('-');
    // For "Arial-BoldMT" the dash is at 5, giving family "Arial"; with no dash, substr(0, npos)
    // keeps the whole name and bold stays false.
    std::string family = name.substr(0, dash);
    // "Bold" is searched only from the dash onward, so "Helvetica-Oblique" is not bold.
    bool bold = dash != std::string::npos && name.find("Bold", dash) != std::string::npos;
    return Font(size, bold, family);
}

// These two follow the current device; the label and button sizes below are fixed.
double Font::systemFontSize() { return Device::current().systemFontSize; }
double Font::smallSystemFontSize() { return Device::current().smallSystemFontSize; }
double Font::labelFontSize() { return 17; }
double Font::buttonFontSize() { return 18; }

double Font::lineHeight() const { return TextLayout::metrics(*this).lineHeight; }
double Font::ascender() const { return TextLayout::metrics(*this).ascent; }
double Font::descender() const { return TextLayout::metrics(*this).descent; }

Size Font::measure(std::string_view text, double width, LineBreakMode mode, int maxLines) const {
    return measure(text, {}, width, mode, maxLines);
}

Size Font::measure(std::string_view text, const TextRuns& runs, double width, LineBreakMode mode,
                   int maxLines) const {
    // Empty text returns a zero size without asking TextLayout.
    if (text.empty()) return {};
    return TextLayout::measure(*this, text, width, mode, maxLines, runs);
}

std::string Font::toString() const {
    char size[32];
    // %g drops a trailing ".0", so 14 prints as "14" and 14.5 as "14.5".
    std::snprintf(size, sizeof size, "%g", size_);
    return family_ + (bold_ ? " Bold " : " ") + size;
}

}  // namespace kit
