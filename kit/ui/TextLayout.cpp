#include "kit/ui/TextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <future>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kit/ui/FontConfiguration.h"

namespace kit {

namespace {

// Wider than any screen: such a width means "do not wrap".
constexpr double kUnbounded = 100000;

// Layouts kept for the texts drawn and measured lately. Shaping a text (finding its
// glyphs and breaking its lines) is most of what drawing it costs, and a frame draws the
// same labels in the same fonts and widths as the frame before: each keeps its layout,
// already shaped, until one of those changes. The bound is in bytes, so that many short
// labels (a list's visible rows) fit however long a few texts are.
constexpr size_t kKeptLayoutBytes = 4 << 20;
// What a kept layout costs, roughly: the layout and its lines, and per byte of text its
// glyphs and clusters (a Chinese character is three bytes and one glyph of 24 bytes).
size_t layoutBytes(std::string_view text) { return 1024 + 16 * text.size(); }

// The sizes of texts measured lately. A list measures every row and header to lay
// itself out, but draws only those it shows: the sizes of a long list's texts stay
// known for its next layout without keeping each one's shaped layout.
constexpr size_t kMeasuredBytes = 2 << 20;

// Everything a layout's lines depend on.
struct LayoutKey {
    // Of everything below, computed once by keyFor. The caches find a key by it without
    // hashing the text again, and tell two keys apart by it before comparing their texts.
    // First, so that it lies beside the text's size and address.
    size_t hash = 0;
    std::string text;
    std::string font;
    int width;  // Pango units; -1 unwrapped
    LineBreakMode mode;
    int maxLines;
    TextAlignment alignment;
    struct Run {
        size_t begin, end;
        std::optional<Color> color;
        std::string font;  // empty: the text's font
        bool operator==(const Run&) const = default;
    };
    std::vector<Run> runs;
    bool operator==(const LayoutKey& other) const {
        return hash == other.hash && text == other.text && font == other.font && width == other.width &&
               mode == other.mode && maxLines == other.maxLines && alignment == other.alignment &&
               runs == other.runs;
    }
};

// A key without runs as a lookup sees it: its texts viewed where they are, so that
// finding a text measured or laid out before copies nothing.
struct LayoutKeyView {
    std::string_view text, font;
    int width;
    LineBreakMode mode;
    int maxLines;
    TextAlignment alignment;
    size_t hash;
    bool operator==(const LayoutKey& k) const {
        return hash == k.hash && text == k.text && font == k.font && width == k.width && mode == k.mode &&
               maxLines == k.maxLines && alignment == k.alignment && k.runs.empty();
    }
};

// The values of the keys used lately, most recent first. Each key is kept once, in the
// list; the index holds where in the list and the key's hash, so that walking a bucket
// reads no key and only a key of the same hash is compared. The caller bounds its size.
template <typename Value>
class Recent {
public:
    using Items = std::list<std::pair<LayoutKey, Value>>;

    // The value of the key (a LayoutKey or a LayoutKeyView), now the most recent; nullptr
    // when there is none.
    template <typename Key>
    Value* find(const Key& k) {
        auto found = index_.find(k);
        if (found == index_.end()) return nullptr;
        items_.splice(items_.begin(), items_, found->item);
        return &found->item->second;
    }
    void add(LayoutKey k, Value v) {
        items_.emplace_front(std::move(k), std::move(v));
        index_.insert({items_.front().first.hash, items_.begin()});
    }
    bool empty() const { return items_.empty(); }
    const std::pair<LayoutKey, Value>& oldest() const { return items_.back(); }
    void dropOldest() {
        index_.erase(Indexed{items_.back().first.hash, std::prev(items_.end())});
        items_.pop_back();
    }

private:
    struct Indexed {
        size_t hash;
        typename Items::iterator item;
    };
    struct Hash {
        using is_transparent = void;
        size_t operator()(const Indexed& i) const noexcept { return i.hash; }
        size_t operator()(const LayoutKey& k) const noexcept { return k.hash; }
        size_t operator()(const LayoutKeyView& k) const noexcept { return k.hash; }
    };
    struct Equal {
        using is_transparent = void;
        // Each key is added once, after a lookup found nothing: an entry is only itself.
        bool operator()(const Indexed& a, const Indexed& b) const { return a.item == b.item; }
        template <typename Key>
        bool operator()(const Key& k, const Indexed& i) const {
            return k.hash == i.hash && k == i.item->first;
        }
        template <typename Key>
        bool operator()(const Indexed& i, const Key& k) const {
            return (*this)(k, i);
        }
    };
    Items items_;
    std::unordered_set<Indexed, Hash, Equal> index_;
};

size_t hashOf(std::string_view text, std::string_view font, int width, LineBreakMode mode, int maxLines,
              TextAlignment alignment, const std::vector<LayoutKey::Run>& runs) {
    size_t h = std::hash<std::string_view>()(text);
    auto mix = [&](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(std::hash<std::string_view>()(font));
    mix(size_t(width));
    mix(size_t(mode) | size_t(maxLines) << 8 | size_t(alignment) << 40);
    for (const auto& run : runs) mix(run.begin * 31 + run.end);
    return h;
}

struct Shared {
    PangoContext* context;
    std::unordered_map<std::string, PangoFontDescription*> descriptions;
    std::unordered_map<std::string, TextLayout::Metrics> metrics;
    Recent<PangoLayout*> kept;
    size_t keptBytes = 0;
    Recent<Size> measured;
    size_t measuredBytes = 0;
    uint64_t layoutsSetUp = 0;
};

// The font map and context, over the application's font configuration (which leaves
// Pango's own loading of the system's nothing to do) or else the system's.
Shared* makeShared() {
    auto* s = new Shared;
    useApplicationFontConfiguration();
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
    return s;
}

// A first text laid out in the system font, regular and bold: that waits for
// fontconfig's loading and opens the fonts, most of a cold start's cost.
void layOutFirstText(Shared* s) {
    PangoLayout* sample = pango_layout_new(s->context);
    pango_layout_set_text(sample, "公交 Bus 0123", -1);
    for (bool bold : {false, true}) {
        PangoFontDescription* d = pango_font_description_new();
        pango_font_description_set_family(d, Font(17).family().c_str());
        pango_font_description_set_weight(d, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_absolute_size(d, 17 * PANGO_SCALE);
        pango_layout_set_font_description(sample, d);
        pango_font_description_free(d);
        PangoRectangle logical;
        pango_layout_get_extents(sample, nullptr, &logical);
    }
    g_object_unref(sample);
}

// Started by warmUp(), at most once, on the main thread.
std::future<Shared*>& warming() {
    static std::future<Shared*> pending;
    return pending;
}

// Lives for the whole process, like the fonts it caches. When warmUp() ran, it was made
// and its first text laid out on another thread, which touches it no more once it is
// handed over.
Shared& shared() {
    static Shared* s = [] {
        auto& pending = warming();
        return pending.valid() ? pending.get() : makeShared();
    }();
    return *s;
}

// A font's key, written into the string given: "family|b|14.000000".
std::string_view writeKey(const Font& font, std::string& into) {
    char size[64];
    // The size as "%f" writes it, without printf's machinery.
    const auto written = std::to_chars(size, size + sizeof size, font.pointSize(), std::chars_format::fixed, 6);
    into.assign(font.family());
    into += font.isBold() ? "|b|" : "|r|";
    into.append(size, written.ptr);
    return into;
}

std::string key(const Font& font) {
    std::string k;
    writeKey(font, k);
    return k;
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

namespace {

LayoutKey keyFor(const Font& font, std::string_view text, int width, LineBreakMode mode, int maxLines,
                 const TextRuns& runs, TextAlignment alignment) {
    LayoutKey k{0, std::string(text), key(font), width, mode, maxLines, alignment, {}};
    k.runs.reserve(runs.size());
    for (const auto& run : runs) k.runs.push_back({run.begin, run.end, run.color, run.font ? key(*run.font) : ""});
    k.hash = hashOf(k.text, k.font, width, mode, maxLines, alignment, k.runs);
    return k;
}

// The view of the key keyFor would make for a text without runs, its font key written
// into the string given, which must outlive the view.
LayoutKeyView viewFor(const Font& font, std::string& fontKey, std::string_view text, int width, LineBreakMode mode,
                      int maxLines, TextAlignment alignment) {
    const std::string_view f = writeKey(font, fontKey);
    return {text, f, width, mode, maxLines, alignment, hashOf(text, f, width, mode, maxLines, alignment, {})};
}

LayoutKey keyFor(const LayoutKeyView& view) {
    return {view.hash, std::string(view.text), std::string(view.font), view.width, view.mode, view.maxLines,
            view.alignment, {}};
}

// Sets the layout up for the text from scratch; Pango shapes it at the first question.
void setUp(PangoLayout* layout, const Font& font, std::string_view text, int width, LineBreakMode mode, int maxLines,
           const TextRuns& runs, TextAlignment alignment) {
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
    pango_layout_set_width(layout, width);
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
    PangoAlignment align = PANGO_ALIGN_LEFT;
    if (alignment == TextAlignment::Center) align = PANGO_ALIGN_CENTER;
    if (alignment == TextAlignment::Right) align = PANGO_ALIGN_RIGHT;
    pango_layout_set_alignment(layout, align);
    pango_layout_set_justify(layout, alignment == TextAlignment::Justified);
}

}  // namespace

namespace {

size_t keyBytes(const LayoutKey& k) { return sizeof(LayoutKey) + k.text.size() + k.runs.size() * sizeof(LayoutKey::Run); }

// The key to keep, made only once a lookup found nothing.
LayoutKey owned(const LayoutKey& k) { return k; }
LayoutKey owned(const LayoutKeyView& k) { return keyFor(k); }

// Key: a LayoutKey, or a LayoutKeyView for a text without runs.
template <typename Key>
PangoLayout* prepareKeyed(const Key& k, const Font& font, std::string_view text, LineBreakMode mode, int maxLines,
                          const TextRuns& runs, TextAlignment alignment) {
    Shared& s = shared();
    if (PangoLayout** found = s.kept.find(k)) return *found;
    const size_t bytes = layoutBytes(text);
    PangoLayout* layout = nullptr;
    // The least recently used layouts go until the new one fits; the last of them takes
    // the new text. The newest always stays, however large.
    while (!s.kept.empty() && s.keptBytes + bytes > kKeptLayoutBytes) {
        const auto& last = s.kept.oldest();
        s.keptBytes -= layoutBytes(last.first.text);
        if (layout) g_object_unref(layout);
        layout = last.second;
        s.kept.dropOldest();
    }
    if (!layout) layout = pango_layout_new(s.context);
    setUp(layout, font, text, k.width, mode, maxLines, runs, alignment);
    ++s.layoutsSetUp;
    s.keptBytes += bytes;
    s.kept.add(owned(k), layout);
    return layout;
}

template <typename Key>
Size measureKeyed(const Key& k, const Font& font, std::string_view text, LineBreakMode mode, int maxLines,
                  const TextRuns& runs) {
    Shared& s = shared();
    if (const Size* found = s.measured.find(k)) return *found;
    const Size size =
        TextLayout::extent(prepareKeyed(k, font, text, mode, maxLines, runs, TextAlignment::Left), maxLines);
    LayoutKey kept = owned(k);
    s.measuredBytes += keyBytes(kept);
    s.measured.add(std::move(kept), size);
    while (s.measuredBytes > kMeasuredBytes) {
        s.measuredBytes -= keyBytes(s.measured.oldest().first);
        s.measured.dropOldest();
    }
    return size;
}

int pangoWidthFor(double width) {
    const bool wraps = width > 0 && width < kUnbounded;
    return wraps ? int(std::lround(width * PANGO_SCALE)) : -1;
}

}  // namespace

// A text without runs, by far the most common, is looked up by a view of its key. Each
// entry point keeps the string its views' font key is written into, so that one's
// lookup never sees the other's write.
PangoLayout* TextLayout::prepare(const Font& font, std::string_view text, double width, LineBreakMode mode,
                                 int maxLines, const TextRuns& runs, TextAlignment alignment) {
    const int w = pangoWidthFor(width);
    if (!runs.empty())
        return prepareKeyed(keyFor(font, text, w, mode, maxLines, runs, alignment), font, text, mode, maxLines, runs,
                            alignment);
    static std::string fontKey;
    return prepareKeyed(viewFor(font, fontKey, text, w, mode, maxLines, alignment), font, text, mode, maxLines, runs,
                        alignment);
}

Size TextLayout::measure(const Font& font, std::string_view text, double width, LineBreakMode mode, int maxLines,
                         const TextRuns& runs) {
    const int w = pangoWidthFor(width);
    if (!runs.empty())
        return measureKeyed(keyFor(font, text, w, mode, maxLines, runs, TextAlignment::Left), font, text, mode,
                            maxLines, runs);
    static std::string fontKey;
    return measureKeyed(viewFor(font, fontKey, text, w, mode, maxLines, TextAlignment::Left), font, text, mode,
                        maxLines, runs);
}

uint64_t TextLayout::layoutsSetUp() { return shared().layoutsSetUp; }

void TextLayout::warmUp() {
    auto& pending = warming();
    if (pending.valid()) return;
    pending = std::async(std::launch::async, [] {
        Shared* s = makeShared();
        layOutFirstText(s);
        return s;
    });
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
