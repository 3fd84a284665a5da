#include "kit/ui/TextEditing.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "kit/foundation/Text.h"

namespace kit::text {

namespace {

constexpr char32_t zeroWidthJoiner = 0x200D;

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The code point that ends at `end` and where it starts.
std::pair<char32_t, size_t> codePointBefore(std::u16string_view s, size_t end) {
    char16_t last = s[end - 1];
    if (isLowSurrogate(last) && end >= 2 && isHighSurrogate(s[end - 2])) {
        char32_t cp = 0x10000 + ((char32_t(s[end - 2]) - 0xD800) << 10) + (char32_t(last) - 0xDC00);
        return {cp, end - 2};
    }
    return {last, end - 1};
}

// Marks that belong to the character before them: combining marks, variation
// selectors, emoji skin tones, the keycap, tag characters and a trailing joiner.
bool attachesToPrevious(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F) ||
           (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F) || (c >= 0xE0100 && c <= 0xE01EF) ||
           c == zeroWidthJoiner;
}

bool isRegionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

}  // namespace

TextRange lastComposedCharacterRange(std::string_view utf8) {
    std::u16string s = toUtf16(utf8);
    if (s.empty()) return {};
    auto [cp, start] = codePointBefore(s, s.size());
    if (isRegionalIndicator(cp)) {
        // Flags are pairs of regional indicators counted from the first of the run.
        size_t run = 1, at = start;
        while (at > 0) {
            auto [previous, previousStart] = codePointBefore(s, at);
            if (!isRegionalIndicator(previous)) break;
            ++run;
            at = previousStart;
        }
        if (run % 2 == 0) start -= 2;
        return {start, s.size() - start};
    }
    while (start > 0) {
        if (attachesToPrevious(cp)) {
            std::tie(cp, start) = codePointBefore(s, start);
            continue;
        }
        auto [previous, previousStart] = codePointBefore(s, start);
        if (previous != zeroWidthJoiner || previousStart == 0) break;
        std::tie(cp, start) = codePointBefore(s, previousStart);  // joined to the one before
    }
    return {start, s.size() - start};
}

std::string replacingUtf16Range(std::string_view utf8, TextRange range, std::string_view replacement) {
    std::u16string s = toUtf16(utf8);
    size_t location = std::min(range.location, s.size());
    size_t length = std::min(range.length, s.size() - location);
    s.replace(location, length, toUtf16(replacement));
    return fromUtf16(s);
}

}  // namespace kit::text
