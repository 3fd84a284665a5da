/*
 * Implements the text helpers on top of the kit text, font, crypto and date facilities. Most
 * functions are single transformations with no shared state. The anonymous helpers define
 * ASCII-only character classes, so the bytes of a multibyte UTF-8 character never count as
 * letters; percentEscape and validateEmail both depend on that. timestamps chains dateFromString,
 * the clock and elapsedText.
 */
#include "util/StringHelpers.h"

#include <algorithm>
#include <cfloat>

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Crypto.h"
#include "kit/foundation/DateFormatter.h"
#include "kit/foundation/Text.h"
#include "util/DateHelpers.h"
#include "util/ObjectHelpers.h"

namespace {

bool isAsciiLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// punctuation lists the extra bytes to accept. An empty list accepts only letters and digits.
bool isAsciiAlnumOr(unsigned char c, std::string_view punctuation) {
    return isAsciiLetter(c) || (c >= '0' && c <= '9') || punctuation.find(char(c)) != std::string_view::npos;
}

}  // namespace

double heightWithFont(std::optional<std::string_view> text, const kit::Font& font, double width) {
    return text ? font.measure(*text, width).height : 0;
}

double widthWithFont(std::optional<std::string_view> text, const kit::Font& font, double height) {
    if (!text) return 0;
    // A label always shows its first line, even when the height is less than one line.
    const int lines = int(std::clamp(height / font.lineHeight(), 1.0, 1e6));
    // The unbounded width stops any line from wrapping, so the result is the width of the widest
    // of the allowed lines.
    return font.measure(*text, FLT_MAX, kit::LineBreakMode::WordWrap, lines).width;
}

int compareToVersionString(std::string_view a, std::string_view b) {
    std::vector<std::string> left = kit::text::split(a, ".");
    std::vector<std::string> right = kit::text::split(b, ".");
    // The shorter list is padded with "0" parts. Comparing "2.2" with "2.2.0" checks 2 against 2,
    // 2 against 2, then 0 against 0, and gives 0.
    const size_t count = std::max(left.size(), right.size());
    left.resize(count, "0");
    right.resize(count, "0");
    for (size_t i = 0; i < count; ++i) {
        // The first unequal part decides, and later parts are never looked at.
        if (int order = kit::text::compareNumeric(left[i], right[i])) return order;
    }
    return 0;
}

void appendTreeStyleString(std::string& text, std::string_view path) {
    // Splitting on "/" and joining with nothing drops every separator, so "a/b/c" appends "abc".
    text += kit::text::join(kit::text::split(path, "/"), "");
}

int64_t hexConvertString(std::string_view text, int base) {
    // A base outside 2 to 36 has no digit set here, so the result is 0.
    if (base < 2 || base > 36) return 0;
    uint64_t result = 0;  // unsigned so that an overlong text wraps instead of overflowing
    for (char c : text) {
        // A character that is neither a digit nor a letter maps to base, which the check below
        // treats as the end. Example: "1fz" in base 16 reads 1, then 1*16+15 = 31, then stops at
        // "z".
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'z' ? c - 'a' + 10
                    : c >= 'A' && c <= 'Z' ? c - 'A' + 10
                                           : base;
        if (digit >= base) break;
        result = result * uint64_t(base) + uint64_t(digit);
    }
    return int64_t(result);
}

std::optional<kit::TimeInterval> dateFromString(std::string_view text) {
    return kit::DateFormatter::parse(text, "yyyy-MM-dd HH:mm:ss");
}

std::string md5HexDigest(std::string_view text) { return kit::md5Hex(text); }

std::string percentEscape(std::string_view text, std::string_view keptPunctuation) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        // Each byte is tested on its own, so each byte of a multibyte character becomes its own
        // %XX; a space becomes %20.
        if (isAsciiAlnumOr(c, keptPunctuation))
            out += char(c);
        else
            out += kit::text::format("%%%02X", c);
    }
    return out;
}

std::string encodeAsURIComponent(std::string_view text) { return percentEscape(text, "-_"); }

std::string base64encode(std::string_view text) { return kit::base64Encode(text); }

std::string escapeHTML(std::string_view text) {
    // The ampersand first, so that the entities written next are not escaped again.
    std::string out = kit::text::replaceAll(text, "&", "&amp;");
    out = kit::text::replaceAll(out, "<", "&lt;");
    out = kit::text::replaceAll(out, ">", "&gt;");
    return kit::text::replaceAll(out, "\"", "&quot;");
}

std::string unescapeHTML(std::string_view text) {
    // The ampersand last, so that "&amp;lt;" becomes "&lt;" and not "<".
    std::string out = kit::text::replaceAll(text, "&lt;", "<");
    out = kit::text::replaceAll(out, "&gt;", ">");
    out = kit::text::replaceAll(out, "&quot;", "\"");
    return kit::text::replaceAll(out, "&amp;", "&");
}

std::string timestamps(std::string_view text) {
    std::optional<kit::TimeInterval> date = dateFromString(text);
    if (!date) return {};
    // A date in the future gives a negative difference, which is held at 0 before elapsedText
    // formats it.
    return elapsedText(std::max<int64_t>(0, int64_t(kit::Clock::currentTime()) - int64_t(*date)));
}

std::string localizedString(std::string_view key) {
    // A missing key gives the empty string. A number stored under the key comes back in decimal
    // through stringValueFromValue.
    const kit::Value* value = kit::Bundle::main().objectForInfoDictionaryKey(key);
    return value ? stringValueFromValue(*value) : std::string();
}

bool validateEmail(std::string_view text) {
    // [A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,4}, matched whole, without a regex
    // engine: the final letters can only follow the last dot, so one pass decides.
    auto allOf = [](std::string_view part, std::string_view punctuation) {
        return !part.empty() && std::all_of(part.begin(), part.end(),
                                            [&](unsigned char c) { return isAsciiAlnumOr(c, punctuation); });
    };
    // The first "@" splits the local part from the domain. A second "@" therefore lands in the
    // domain, where it fails the character check or the letters-only top level.
    const size_t at = text.find('@');
    if (at == std::string_view::npos || !allOf(text.substr(0, at), "._%+-")) return false;
    const std::string_view domain = text.substr(at + 1);
    const size_t dot = domain.rfind('.');
    if (dot == std::string_view::npos || !allOf(domain.substr(0, dot), ".-")) return false;
    const std::string_view topLevel = domain.substr(dot + 1);
    return topLevel.size() >= 2 && topLevel.size() <= 4 &&
           std::all_of(topLevel.begin(), topLevel.end(), isAsciiLetter);
}

bool validateChinese(std::string_view text) {
    // The text is converted to UTF-16 so that each ideograph in the range is a single unit to
    // compare.
    const std::u16string units = kit::text::toUtf16(text);
    return std::any_of(units.begin(), units.end(), [](char16_t c) { return c >= 0x4E01 && c <= 0x9FFE; });
}

bool containsString(std::string_view text, std::string_view other) {
    return kit::text::contains(text, other);
}
