#include "kit/ui/TextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

namespace kit {

namespace {

// Wider than any screen: such a width means "do not wrap".
constexpr double kUnbounded = 100000;

struct Shared {
    PangoContext* context;
    PangoLayout* layout;
    std::unordered_map<std::string, PangoFontDescription*> descriptions;
    std::unordered_map<std::string, TextLayout::Metrics> metrics;
};

// Lives for the whole process, like the fonts it caches.
Shared& shared() {
    static Shared* s = [] {
        auto* s = new Shared;
        PangoFontMap* map = pango_cairo_font_map_new();
        s->context = pango_font_map_create_context(map);
        g_object_unref(map);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(s->context, options);
        cairo_font_options_destroy(options);
        pango_cairo_context_set_resolution(s->context, 72);
        pango_context_set_round_glyph_positions(s->context, FALSE);
        s->layout = pango_layout_new(s->context);
        return s;
    }();
    return *s;
}

std::string key(const Font& font) {
    return font.family() + (font.isBold() ? "|b|" : "|r|") + std::to_string(font.pointSize());
}

PangoFontDescription* description(const Font& font) {
    auto& cache = shared().descriptions;
    auto k = key(font);
    auto it = cache.find(k);
    if (it != cache.end()) return it->second;
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, font.family().c_str());
    pango_font_description_set_weight(d, font.isBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(d, font.pointSize() * PANGO_SCALE);
    return cache.emplace(k, d).first->second;
}

double points(int pangoUnits) { return double(pangoUnits) / PANGO_SCALE; }

guint16 colorComponent(double c) { return guint16(std::lround(std::clamp(c, 0.0, 1.0) * 65535)); }

// The runs as Pango attributes over the text's bytes; nullptr for none.
PangoAttrList* attributeList(const TextRuns& runs, size_t textSize) {
    if (runs.empty()) return nullptr;
    PangoAttrList* list = pango_attr_list_new();
    // Changing rather than inserting lets a later run replace an earlier one where they overlap.
    auto add = [&](PangoAttribute* attribute, const TextRun& run) {
        attribute->start_index = guint(std::min(run.begin, textSize));
        attribute->end_index = guint(std::min(run.end, textSize));
        pango_attr_list_change(list, attribute);
    };
    for (const auto& run : runs) {
        if (run.begin >= run.end) continue;
        if (run.color) {
            const Color& c = *run.color;
            add(pango_attr_foreground_new(colorComponent(c.r), colorComponent(c.g), colorComponent(c.b)), run);
            add(pango_attr_foreground_alpha_new(colorComponent(c.a)), run);
        }
        if (run.font) add(pango_attr_font_desc_new(description(*run.font)), run);
    }
    return list;
}

}  // namespace

PangoLayout* TextLayout::prepare(const Font& font, std::string_view text, double width, LineBreakMode mode,
                                 int maxLines, const TextRuns& runs) {
    PangoLayout* layout = shared().layout;
    pango_layout_set_font_description(layout, description(font));
    PangoAttrList* list = nullptr;
    if (g_utf8_validate(text.data(), gssize(text.size()), nullptr)) {
        pango_layout_set_text(layout, text.data(), int(text.size()));
        list = attributeList(runs, text.size());
    } else {
        gchar* valid = g_utf8_make_valid(text.data(), gssize(text.size()));
        pango_layout_set_text(layout, valid, -1);
        g_free(valid);
    }
    // Also clears the runs of the text laid out before.
    pango_layout_set_attributes(layout, list);
    if (list) pango_attr_list_unref(list);
    bool wraps = width > 0 && width < kUnbounded;
    pango_layout_set_width(layout, wraps ? int(std::lround(width * PANGO_SCALE)) : -1);
    // Word wrapping still breaks a word longer than the line, as the phone does.
    pango_layout_set_wrap(layout, mode == LineBreakMode::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    // Without a line limit there is no last line to truncate and the text just wraps;
    // an ellipsis would make Pango cut every paragraph to one line, its default height.
    PangoEllipsizeMode ellipsize = PANGO_ELLIPSIZE_NONE;
    if (maxLines > 0) {
        if (mode == LineBreakMode::TruncateHead) ellipsize = PANGO_ELLIPSIZE_START;
        if (mode == LineBreakMode::TruncateMiddle) ellipsize = PANGO_ELLIPSIZE_MIDDLE;
        if (mode == LineBreakMode::TruncateTail) ellipsize = PANGO_ELLIPSIZE_END;
    }
    pango_layout_set_ellipsize(layout, ellipsize);
    // A negative height counts lines; it only takes effect with an ellipsis.
    pango_layout_set_height(layout, maxLines > 0 ? -maxLines : -1);
    pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
    pango_layout_set_justify(layout, FALSE);
    return layout;
}

Size TextLayout::extent(PangoLayout* layout, int maxLines) {
    PangoRectangle logical;
    if (maxLines <= 0 || pango_layout_get_line_count(layout) <= maxLines) {
        pango_layout_get_extents(layout, nullptr, &logical);
        return {std::ceil(points(logical.width)), std::ceil(points(logical.height))};
    }
    int width = 0, bottom = 0;
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    for (int line = 0; line < maxLines; ++line) {
        int top;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        pango_layout_iter_get_line_yrange(it, &top, &bottom);
        width = std::max(width, logical.width);
        if (!pango_layout_iter_next_line(it)) break;
    }
    pango_layout_iter_free(it);
    return {std::ceil(points(width)), std::ceil(points(bottom))};
}

const TextLayout::Metrics& TextLayout::metrics(const Font& font) {
    auto& cache = shared().metrics;
    auto k = key(font);
    auto it = cache.find(k);
    if (it != cache.end()) return it->second;
    // Taken from a laid-out line, so that n lines measure n line heights.
    PangoLayout* layout = prepare(font, "A", 0, LineBreakMode::Clip, 0);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    double ascent = points(pango_layout_get_baseline(layout));
    double height = points(logical.height);
    return cache.emplace(k, Metrics{ascent, height - ascent, height}).first->second;
}

}  // namespace kit
