#pragma once
// Reading the values of layout-file properties: each reader gives the value, or
// nothing when the file's value is not one (the loader then reports it).

#include <strings.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/foundation/Geometry.h"
#include "kit/foundation/Value.h"
#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/Image.h"

namespace kit::layout {

std::optional<double> number(const Value& v);
std::optional<int> integer(const Value& v);
std::optional<bool> boolean(const Value& v);
std::optional<std::string> text(const Value& v);
// [x, y, width, height]; [top, left, bottom, right]; [width, height].
std::optional<Rect> rect(const Value& v);
std::optional<EdgeInsets> insets(const Value& v);
std::optional<Size> size(const Value& v);
// A bundled image by name.
std::optional<ImagePtr> image(const Value& v);
// "#RRGGBB", "#RRGGBBAA", "clear" or "image:<name>" for a pattern.
std::optional<Color> color(const Value& v);
// {"size": 14, "bold": true, "name": "Helvetica"} or just the size.
std::optional<Font> font(const Value& v);
std::optional<TextAlignment> textAlignment(const Value& v);

template <class E>
using EnumNames = std::initializer_list<std::pair<const char*, E>>;

// A reader of one of the names. Layout files are written by hand; "Center" and
// "center" mean the same.
template <class E>
auto oneOf(EnumNames<E> names) {
    std::vector<std::pair<const char*, E>> table(names);
    return [table](const Value& v) -> std::optional<E> {
        if (!v.isString()) return std::nullopt;
        for (const auto& [name, e] : table)
            if (strcasecmp(name, v.asString().c_str()) == 0) return e;
        return std::nullopt;
    };
}

}  // namespace kit::layout
