/*
 * Readers that turn a layout file's JSON value into a typed optional, empty when the value has the
 * wrong shape. Rects, insets and sizes share one check for an array of exactly so many numbers;
 * colours accept a few string forms.
 */
#include "kit/ui/LayoutValues.h"

namespace kit::layout {

namespace {

std::optional<std::vector<double>> numbers(const Value& v, size_t count) {
    // The length must match exactly: [0, 0, 100] is no rect.
    if (!v.isArray() || v.size() != count) return std::nullopt;
    std::vector<double> out;
    for (const auto& item : v.asArray()) {
        if (!item.isNumber()) return std::nullopt;
        out.push_back(item.asDouble());
    }
    return out;
}

}  // namespace

std::optional<double> number(const Value& v) {
    if (!v.isNumber()) return std::nullopt;
    return v.asDouble();
}

std::optional<int> integer(const Value& v) {
    if (!v.isNumber()) return std::nullopt;
    return int(v.asInt64());
}

std::optional<bool> boolean(const Value& v) {
    if (!v.isNumber()) return std::nullopt;
    return v.asBool();
}

std::optional<std::string> text(const Value& v) {
    if (!v.isString()) return std::nullopt;
    return v.asString();
}

std::optional<Rect> rect(const Value& v) {
    auto n = numbers(v, 4);
    if (!n) return std::nullopt;
    return Rect((*n)[0], (*n)[1], (*n)[2], (*n)[3]);
}

std::optional<EdgeInsets> insets(const Value& v) {
    auto n = numbers(v, 4);
    if (!n) return std::nullopt;
    return EdgeInsets{(*n)[0], (*n)[1], (*n)[2], (*n)[3]};
}

std::optional<Size> size(const Value& v) {
    auto n = numbers(v, 2);
    if (!n) return std::nullopt;
    return Size{(*n)[0], (*n)[1]};
}

std::optional<ImagePtr> image(const Value& v) {
    if (!v.isString()) return std::nullopt;
    auto found = Image::named(v.asString());
    // A name with no bundled image gives no value, so the loader reports it.
    if (!found) return std::nullopt;
    return found;
}

std::optional<Color> color(const Value& v) {
    if (!v.isString()) return std::nullopt;
    const std::string& s = v.asString();
    if (s == "clear") return Color::clear();
    if (s.rfind("image:", 0) == 0) {
        // The 6-character prefix is cut off: "image:stripes" looks up "stripes".
        auto pattern = image(Value(s.substr(6)));
        if (!pattern) return std::nullopt;
        return Color::patternImage(*pattern);
    }
    if (s.size() != 7 && s.size() != 9) return std::nullopt;
    // Every character after '#' is checked as hex first, so stoi below always gets two hex digits.
    if (s[0] != '#' || s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) return std::nullopt;
    auto byte = [&](size_t i) { return std::stoi(s.substr(i, 2), nullptr, 16); };
    // The optional fourth byte is alpha over 255: "#00000080" gives alpha 128/255, about 0.5;
    // without it alpha is 1.
    return Color::rgb255(byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) / 255.0 : 1.0);
}

std::optional<Font> font(const Value& v) {
    // A bare number means the system font at that size.
    if (auto size = number(v)) return Font::systemFont(*size);
    if (!v.isDictionary()) return std::nullopt;
    auto size = number(v["size"]);
    if (!size) return std::nullopt;
    // A font name wins; "bold" is read only without one.
    if (v["name"].isString()) return Font::named(v["name"].asString(), *size);
    return Font(*size, v["bold"].asBool());
}

std::optional<TextAlignment> textAlignment(const Value& v) {
    // Built once and shared by every call.
    static const auto read = oneOf<TextAlignment>({{"left", TextAlignment::Left},
                                                   {"center", TextAlignment::Center},
                                                   {"right", TextAlignment::Right},
                                                   {"justified", TextAlignment::Justified},
                                                   {"natural", TextAlignment::Natural}});
    return read(v);
}

}  // namespace kit::layout
