/*
 * UTF-8 text helpers that count and cut by UTF-16 code units, fold case and accents, read numbers
 * and booleans from text, compare with digit runs by value, and format with printf. Everything
 * that walks UTF-8 goes through decode and encode, so broken bytes are handled the same way
 * everywhere: each ill-formed sequence counts as one unit and turns into one U+FFFD. Uppercasing
 * and folding share upperCodePoint, and folding first maps accented Latin letters through
 * kUnaccented. The numeric readers share skipSpace and skipDigits. No state is shared between
 * calls.
 */
#include "kit/foundation/Text.h"

#include <simdjson.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace kit::text {

namespace {

// Every invalid sequence in the input becomes this character in the output.
constexpr char32_t kReplacement = 0xFFFD;
// Lies above U+10FFFF, so it never collides with a decoded code point.
constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes the code point at s[i] and moves i past it. An ill-formed sequence gives
// kInvalid and moves past its maximal valid prefix (at least one byte), so that each
// broken sequence becomes exactly one U+FFFD, as the Unicode standard recommends.
char32_t decode(std::string_view s, size_t& i) {
    auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int need;
    char32_t cp;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1, cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2, cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;  // overlong
        if (b0 == 0xED) hi = 0x9F;  // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3, cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;  // overlong
        if (b0 == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
        ++i;
        return kInvalid;
    }
    size_t j = i + 1;
    for (int k = 0; k < need; ++k, ++j) {
        if (j >= s.size()) break;
        auto b = static_cast<unsigned char>(s[j]);
        if (b < lo || b > hi) break;
        cp = (cp << 6) | (b & 0x3F);
        lo = 0x80, hi = 0xBF;
        if (k == need - 1) {
            i = j + 1;
            return cp;
        }
    }
    // Partial sequence: j stops at the first bad or missing byte. Example: E2 82 at the end of the
    // text consumes both bytes and gives one kInvalid.
    i = j;
    return kInvalid;
}

// Expects a code point up to U+10FFFF. Callers pass only decode's results, kReplacement,
// upperCodePoint's results or values rebuilt from UTF-16.
void encode(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The capital of a letter that has exactly one; anything else as it is.
char32_t upperCodePoint(char32_t c) {
    // Latin-1 letters from E0 to FE lose 0x20, except F7, which is the division sign. DF is
    // outside that range and stays unchanged.
    if (c < 0x80) return c >= 'a' && c <= 'z' ? c - 0x20 : c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;  // Latin-1 letters
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F) {  // Latin Extended-A: capital and small side by side
        if (c == 0x131) return 'I';  // dotless i
        if (c == 0x17F) return 'S';  // long s
        // Inside Latin Extended-A the small letter follows its capital, so it sits at odd code
        // points in one stretch and even ones in another. Example: 0x101 becomes 0x100, and 0x13A
        // becomes 0x139. Code points outside both stretches, such as 0x138, 0x149 and 0x178, stay
        // as they are.
        bool oddIsSmall = c <= 0x137 || (c >= 0x14A && c <= 0x177);
        bool evenIsSmall = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if ((oddIsSmall && c % 2 == 1) || (evenIsSmall && c % 2 == 0)) return c - 1;
        return c;
    }
    if (c >= 0x1CE && c <= 0x1DC && c % 2 == 0) return c - 1;  // pinyin's third tone and ü
    if (c >= 0x3B1 && c <= 0x3C9) return c == 0x3C2 ? 0x3A3 : c - 0x20;  // Greek, final sigma too
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;  // Cyrillic
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    if (c >= 0xFF41 && c <= 0xFF5A) return c - 0x20;  // full-width Latin
    return c;
}

// The unaccented letter of U+00C0...U+024F, '.' where there is none.
constexpr std::string_view kUnaccented =
    "AAAAAA.CEEEEIIII.NOOOOO..UUUUY..aaaaaa.ceeeeiiii.nooooo..uuuuy.y"
    "AaAaAaCcCcCcCcDd..EeEeEeEeEeGgGgGgGgHh..IiIiIiIiI...JjKk.LlLlLl."
    "...NnNnNn...OoOoOo..RrRrRrSsSsSsSsTtTt..UuUuUuUuUuUuWwYyYZzZzZz."
    "................................Oo.............Uu..............."
    ".............AaIiOoUuUuUuUuUu.AaAa....GgKkOoOo..j...Gg..NnAa...."
    "AaAaEeEeIiIiOoOoRrRrUuUuSsTt..Hh......AaEeOoOoOoOoYy............"
    "................";

bool isCombiningMark(char32_t c) { return c >= 0x300 && c <= 0x36F; }

// What a character compares as when case and accents do not count.
std::u32string folded(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    // Decomposed "e" + U+0301 and precomposed U+00E9 both fold to "E": the mark is dropped, and
    // the table maps the letter before it is uppercased.
    for (size_t i = 0; i < s.size();) {
        char32_t c = decode(s, i);
        if (c == kInvalid) c = kReplacement;
        if (isCombiningMark(c)) continue;
        // Indexes the table by the code point minus 0xC0. The size check keeps code points past
        // the table unchanged.
        if (c >= 0xC0 && c - 0xC0 < kUnaccented.size() && kUnaccented[c - 0xC0] != '.') c = kUnaccented[c - 0xC0];
        out += upperCodePoint(c);
    }
    return out;
}

size_t skipSpace(std::string_view s, size_t i = 0) {
    while (i < s.size() && isSpace(s[i])) ++i;
    return i;
}

size_t skipDigits(std::string_view s, size_t i) {
    while (i < s.size() && isDigit(s[i])) ++i;
    return i;
}

}  // namespace

size_t utf16Length(std::string_view utf8) {
    size_t units = 0;
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = decode(utf8, i);
        // An invalid sequence counts as 1 because toUtf16 emits a single U+FFFD for it. This keeps
        // lengths and substringUtf16's indexes in step.
        units += (cp != kInvalid && cp > 0xFFFF) ? 2 : 1;
    }
    return units;
}

std::u16string toUtf16(std::string_view utf8) {
    std::u16string out;
    // Each UTF-8 byte yields at most one UTF-16 unit (four bytes give two), so the input size is
    // an upper bound.
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = decode(utf8, i);
        if (cp == kInvalid) cp = kReplacement;
        if (cp > 0xFFFF) {
            // Example: U+1F600 leaves 0xF600, which gives the pair D83D DE00.
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out += char16_t(cp);
        }
    }
    return out;
}

std::string fromUtf16(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t u = utf16[i];
        // A high surrogate combines only with a low surrogate right after it. Any other surrogate,
        // and a pair in reversed order, gives U+FFFD.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            encode(out, 0x10000 + ((u - 0xD800) << 10) + (utf16[++i] - 0xDC00));
        } else {
            encode(out, (u >= 0xD800 && u <= 0xDFFF) ? kReplacement : u);
        }
    }
    return out;
}

std::string substringUtf16(std::string_view utf8, size_t location, size_t length) {
    std::u16string all = toUtf16(utf8);
    location = std::min(location, all.size());
    length = std::min(length, all.size() - location);
    return fromUtf16(std::u16string_view(all).substr(location, length));
}

bool isValidUtf8(std::string_view bytes) { return simdjson::validate_utf8(bytes.data(), bytes.size()); }

std::string sanitizeUtf8(std::string_view bytes) {
    // Valid input, the usual case, is copied without decoding.
    if (isValidUtf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 8);
    for (size_t i = 0; i < bytes.size();) {
        size_t start = i;
        char32_t cp = decode(bytes, i);
        if (cp == kInvalid) encode(out, kReplacement);
        else out.append(bytes.substr(start, i - start));
    }
    return out;
}

std::string trim(std::string_view s, std::string_view characters) {
    std::u32string set;
    // An invalid sequence in characters enters the set as kInvalid, but trimmable refuses
    // kInvalid, so it never trims anything.
    for (size_t i = 0; i < characters.size();) set += decode(characters, i);
    auto trimmable = [&](size_t from, size_t to) {
        size_t i = from;
        char32_t cp = decode(s, i);
        // The character must end exactly at `to`. From the back this rejects a start that lands
        // inside a character or on a stray continuation byte, and trimming stops there.
        return i == to && cp != kInvalid && set.find(cp) != std::u32string::npos;
    };
    size_t begin = 0, end = s.size();
    while (begin < end) {
        size_t next = begin;
        decode(s, next);
        if (!trimmable(begin, next)) break;
        begin = next;
    }
    while (end > begin) {
        // Step back over continuation bytes to the start of the last character.
        size_t start = end - 1;
        while (start > begin && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        if (!trimmable(start, end)) break;
        end = start;
    }
    return std::string(s.substr(begin, end - begin));
}

std::vector<std::string> split(std::string_view s, std::string_view separator) {
    // An empty separator returns the whole text as one part. An empty text gives one empty part,
    // and "a,,b" on "," gives "a", "" and "b".
    if (separator.empty()) return {std::string(s)};
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = s.find(separator, start)) != std::string_view::npos; start = at + separator.size())
        parts.emplace_back(s.substr(start, at - start));
    parts.emplace_back(s.substr(start));
    return parts;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += separator;
        out += parts[i];
    }
    return out;
}

bool contains(std::string_view haystack, std::string_view needle) {
    return !needle.empty() && haystack.find(needle) != std::string_view::npos;
}

bool startsWith(std::string_view s, std::string_view prefix) { return !prefix.empty() && s.starts_with(prefix); }

bool endsWith(std::string_view s, std::string_view suffix) { return !suffix.empty() && s.ends_with(suffix); }

std::string replaceAll(std::string_view s, std::string_view from, std::string_view to) {
    if (from.empty()) return std::string(s);
    std::string out;
    size_t start = 0;
    // Matches do not overlap and are found from the left: "aaa" with from "aa" replaces one match
    // and keeps the last "a".
    for (size_t at; (at = s.find(from, start)) != std::string_view::npos; start = at + from.size()) {
        out.append(s.substr(start, at - start));
        out.append(to);
    }
    out.append(s.substr(start));
    return out;
}

std::string uppercase(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        char32_t c = decode(s, i);
        encode(out, c == kInvalid ? kReplacement : upperCodePoint(c));
    }
    return out;
}

bool containsIgnoringCaseAndDiacritics(std::string_view haystack, std::string_view needle) {
    if (needle.empty()) return false;
    std::u32string n = folded(needle);
    // A needle of accents alone folds to nothing and, like the empty text, is not found.
    return !n.empty() && folded(haystack).find(n) != std::u32string::npos;
}

int64_t longLongValue(std::string_view s) {
    size_t i = skipSpace(s);
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // Magnitude limit: one more on the negative side for INT64_MIN.
    const uint64_t limit = uint64_t(std::numeric_limits<int64_t>::max()) + (negative ? 1 : 0);
    uint64_t magnitude = 0;
    for (; i < s.size() && isDigit(s[i]); ++i) {
        unsigned digit = s[i] - '0';
        // Once magnitude reaches the limit, every later digit keeps it there. Example:
        // "99999999999999999999" gives INT64_MAX.
        magnitude = (magnitude > (limit - digit) / 10) ? limit : magnitude * 10 + digit;
    }
    return negative ? int64_t(0 - magnitude) : int64_t(magnitude);
}

int32_t intValue(std::string_view s) {
    // Example: "3000000000" gives INT32_MAX, and "-3000000000" gives INT32_MIN.
    return int32_t(std::clamp<int64_t>(longLongValue(s), std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

double doubleValue(std::string_view s) {
    size_t start = skipSpace(s), i = start;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t intEnd = skipDigits(s, i);
    size_t end = intEnd;
    if (end < s.size() && s[end] == '.') end = skipDigits(s, end + 1);
    // A lone "." counts as no digit. "-.5" and "5." are accepted.
    if (end - i == 0 || (end - i == 1 && intEnd == i)) return 0;  // no digit at all
    if (end < s.size() && (s[end] == 'e' || s[end] == 'E')) {
        size_t e = end + 1;
        if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
        size_t expEnd = skipDigits(s, e);
        // An exponent with no digits is left out of the prefix, so "1e" and "1e+" read as 1.
        if (expEnd > e) end = expEnd;
    }
    // strtod reads the same prefix; cutting it out first keeps it from reading hex,
    // inf or nan.
    std::string prefix(s.substr(start, end - start));
    return std::strtod(prefix.c_str(), nullptr);
}

bool boolValue(std::string_view s) {
    size_t i = skipSpace(s);
    // One sign at most, and only before the zeros: "+-1" and "0+1" read NO.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    while (i < s.size() && s[i] == '0') ++i;
    if (i >= s.size()) return false;
    char c = s[i];
    // Example: "00y" and "-5" read YES; "0", "no" and "" read NO.
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

int compareNumeric(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            size_t ie = skipDigits(a, i), je = skipDigits(b, j);
            while (i < ie && a[i] == '0') ++i;
            while (j < je && b[j] == '0') ++j;
            // After the leading zeros are skipped, a longer run of digits is the larger number.
            // Example: "file9" < "file10".
            if (ie - i != je - j) return ie - i < je - j ? -1 : 1;
            // Runs of equal length compare digit by digit. "a01" and "a1" compare equal because
            // the zeros are skipped.
            if (int c = a.substr(i, ie - i).compare(b.substr(j, je - j))) return c < 0 ? -1 : 1;
            i = ie, j = je;
            continue;
        }
        // Byte order of UTF-8 is code point order.
        auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[j]);
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i, ++j;
    }
    // With all compared runs equal, the longer text is greater.
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

std::string format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list again;
    // The sizing call consumes args, so the second call needs its own copy.
    va_copy(again, args);
    int n = std::vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    // n is negative when formatting fails, and then the result is empty.
    std::string out(n > 0 ? size_t(n) : 0, '\0');
    // The size + 1 bytes include the terminating null that std::string already holds.
    if (n > 0) std::vsnprintf(out.data(), out.size() + 1, fmt, again);
    va_end(again);
    return out;
}

}  // namespace kit::text
