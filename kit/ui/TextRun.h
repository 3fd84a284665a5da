#pragma once
// Parts of a text drawn in a colour or a font of their own (an attributed label's
// ranges), handed with the text to the layout that measures and draws it. Offsets are
// bytes of the UTF-8 text; where runs overlap, the later one wins.

#include <cstddef>
#include <optional>
#include <vector>

#include "kit/ui/Color.h"
#include "kit/ui/Font.h"

namespace kit {

struct TextRun {
    size_t begin = 0, end = 0;
    std::optional<Color> color;
    std::optional<Font> font;
};

using TextRuns = std::vector<TextRun>;

}  // namespace kit
