/*
 * Tests DateFormatter around one fixed moment in the local zone, which the expected strings take
 * to be UTC+8. It covers formatting pattern letters, parsing back what was formatted, parsing
 * offsets and partial fields, refusing mismatched text, calendar arithmetic, and times outside the
 * calendar's range.
 */
#include <gtest/gtest.h>

#include "kit/foundation/DateFormatter.h"

#include <cmath>
#include <limits>

using namespace kit;

// 2014-05-14 00:53:20 in Shanghai (UTC+8, no daylight saving), a Wednesday.
constexpr TimeInterval kMoment = 1400000000;

TEST(DateFormatter, FormatsInTheLocalZone) {
    struct Case {
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"yyyy-MM-dd HH:mm:ss", "2014-05-14 00:53:20"},
        {"yy/M/d H:m:s", "14/5/14 0:53:20"},
        {"MMM dd, yyyy hh:mm a", "May 14, 2014 12:53 AM"},
        {"MMMM", "May"},
        {"EEE EEEE", "Wed Wednesday"},
        {"Z|ZZZZ|ZZZZZ", "+0800|GMT+08:00|+08:00"},
        {"z", "CST"},
        {"yyyy年M月d日 HH点", "2014年5月14日 00点"},
        {"'at' HH 'o''clock' ''", "at 00 o'clock '"},
        {"yyyy-MM-dd'T'HH:mm", "2014-05-14T00:53"},
        {"HH:mm:ss.SSS", "00:53:20.000"},
        {"", ""},
    };
    // Quoted text is copied as is, '' gives one quote, and an empty pattern gives an empty string.
    for (const auto& c : cases) EXPECT_EQ(DateFormatter::format(kMoment, c.pattern), c.expected) << c.pattern;
    // Twelve and a quarter hours... rather 12 hours and 0.25 s later it is 12:53:20.25, shown by h
    // as 12, by a as PM and by SS as two fraction digits.
    EXPECT_EQ(DateFormatter::format(kMoment + 12 * 3600 + 0.25, "h a ss.SS"), "12 PM 20.25");
}

TEST(DateFormatter, ParsesWhatItFormats) {
    const char* patterns[] = {"yyyy-MM-dd HH:mm:ss", "yyyyMMddHHmmss", "MMM d, yyyy h:mm:ss a",
                              "EEEE, yyyy年M月d日 HH:mm:ss", "dd/MM/yy HH:mm:ss Z", "yyyy-MM-dd'T'HH:mm:ss ZZZZZ"};
    // kMoment + 13 hours is 13:53:20 local, so the 12-hour patterns meet PM as well as AM.
    for (TimeInterval t : {kMoment, kMoment + 13 * 3600, 946684799.0}) {
        for (const char* pattern : patterns) {
            auto parsed = DateFormatter::parse(DateFormatter::format(t, pattern), pattern);
            ASSERT_TRUE(parsed.has_value()) << pattern << " " << DateFormatter::format(t, pattern);
            EXPECT_EQ(*parsed, t) << pattern;
        }
    }
}

TEST(DateFormatter, ParseReadsOffsetsAndShortFields) {
    struct Case {
        const char* text;
        const char* pattern;
        TimeInterval expected;
    } cases[] = {
        {"2014-05-13 16:53:20 +0000", "yyyy-MM-dd HH:mm:ss Z", kMoment},
        {"2014-05-13 16:53:20 Z", "yyyy-MM-dd HH:mm:ss Z", kMoment},
        {"2014-05-13 18:53:20 GMT+02:00", "yyyy-MM-dd HH:mm:ss Z", kMoment},
        {"2014-5-14 0:53:20", "yyyy-M-d H:m:s", kMoment},
        {"2014-05-14 12:53:20 am", "yyyy-MM-dd hh:mm:ss a", kMoment},
        {"2014-05-14", "yyyy-MM-dd", kMoment - 3200},
        {"14-05-14 00:53:20 CST", "yy-MM-dd HH:mm:ss z", kMoment},
        {"00:53:20.5", "HH:mm:ss.S", -8 * 3600 + 3200 + 0.5},  // 1970-01-01 local
    };
    // An offset moves the moment: 16:53:20 at +0000 or Z, or 18:53:20 at GMT+02:00, is 00:53:20 at
    // +08:00. 12 am is hour 0, and yy reads 14 as 2014. Missing fields default to midnight on
    // 1970-01-01, so "00:53:20.5" is -28800 + 3200.5 seconds.
    for (const auto& c : cases) {
        auto parsed = DateFormatter::parse(c.text, c.pattern);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_DOUBLE_EQ(*parsed, c.expected) << c.text;
    }
}

TEST(DateFormatter, ParseRefusesMismatches) {
    struct Case {
        const char* text;
        const char* pattern;
    } cases[] = {
        {"2014-13-01", "yyyy-MM-dd"}, {"2014-02-30", "yyyy-MM-dd"}, {"2014-05-14 x", "yyyy-MM-dd"},
        {"2014/05/14", "yyyy-MM-dd"}, {"2014-05-", "yyyy-MM-dd"},   {"24:00", "HH:mm"},
        {"13:00 PM", "hh:mm a"},      {"Foo 14", "MMM dd"},         {"", "yyyy"},
        {"2014年5月", "yyyy年M月d日"},
    };
    // Each fails on a field out of range (month 13, 30 February, hour 24, 13 with PM), leftover or
    // missing text, a wrong separator, an unknown month name, or empty text.
    for (const auto& c : cases) EXPECT_FALSE(DateFormatter::parse(c.text, c.pattern).has_value()) << c.text;
}

TEST(DateFormatter, CalendarArithmetic) {
    DateComponents c = DateFormatter::components(kMoment);
    EXPECT_EQ(c.year, 2014);
    EXPECT_EQ(c.month, 5);
    EXPECT_EQ(c.day, 14);
    EXPECT_EQ(c.hour, 0);
    EXPECT_EQ(c.minute, 53);
    EXPECT_EQ(c.second, 20);
    // Weekdays count from Sunday as 1.
    EXPECT_EQ(c.weekday, 4);  // Wednesday
    // Midnight is 3200 seconds before 00:53:20.
    EXPECT_EQ(DateFormatter::startOfDay(kMoment), kMoment - 3200);
    // With no daylight saving, 18 days are exactly 18 × 86400 seconds; going back 14 days crosses
    // into April.
    EXPECT_EQ(DateFormatter::addingDays(kMoment, 18), kMoment + 18 * 86400);
    EXPECT_EQ(DateFormatter::format(DateFormatter::addingDays(kMoment, -14), "yyyy-MM-dd HH:mm"), "2014-04-30 00:53");
    c.month = 13;  // normalises into the next year
    c.day = 0;
    // Month 13 of 2014 is January 2015, and day 0 of it is 31 December 2014.
    EXPECT_EQ(DateFormatter::format(DateFormatter::fromComponents(c), "yyyy-MM-dd"), "2014-12-31");
}

TEST(DateFormatter, TimesFromOutsideBeyondTheCalendarGiveValidDates) {
    // A reply's "1e300" or "nan" read as seconds must still format as a real date.
    const double wild[] = {1e300, -1e300, std::nan(""), std::numeric_limits<double>::infinity(), 9.3e18};
    for (double t : wild) {
        DateComponents c = DateFormatter::components(t);
        // Even for NaN, infinity or huge values, the fields stay in range and the fraction is
        // zero.
        EXPECT_TRUE(c.month >= 1 && c.month <= 12 && c.day >= 1 && c.day <= 31) << t;
        EXPECT_EQ(c.fraction, 0) << t;
        // Five characters, so no field spills into extra digits or a sign.
        EXPECT_EQ(DateFormatter::format(t, "MM-dd").size(), 5u) << t;
    }
    // NaN formats as time 0.
    EXPECT_EQ(DateFormatter::format(std::nan(""), "yyyy-MM-dd HH:mm"), DateFormatter::format(0, "yyyy-MM-dd HH:mm"));
}
