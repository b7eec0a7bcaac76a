// Periods, the entries in them, and their file names.
#include "report/ReportPeriod.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace
{
int MonthLength(int nYear, int nMonth)
{
    // nMonth is used as an index from 1 to 12.
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian leap years: 2000 is one, 1900 is not.
    const bool bLeap = (nYear % 4 == 0 && nYear % 100 != 0) || nYear % 400 == 0;
    return kDays[nMonth - 1] + (nMonth == 2 && bLeap ? 1 : 0);
}

std::string DayText(const CalendarDay& day)
{
    char szText[32];
    // Zero padding gives every day the same width, as the file names need.
    std::snprintf(szText, sizeof szText, "%04d-%02d-%02d", day.nYear, day.nMonth, day.nDay);
    return szText;
}

bool SameMonth(const CalendarDay& one, const CalendarDay& other)
{
    return one.nYear == other.nYear && one.nMonth == other.nMonth;
}
}  // namespace

ReportPeriod MonthPeriod(int nYear, int nMonth)
{
    return {{nYear, nMonth, 1}, {nYear, nMonth, MonthLength(nYear, nMonth)}};
}

ReportPeriod DayRange(const CalendarDay& one, const CalendarDay& other)
{
    // The days may come in either order; the earlier one always becomes first.
    return DayNumber(one) <= DayNumber(other) ? ReportPeriod{one, other} : ReportPeriod{other, one};
}

bool IsWholeMonth(const ReportPeriod& period)
{
    return SameMonth(period.first, period.last) && period.first.nDay == 1 &&
           period.last.nDay == MonthLength(period.last.nYear, period.last.nMonth);
}

bool SpansMonths(const ReportPeriod& period)
{
    return !SameMonth(period.first, period.last);
}

int DayNumber(const CalendarDay& day)
{
    // The result is yyyymmdd as one integer, so year 1, month 2, day 3 gives 10203; for valid
    // days, integer order is calendar order.
    return day.nYear * 10000 + day.nMonth * 100 + day.nDay;
}

std::string MonthText(const CalendarDay& day)
{
    char szText[16];
    std::snprintf(szText, sizeof szText, "%04d-%02d", day.nYear, day.nMonth);
    return szText;
}

std::string PeriodText(const ReportPeriod& period)
{
    if (IsWholeMonth(period))
        return MonthText(period.first);
    if (DayNumber(period.first) == DayNumber(period.last))
        return DayText(period.first);
    // A range of days is shown with an en dash between them.
    return DayText(period.first) + " \u2013 " + DayText(period.last);
}

std::string PeriodFileName(const ReportPeriod& period, std::string_view strExtension)
{
    std::string strName = "report-";
    if (IsWholeMonth(period))
        strName += MonthText(period.first);
    else
        strName += DayText(period.first) + "-to-" + DayText(period.last);
    strName += '.';
    strName.append(strExtension);
    return strName;
}

bool IsReportFileName(std::string_view strName)
{
    const auto endsWith = [strName](std::string_view strEnd) {
        return strName.size() >= strEnd.size() && strName.substr(strName.size() - strEnd.size()) == strEnd;
    };
    // This matches the whole-log report's default name and any name PeriodFileName can give; a
    // period file's name begins with these 7 characters.
    return strName == "report.htm" ||
           (strName.substr(0, 7) == "report-" && (endsWith(".htm") || endsWith(".csv")));
}

PeriodRows SelectPeriodRows(size_t nRows, const RowAt& rowAt, const ReportPeriod& period)
{
    const int nFirst = DayNumber(period.first);
    const int nLast = DayNumber(period.last);
    std::vector<std::pair<int, size_t>> dated;
    PeriodRows result;
    // From the bottom row up is the order the entries were added in; the stable sort keeps it
    // within a day.
    for (size_t i = nRows; i-- > 0;)
    {
        const std::optional<CalendarDay> day = ParseLocalDay(rowAt(i).strDate);
        if (!day)
        {
            // Only the first kNamedUndated undated rows found from the bottom are kept by index,
            // but every one of them is counted.
            if (result.undated.size() < kNamedUndated)
                result.undated.push_back(i);
            ++result.nUndated;
            continue;
        }
        const int nDay = DayNumber(*day);
        // Both ends of the period are included.
        if (nDay >= nFirst && nDay <= nLast)
            dated.emplace_back(nDay, i);
    }
    std::stable_sort(dated.begin(), dated.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    result.order.reserve(dated.size());
    result.months.reserve(dated.size());
    for (const auto& [nDay, i] : dated)
    {
        result.order.push_back(i);
        // The month is rebuilt from the day number by division, so 10203 gives year 1, month 2.
        result.months.push_back(MonthText({nDay / 10000, nDay / 100 % 100, nDay % 100}));
    }
    return result;
}

std::optional<ReportPeriod> LogPeriod(size_t nRows, const RowAt& rowAt)
{
    std::optional<ReportPeriod> period;
    for (size_t i = 0; i < nRows; ++i)
    {
        const std::optional<CalendarDay> day = ParseLocalDay(rowAt(i).strDate);
        if (!day)
            continue;
        // The first readable day becomes both ends, so a later day can move only one end, which
        // lets the else-if chain stand.
        if (!period)
            period = ReportPeriod{*day, *day};
        else if (DayNumber(*day) < DayNumber(period->first))
            period->first = *day;
        else if (DayNumber(*day) > DayNumber(period->last))
            period->last = *day;
    }
    // Without any readable date the result is empty, and BuildReport then leaves "#PERIOD#" empty.
    return period;
}
