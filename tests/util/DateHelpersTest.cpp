/*
 * Tests the date helpers against a fixed clock. Each relative-time case builds a TestWorld at its
 * own "now", so timestamp measures from that moment. The cases step across every switch between
 * seconds, minutes, hours, yesterday, the day before, month-and-day, and full-date forms. Other
 * tests cover calendar arithmetic, date components and week-day names, parsing and formatting with
 * a pattern, identity card numbers, elapsed texts, and values too wild to be dates.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "TestTime.h"
#include "support/TestWorld.h"
#include "util/DateHelpers.h"

TEST(DateHelpers, RelativeTimeAroundEachBoundary) {
    struct Case {
        const char* now;
        kit::TimeInterval date;
        std::optional<std::string> expected;
    };
    // noon is the anchor for the cases given as offsets in seconds.
    const kit::TimeInterval noon = localTime("2014-05-14 12:00:00");
    // A date after "now" reads "0秒前" however far ahead it is. The last cases count calendar days
    // across the year's end: 2013-12-31 is yesterday from 2014-01-01 but gets the full date from
    // 2014-01-03.
    const Case cases[] = {
        {"2014-05-14 12:00:00", noon - 30, "30秒前"},
        {"2014-05-14 12:00:00", noon - 59, "59秒前"},
        {"2014-05-14 12:00:00", noon - 60, "1分钟前"},
        // The date is cut to a whole second first: 59.5 s ago counts as 60.
        {"2014-05-14 12:00:00", noon - 59.5, "1分钟前"},
        {"2014-05-14 12:00:00", noon - 3599, "59分钟前"},
        {"2014-05-14 12:00:00", noon - 3600, "1小时前"},
        {"2014-05-14 12:00:00", noon - 7200, "2小时前"},
        {"2014-05-14 12:00:00", localTime("2014-05-14 00:00:00"), "12小时前"},
        {"2014-05-14 12:00:00", localTime("2014-05-13 23:59:59"), "昨天 23:59"},
        {"2014-05-14 12:00:00", localTime("2014-05-13 08:05:00"), "昨天 08:05"},
        {"2014-05-14 12:00:00", localTime("2014-05-13 00:00:00"), "昨天 00:00"},
        {"2014-05-14 12:00:00", localTime("2014-05-12 23:59:00"), "前天 23:59"},
        {"2014-05-14 12:00:00", localTime("2014-05-12 00:00:00"), "前天 00:00"},
        {"2014-05-14 12:00:00", localTime("2014-05-11 23:59:00"), "05月11日 23:59"},
        {"2014-05-14 12:00:00", localTime("2014-03-07 09:00:00"), "03月07日 09:00"},
        {"2014-05-14 12:00:00", localTime("2014-01-01 00:00:00"), "01月01日 00:00"},
        {"2014-05-14 12:00:00", localTime("2013-12-31 18:30:00"), "2013-12-31 18:30"},
        {"2014-05-14 12:00:00", noon + 100, "0秒前"},
        {"2014-05-14 12:00:00", noon + 3 * 86400, "0秒前"},
        // Calendar days, not elapsed time: 40 s before midnight is yesterday.
        {"2014-05-14 00:00:30", localTime("2014-05-13 23:59:50"), "昨天 23:59"},
        {"2014-01-01 10:00:00", localTime("2013-12-31 18:30:00"), "昨天 18:30"},
        {"2014-01-03 10:00:00", localTime("2013-12-31 18:30:00"), "2013-12-31 18:30"},
    };
    for (const Case& c : cases) {
        // Each case gets its own world so the clock reads that case's "now". The trace names both
        // times so a failing case can be told apart.
        testing_support::TestWorld<> world(localTime(c.now));
        SCOPED_TRACE(std::string(c.now) + " / " + kit::DateFormatter::format(c.date, "yyyy-MM-dd HH:mm:ss"));
        EXPECT_EQ(timestamp(c.date), c.expected);
    }
}

TEST(DateHelpers, CalendarArithmetic) {
    const kit::TimeInterval t = 1400000000;  // 2014-05-14 00:53:20 local
    // Here one day adds exactly 86400 seconds. The next two checks cross month ends; 2014 is not a
    // leap year, so March 1 minus a day is February 28.
    EXPECT_EQ(dateAfterDay(t, 1), t + 86400);
    EXPECT_EQ(dateAfterDay(t, -1), t - 86400);
    EXPECT_EQ(dateAfterDay(localTime("2014-01-31 10:00:00"), 1), localTime("2014-02-01 10:00:00"));
    EXPECT_EQ(dateAfterDay(localTime("2014-03-01 10:00:00"), -1), localTime("2014-02-28 10:00:00"));
    EXPECT_EQ(dateWithDayInterval(2, t), t + 2 * 86400);
    // Both midnight and noon fall on the same local day as t, which is just after midnight.
    EXPECT_EQ(midnightDateFromDate(t), localTime("2014-05-14 00:00:00"));
    EXPECT_EQ(noondayFromDate(t), localTime("2014-05-14 12:00:00"));
}

TEST(DateHelpers, ComponentsAndFormats) {
    const kit::TimeInterval t = 1400000000;
    EXPECT_EQ(year(t), 2014);
    EXPECT_EQ(month(t), 5);
    EXPECT_EQ(day(t), 14);
    EXPECT_EQ(hour(t), 0);
    EXPECT_EQ(minute(t), 53);
    EXPECT_EQ(second(t), 20);
    // 2014-05-14 is a Wednesday; the 17th and 18th are Saturday and Sunday.
    EXPECT_EQ(weekString(t), "三");
    EXPECT_EQ(weekString(localTime("2014-05-18 12:00:00")), "日");
    EXPECT_EQ(weekString(localTime("2014-05-17 12:00:00")), "六");

    EXPECT_EQ(stringFromDate(t, "yyyy/MM/dd HH:mm"), "2014/05/14 00:53");
    // The pattern has no seconds, so parsing drops t's 20 seconds. Text that does not match the
    // pattern gives no date.
    EXPECT_EQ(dateFromString("2014/05/14 00:53", "yyyy/MM/dd HH:mm"), t - 20);
    EXPECT_EQ(dateFromString("14 May", "yyyy/MM/dd HH:mm"), std::nullopt);

    // The world's clock sits at t, so the zero-padded parts join into 2014, 05, 14, 00 and 53.
    testing_support::TestWorld<> world(t);
    EXPECT_EQ(thisYear() + thisMonth() + theDateToday() + thisHour() + thisMinute(), "201405140053");
}

TEST(DateHelpers, IdentityCardNumbers) {
    // The two 18-digit numbers give M and F. A one-character text still gets an answer rather than
    // failing.
    EXPECT_EQ(genderFromIDNumber("110101199003071234"), "M");
    EXPECT_EQ(genderFromIDNumber("11010119900307124X"), "F");
    EXPECT_EQ(genderFromIDNumber("7"), "F");
    // The 18-digit form holds 19900307, and the 15-digit form holds 900307, read as 1990. A
    // 16-digit text has neither length and gives no date.
    EXPECT_EQ(birthdayFromIDNumber("110101199003071234"), localTime("1990-03-07 00:00:00"));
    EXPECT_EQ(birthdayFromIDNumber("110101900307123"), localTime("1990-03-07 00:00:00"));
    EXPECT_EQ(birthdayFromIDNumber("1101019003071234"), std::nullopt);
}

TEST(DateHelpers, ElapsedTextUsesTheLargestUnitReached) {
    // Whole units are cut down: 119 s is 1 minute, 10 days is 1 week, and three 365-day years are
    // 3 years.
    EXPECT_EQ(elapsedText(0), "0秒前");
    EXPECT_EQ(elapsedText(119), "1分钟前");
    EXPECT_EQ(elapsedText(10 * 86400), "1周前");
    EXPECT_EQ(elapsedText(3LL * 31536000), "3年前");
}

// Times from replies that no calendar reaches read as no time at all, never as a date
// made of what a wild conversion left.
TEST(DateHelpers, AValueThatIsNoDateHasNoRelativeTime) {
    // Each of these values is far beyond any calendar, infinite, or NaN, so it gives no text. 1e15
    // seconds is still read as a date.
    for (double wild : {1e300, -1e300, 1e17, -1e17, std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
        EXPECT_FALSE(timestamp(wild)) << wild;
    EXPECT_TRUE(timestamp(1e15)) << "far, but a date";
}
