#pragma once
// Helpers on texts: measuring for layout, version comparison, encodings and checks.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kit/foundation/Clock.h"
#include "kit/ui/Font.h"

// Height of the text wrapped at word boundaries within width; 0 for no text.
double heightWithFont(std::optional<std::string_view> text, const kit::Font& font, double width);
// Width of the widest line that fits within height, lines never wrapped; 0 for no text.
double widthWithFont(std::optional<std::string_view> text, const kit::Font& font, double height);

// Dotted versions part by part, digits by numeric value, missing parts as "0":
// -1 when a comes before b, 0 when equal (2.2 == 2.2.0), 1 after (2.10 > 2.9).
int compareToVersionString(std::string_view a, std::string_view b);

// Appends the parts of a "/"-separated path without the separators.
void appendTreeStyleString(std::string& text, std::string_view path);
// The text read as a number in base 2 to 36 (letters either case stand for 10 and up);
// reading stops at the first character that is not a digit of the base.
int64_t hexConvertString(std::string_view text, int base);
// The text parsed as "yyyy-MM-dd HH:mm:ss" in local time.
std::optional<kit::TimeInterval> dateFromString(std::string_view text);
std::string md5HexDigest(std::string_view text);
// UTF-8 bytes with every byte but ASCII letters, digits and keptPunctuation written %XX.
std::string percentEscape(std::string_view text, std::string_view keptPunctuation);
// Only letters, digits, "-" and "_" stay as they are.
std::string encodeAsURIComponent(std::string_view text);
std::string base64encode(std::string_view text);
std::string escapeHTML(std::string_view text);
std::string unescapeHTML(std::string_view text);
// Time since a "yyyy-MM-dd HH:mm:ss" text, in the largest unit up to years
// ("5天前", "3周前"); "" when the text is not such a date.
std::string timestamps(std::string_view text);
// A value of the bundle's information dictionary as text ("" when absent).
std::string localizedString(std::string_view key);
bool validateEmail(std::string_view text);
// True when some character lies in the common CJK ideographs U+4E01...U+9FFE.
bool validateChinese(std::string_view text);
// As the phone's range search: the empty text is never found.
bool containsString(std::string_view text, std::string_view other);
