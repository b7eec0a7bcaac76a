// Conversions between a point in time and the local calendar day, in the system's time zone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Seconds since 1 January 1970 00:00:00 UTC; 64 bits, so days after 19 January 2038 work too.
using TimeSeconds = std::int64_t;

// The first instant of the local day, or, where that day's midnight does not exist (a daylight-saving
// change at midnight), an instant of the same day, so the day always converts back to itself.
TimeSeconds LocalDayStart(int nYear, int nMonth, int nDay);

// The local day of an instant as year-month-day, month and day in two digits: "2026-03-01".
std::string FormatLocalDay(TimeSeconds nTime);

struct CalendarDay
{
    int nYear;
    int nMonth;  // 1 to 12
    int nDay;    // 1 to 31
};

// A day written as FormatLocalDay writes it, "2026-03-01" (a four-digit year, month and day in one or
// two digits, white space around allowed); nothing for any other text or a day the calendar lacks.
std::optional<CalendarDay> ParseLocalDay(const std::string& strText);

// "2026-03-01": the day as FormatLocalDay writes it.
std::string FormatCalendarDay(const CalendarDay& day);

// Which comes first in the user's own short date format.
enum class EDayOrder { DayFirst, MonthFirst };

// A day as a person types it: as FormatLocalDay writes it ("2024-02-29"), or with the year last
// ("29.02.2024", "02/29/2024"). With the year last, dots put the day first, as wherever dots are
// written; slashes and dashes follow eOrder. The other order is taken only where the first one names
// no day and it does ("29/02/2024" in the United States). The year has four digits: two could be
// either century. Nothing for any other text or a day the calendar lacks.
std::optional<CalendarDay> ParseTypedDay(const std::string& strText, EDayOrder eOrder);
