#pragma once
// Text helpers with the phone's string semantics: lengths and indexes count UTF-16
// code units, texts are held as UTF-8.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kit::text {

size_t utf16Length(std::string_view utf8);
std::u16string toUtf16(std::string_view utf8);   // invalid bytes become U+FFFD
std::string fromUtf16(std::u16string_view utf16);  // unpaired surrogates become U+FFFD
// Substring by UTF-16 range, clamped to the text. A cut through a surrogate pair
// keeps the half as U+FFFD, as the phone would show it.
std::string substringUtf16(std::string_view utf8, size_t location, size_t length);
// Replaces invalid UTF-8 sequences with U+FFFD.
std::string sanitizeUtf8(std::string_view bytes);
bool isValidUtf8(std::string_view bytes);

std::string trim(std::string_view s, std::string_view characters = " \t");
std::vector<std::string> split(std::string_view s, std::string_view separator);
std::string join(const std::vector<std::string>& parts, std::string_view separator);
// As on the phone, an empty needle, prefix or suffix is never found.
bool contains(std::string_view haystack, std::string_view needle);
bool startsWith(std::string_view s, std::string_view prefix);
bool endsWith(std::string_view s, std::string_view suffix);
std::string replaceAll(std::string_view s, std::string_view from, std::string_view to);  // empty from: unchanged

// Letters in capitals where a letter maps to one capital: ASCII, full-width Latin,
// accented Latin (pinyin tones too), Greek and Cyrillic. Other characters, Chinese
// among them, stay as they are; broken UTF-8 becomes U+FFFD.
std::string uppercase(std::string_view s);
// contains() as the phone's "CONTAINS[cd]": letters compare without their case and
// without accents ("é" finds "E"); full-width and ASCII letters stay different.
bool containsIgnoringCaseAndDiacritics(std::string_view haystack, std::string_view needle);

// The phone's numeric readings of text (intValue, longLongValue, doubleValue, boolValue):
// leading whitespace, optional sign, longest numeric prefix; 0 / NO otherwise;
// integers saturate.
int32_t intValue(std::string_view s);
int64_t longLongValue(std::string_view s);
double doubleValue(std::string_view s);
bool boolValue(std::string_view s);

// Numeric-aware comparison (runs of digits compare by value): -1, 0, 1.
int compareNumeric(std::string_view a, std::string_view b);

// printf into a std::string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace kit::text
