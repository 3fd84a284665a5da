#pragma once
// The Pango layout that both measures and draws text, so text draws exactly as it
// measures: one font map and context at 72 dpi (1 point = 1 unit) with hinting of
// metrics off, so sizes do not depend on the drawing scale. Main thread only: the
// context, the layouts and the caches are shared without locks.

#include <pango/pango.h>

#include <cstdint>
#include <string_view>

#include "kit/ui/Font.h"
#include "kit/ui/TextRun.h"

namespace kit {

class TextLayout {
public:
    struct Metrics {
        double ascent, descent, lineHeight;
    };

    // A layout set up for the text. width <= 0 (or beyond any screen): no wrapping.
    // maxLines 0: no limit; with a truncating mode the last kept line gets an ellipsis.
    // Runs of their own colour or font lie over the font given; text that is not valid
    // UTF-8 is drawn mended and without them, as their offsets no longer hold. The same
    // text, font, width and the rest give the same layout, shaped once, for as long as
    // it is among those used lately (a bound in bytes); the caller must not change it.
    static PangoLayout* prepare(const Font& font, std::string_view text, double width, LineBreakMode mode,
                                int maxLines, const TextRuns& runs = {},
                                TextAlignment alignment = TextAlignment::Left);
    // Size of the first maxLines lines (all with 0), rounded up to whole points.
    static Size extent(PangoLayout* layout, int maxLines);
    // The extent of the text laid out as prepare() would, remembered for the texts
    // measured lately (a bound in bytes), so that measuring a long list again shapes nothing.
    static Size measure(const Font& font, std::string_view text, double width, LineBreakMode mode, int maxLines,
                        const TextRuns& runs = {});
    static const Metrics& metrics(const Font& font);

    // How many layouts were set up for a new text, font, width or the rest: each is
    // shaped once. Drawing what was drawn before adds none.
    static uint64_t layoutsSetUp();
    // Starts loading fontconfig and the system font on a thread of its own, so that the
    // launch goes on meanwhile and the first text measured waits only for what is left.
    // Call it at process start, on the main thread, before any text is measured.
    static void warmUp();
};

}  // namespace kit
