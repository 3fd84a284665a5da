#pragma once
// Helpers on dates (seconds since 1970), in the local time zone and the Gregorian
// calendar, as riders read them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kit/foundation/Clock.h"

// Relative time of a date against now: "30秒前", "59分钟前", "2小时前" today,
// "昨天 08:05", "前天 23:59", "03月07日 09:00" this year, "2013-12-31 18:30" before.
// A future date reads "0秒前"; a value that is no date (not finite, or beyond the
// calendar's 300 million years) gives nothing.
std::optional<std::string> timestamp(kit::TimeInterval date);
// An elapsed time in the largest unit it reaches: 秒前, 分钟前, 小时前, 天前, 周前,
// 月前 (30 days), 年前 (365 days).
std::string elapsedText(int64_t seconds);
// The date moved by n calendar days, keeping its local clock time.
kit::TimeInterval dateAfterDay(kit::TimeInterval date, int days);

std::string stringFromDate(kit::TimeInterval date, std::string_view format);
std::optional<kit::TimeInterval> dateFromString(std::string_view text, std::string_view format);

// Now, formatted "yyyy", "MM", "dd", "HH", "mm".
std::string thisYear();
std::string thisMonth();
std::string theDateToday();
std::string thisHour();
std::string thisMinute();

// Exactly days x 86400 s on, ignoring calendar days.
kit::TimeInterval dateWithDayInterval(int days, kit::TimeInterval since);
kit::TimeInterval midnightDateFromDate(kit::TimeInterval date);
kit::TimeInterval noondayFromDate(kit::TimeInterval date);

// From a Chinese identity-card number: "M" when the second-to-last character is an odd
// digit, else "F"; the birth date of a 15- or 18-character number, nothing otherwise.
std::string genderFromIDNumber(std::string_view idNumber);
std::optional<kit::TimeInterval> birthdayFromIDNumber(std::string_view idNumber);

int year(kit::TimeInterval date);
int month(kit::TimeInterval date);
int day(kit::TimeInterval date);
int hour(kit::TimeInterval date);
int minute(kit::TimeInterval date);
int second(kit::TimeInterval date);
// "日", "一" ... "六" for Sunday to Saturday.
std::string weekString(kit::TimeInterval date);
