/*
 * Formats and parses local dates with pattern letters. tokenize first splits a pattern into runs
 * of one letter or literal text. format walks those tokens over the broken-down local time from
 * localParts. parse hands them to Parser, which reads the text field by field into DateComponents
 * and turns them back into seconds. components and fromComponents do the calendar arithmetic, and
 * startOfDay and addingDays rely on mktime to normalise fields that are out of range, such as day
 * 32.
 */
#include "kit/foundation/DateFormatter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace kit {

namespace {

// Indexed from 0, as tm_mon and tm_wday are; Parser::name adds one to get 1-based months.
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// A run of one pattern letter, or literal text (letter 0).
struct Token {
    char letter = 0;
    // Length of the run: "yyyy" gives 4.
    int count = 0;
    std::string literal;
};

// Any other character is literal text, so the 'T' in "yyyy-MM-ddTHH" is copied as it stands.
bool isPatternLetter(char c) {
    static constexpr std::string_view letters = "yMdHhmsSaEZz";
    return letters.find(c) != std::string_view::npos;
}

// Parser::number uses these to tell whether a field is directly followed by another number.
bool isNumericLetter(char c) {
    static constexpr std::string_view letters = "yMdHhmsS";
    return letters.find(c) != std::string_view::npos;
}

std::vector<Token> tokenize(std::string_view pattern) {
    std::vector<Token> tokens;
    auto literal = [&](std::string_view text) {
        // Literal text joins the previous token when that one is literal too, so "-" and ":" runs
        // stay in one token.
        if (tokens.empty() || tokens.back().letter) tokens.emplace_back();
        tokens.back().literal += text;
    };
    for (size_t i = 0; i < pattern.size();) {
        char c = pattern[i];
        if (c == '\'') {
            if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {  // '' is a quote
                literal("'");
                i += 2;
                continue;
            }
            // Quoted text up to the closing quote, with '' inside standing for a quote.
            for (++i; i < pattern.size(); ++i) {
                if (pattern[i] != '\'') literal(pattern.substr(i, 1));
                else if (i + 1 < pattern.size() && pattern[i + 1] == '\'') literal("'"), ++i;
                else break;
            }
            // Steps past the closing quote; with no closing quote, i passes the end and the outer
            // loop stops.
            ++i;
        } else if (isPatternLetter(c)) {
            // The whole run of one letter becomes a single token, so "MMM" has count 3.
            size_t end = pattern.find_first_not_of(c, i);
            if (end == std::string_view::npos) end = pattern.size();
            tokens.push_back(Token{c, int(end - i), {}});
            i = end;
        } else {
            literal(pattern.substr(i, 1));
            ++i;
        }
    }
    return tokens;
}

std::string padded(long value, int width) {
    char buf[32];
    // Pads with zeros to the width but never cuts: padded(2024, 2) is "2024", which is why "yy"
    // takes the year modulo 100 first.
    std::snprintf(buf, sizeof buf, "%0*ld", width, value);
    return buf;
}

std::string offsetText(long seconds, bool colon) {
    char sign = seconds < 0 ? '-' : '+';
    // The sign is kept apart, so -19800 seconds gives 330 minutes and then "-0530", or "-05:30"
    // with the colon.
    long minutes = std::labs(seconds) / 60;
    return sign + padded(minutes / 60, 2) + (colon ? ":" : "") + padded(minutes % 60, 2);
}

// Dates read from replies can be anything: keep them where the calendar works, so
// that a wild value gives a wild but valid date instead of an undefined conversion.
TimeInterval calendarRange(TimeInterval t) {
    constexpr TimeInterval kLimit = 1e16;  // about 300 million years either way
    // NaN maps to the epoch.
    return std::isnan(t) ? 0 : std::clamp(t, -kLimit, kLimit);
}

struct tm localParts(TimeInterval t) {
    tzset();  // follow TZ changes
    // floor takes negative fractional times to the earlier second: -0.5 gives -1.
    time_t seconds = time_t(std::floor(calendarRange(t)));
    struct tm parts {};
    localtime_r(&seconds, &parts);
    return parts;
}

// Gregorian rules: 1900 is not a leap year, 2000 is.
bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1 to 12; run() checks that before calling this.
    return month == 2 && isLeap(year) ? 29 : days[month - 1];
}

// Reads text against a pattern, field by field.
class Parser {
public:
    Parser(std::string_view text, const std::vector<Token>& tokens) : text_(text), tokens_(tokens) {}

    std::optional<TimeInterval> run() {
        for (size_t i = 0; i < tokens_.size(); ++i)
            if (!field(tokens_[i], i + 1 < tokens_.size() ? &tokens_[i + 1] : nullptr)) return std::nullopt;
        // Text left over after the last field means no match.
        if (pos_ != text_.size()) return std::nullopt;
        if (hour12_) {
            if (c_.hour < 1 || c_.hour > 12) return std::nullopt;
            // 12 AM becomes 0, 12 PM stays 12, and 7 PM becomes 19.
            c_.hour = c_.hour % 12 + (pm_ ? 12 : 0);
        }
        // Out-of-range values are rejected here rather than normalised, so February 30 fails.
        if (c_.month < 1 || c_.month > 12 || c_.day < 1 || c_.day > daysInMonth(c_.year, c_.month) || c_.hour > 23 ||
            c_.minute > 59 || c_.second > 59)
            return std::nullopt;
        // With no offset field, the components are read as local time through mktime.
        if (!offset_) return DateFormatter::fromComponents(c_);
        struct tm parts {};
        parts.tm_year = c_.year - 1900, parts.tm_mon = c_.month - 1, parts.tm_mday = c_.day;
        parts.tm_hour = c_.hour, parts.tm_min = c_.minute, parts.tm_sec = c_.second;
        // timegm reads the components as UTC, and subtracting the offset gives the instant: 10:00
        // at +0800 is 02:00 UTC.
        return TimeInterval(timegm(&parts) - *offset_) + c_.fraction;
    }

private:
    bool field(const Token& t, const Token* next) {
        switch (t.letter) {
            case 0: return expect(t.literal);
            case 'M':
                // Three or more letters read a name, either full or three letters long.
                if (t.count >= 3) return name(kMonths, 12, c_.month);
                return number(t, next, c_.month);
            case 'E': {
                int ignored;  // the date fixes the weekday
                return name(kWeekdays, 7, ignored);
            }
            case 'a': return amPm();
            case 'Z': return zoneOffset();
            case 'z': return zoneName();
            case 'y': {
                size_t start = pos_;
                if (!number(t, next, c_.year)) return false;
                // The pivot applies only when exactly two digits were read: 69 gives 2069, 70
                // gives 1970, and "2024" stays as it is.
                if (t.count == 2 && pos_ - start == 2) c_.year += c_.year < 70 ? 2000 : 1900;
                return true;
            }
            // Sets a flag so that run() converts the hour once PM is known.
            case 'h': hour12_ = true; [[fallthrough]];
            case 'H': return number(t, next, c_.hour);
            case 'd': return number(t, next, c_.day);
            case 'm': return number(t, next, c_.minute);
            case 's': return number(t, next, c_.second);
            case 'S': {
                size_t start = pos_;
                int digits;
                if (!number(t, next, digits)) return false;
                // Scaled by the number of digits actually read: "5" gives 0.5, "250" gives 0.25.
                c_.fraction = digits / std::pow(10.0, double(pos_ - start));
                return true;
            }
        }
        return false;
    }

    bool expect(std::string_view literal) {
        // substr stops at the end of the text, so text that is too short simply fails the
        // comparison.
        if (text_.substr(pos_, literal.size()) != literal) return false;
        pos_ += literal.size();
        return true;
    }

    // A field directly followed by another number takes exactly its width
    // ("yyyyMMdd"); otherwise as many digits as the field can hold.
    bool number(const Token& t, const Token* next, int& out) {
        // "20240131" read with "yyyyMMdd": y takes 4 digits, M takes 2, and d (last, so by the
        // rule below) takes 2.
        if (next && isNumericLetter(next->letter)) return digits(size_t(t.count), out);
        if (t.letter == 'y') return digits(size_t(std::max(4, t.count)), out);
        // Nine digits still fit in an int.
        if (t.letter == 'S') return digits(9, out);
        return digits(size_t(std::max(2, t.count)), out);
    }

    // One to maxDigits decimal digits.
    bool digits(size_t maxDigits, int& out) {
        size_t start = pos_;
        out = 0;
        while (pos_ < text_.size() && pos_ - start < maxDigits && std::isdigit(static_cast<unsigned char>(text_[pos_])))
            out = out * 10 + (text_[pos_++] - '0');
        // False when not even one digit was read.
        return pos_ > start;
    }

    static bool equalsIgnoringCase(std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    }

    // Full names first, so "May" and "Monday" are not cut short.
    bool name(const char* const names[], int count, int& out) {
        // Length 0 means the full-name pass; the second pass tries three-letter prefixes.
        for (size_t length : {size_t(0), size_t(3)}) {
            for (int i = 0; i < count; ++i) {
                std::string_view candidate = names[i];
                if (length) candidate = candidate.substr(0, length);
                // The case is ignored, so "jan" and "JANUARY" both match.
                if (equalsIgnoringCase(text_.substr(pos_, candidate.size()), candidate)) {
                    pos_ += candidate.size();
                    out = i + 1;
                    return true;
                }
            }
        }
        return false;
    }

    bool amPm() {
        for (bool pm : {false, true}) {
            if (equalsIgnoringCase(text_.substr(pos_, 2), pm ? "PM" : "AM")) {
                pos_ += 2;
                pm_ = pm;
                return true;
            }
        }
        return false;
    }

    // "Z", "+0800", "+08:00", "GMT+08:00".
    bool zoneOffset() {
        if (expect("Z")) {
            offset_ = 0;
            return true;
        }
        // The GMT or UTC prefix may be left out.
        if (!expect("GMT")) expect("UTC");  // optional prefix
        if (pos_ >= text_.size() || (text_[pos_] != '+' && text_[pos_] != '-')) return false;
        int sign = text_[pos_++] == '-' ? -1 : 1;
        int hours, minutes = 0;
        if (!digits(2, hours)) return false;
        expect(":");
        // The colon and the minutes are both optional: "+0530" gives 19800 seconds, "+8" gives
        // 28800.
        if (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) digits(2, minutes);
        // East of UTC is positive; run() subtracts this value.
        offset_ = sign * (hours * 3600L + minutes * 60L);
        return true;
    }

    // Zone abbreviations ("CST") are read past; the local zone applies.
    bool zoneName() {
        size_t start = pos_;
        while (pos_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        // At least one letter is required.
        return pos_ > start;
    }

    std::string_view text_;
    // A reference: the vector must outlive the parser, and parse keeps it in a local.
    const std::vector<Token>& tokens_;
    size_t pos_ = 0;
    DateComponents c_;
    bool hour12_ = false, pm_ = false;
    // Set only by a Z field; its presence makes run() convert through timegm.
    std::optional<long> offset_;
};

}  // namespace

std::string DateFormatter::format(TimeInterval t, std::string_view pattern) {
    struct tm p = localParts(t);
    std::string out;
    for (const Token& token : tokenize(pattern)) {
        int n = token.count;
        switch (token.letter) {
            case 0: out += token.literal; break;
            // "yy" gives the last two digits; other counts pad the full year to n digits.
            case 'y': out += n == 2 ? padded((p.tm_year + 1900) % 100, 2) : padded(p.tm_year + 1900, n); break;
            case 'M':
                // "MMMM" gives the full name, "MMM" the abbreviation, and "M" or "MM" the number.
                if (n >= 4) out += kMonths[p.tm_mon];
                else if (n == 3) out += std::string_view(kMonths[p.tm_mon]).substr(0, 3);
                else out += padded(p.tm_mon + 1, n);
                break;
            case 'd': out += padded(p.tm_mday, n); break;
            case 'H': out += padded(p.tm_hour, n); break;
            // Hours 0 and 12 both show as 12.
            case 'h': out += padded(p.tm_hour % 12 == 0 ? 12 : p.tm_hour % 12, n); break;
            case 'm': out += padded(p.tm_min, n); break;
            case 's': out += padded(p.tm_sec, n); break;
            case 'S': {
                double fraction = std::isfinite(t) ? t - std::floor(t) : 0;
                // Truncated, not rounded: a fraction of 0.9996 with "SSS" gives 999.
                out += padded(long(fraction * std::pow(10.0, n)), n);
                break;
            }
            case 'a': out += p.tm_hour < 12 ? "AM" : "PM"; break;
            case 'E':
                out += n >= 4 ? std::string_view(kWeekdays[p.tm_wday])
                              : std::string_view(kWeekdays[p.tm_wday]).substr(0, 3);
                break;
            case 'Z':
                // "ZZZZ" gives "GMT+08:00", "ZZZZZ" gives "+08:00", and any other count gives
                // "+0800".
                if (n == 4) out += "GMT" + offsetText(p.tm_gmtoff, true);
                else out += offsetText(p.tm_gmtoff, n == 5);
                break;
            // tm_zone may be null, which gives empty text.
            case 'z': out += p.tm_zone ? p.tm_zone : ""; break;
        }
    }
    return out;
}

std::optional<TimeInterval> DateFormatter::parse(std::string_view text, std::string_view pattern) {
    tzset();
    auto tokens = tokenize(pattern);
    return Parser(text, tokens).run();
}

DateComponents DateFormatter::components(TimeInterval t) {
    struct tm p = localParts(t);
    DateComponents c;
    c.year = p.tm_year + 1900, c.month = p.tm_mon + 1, c.day = p.tm_mday;
    c.hour = p.tm_hour, c.minute = p.tm_min, c.second = p.tm_sec;
    // tm_wday counts from 0 for Sunday, so this gives the header's 1 = Sunday.
    c.weekday = p.tm_wday + 1;
    c.fraction = std::isfinite(t) ? t - std::floor(t) : 0;
    return c;
}

TimeInterval DateFormatter::fromComponents(const DateComponents& c) {
    tzset();
    struct tm p {};
    p.tm_year = c.year - 1900, p.tm_mon = c.month - 1, p.tm_mday = c.day;
    p.tm_hour = c.hour, p.tm_min = c.minute, p.tm_sec = c.second;
    p.tm_isdst = -1;  // let the zone's rules decide
    // mktime normalises fields that are out of range, so month 13 becomes January of the next
    // year.
    return TimeInterval(mktime(&p)) + c.fraction;
}

TimeInterval DateFormatter::startOfDay(TimeInterval t) {
    DateComponents c = components(t);
    c.hour = c.minute = c.second = 0;
    c.fraction = 0;
    return fromComponents(c);
}

TimeInterval DateFormatter::addingDays(TimeInterval t, int days) {
    DateComponents c = components(t);
    // Day overflow is left to mktime: January 31 plus one day is day 32, which becomes February 1
    // at the same local clock time.
    c.day += days;
    return fromComponents(c);
}

}  // namespace kit
