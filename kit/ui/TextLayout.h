#pragma once
// The Pango layout that both measures and draws text, so text draws exactly as it
// measures: one font map and context at 72 dpi (1 point = 1 unit) with hinting of
// metrics off, so sizes do not depend on the drawing scale. Main thread only: the
// context, the layout and the caches are shared without locks.

#include <pango/pango.h>

#include <string_view>

#include "kit/ui/Font.h"
#include "kit/ui/TextRun.h"

namespace kit {

class TextLayout {
public:
    struct Metrics {
        double ascent, descent, lineHeight;
    };

    // The shared layout, set up for the text. width <= 0 (or beyond any screen): no
    // wrapping. maxLines 0: no limit; with a truncating mode the last kept line gets
    // an ellipsis. Runs of their own colour or font lie over the font given; text that
    // is not valid UTF-8 is drawn mended and without them, as their offsets no longer
    // hold. Valid until the next call.
    static PangoLayout* prepare(const Font& font, std::string_view text, double width, LineBreakMode mode,
                                int maxLines, const TextRuns& runs = {});
    // Size of the first maxLines lines (all with 0), rounded up to whole points.
    static Size extent(PangoLayout* layout, int maxLines);
    static const Metrics& metrics(const Font& font);
};

}  // namespace kit
