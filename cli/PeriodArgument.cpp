// Reading a period or a day from the command line.
#include "cli/PeriodArgument.h"

#include <cctype>
#include <cstdio>

namespace
{
bool IsDigits(const std::string& strText, size_t nFrom, size_t nCount)
{
    if (nFrom + nCount > strText.size())
        return false;
    for (size_t i = nFrom; i < nFrom + nCount; ++i)
        if (!std::isdigit(static_cast<unsigned char>(strText[i])))
            return false;
    return true;
}

// "2024-03": four digits, a minus, one or two digits of a month.
std::optional<ReportPeriod> ParseMonth(const std::string& strText)
{
    if (strText.size() < 6 || strText.size() > 7 || !IsDigits(strText, 0, 4) || strText[4] != '-' ||
        !IsDigits(strText, 5, strText.size() - 5))
        return std::nullopt;
    const int nYear = std::stoi(strText.substr(0, 4));
    const int nMonth = std::stoi(strText.substr(5));
    if (nMonth < 1 || nMonth > 12)
        return std::nullopt;
    return MonthPeriod(nYear, nMonth);
}

// The window's own reading of a day, without the white space it allows around a typed one.
std::optional<CalendarDay> ParseDay(const std::string& strText)
{
    if (strText.empty() || std::isspace(static_cast<unsigned char>(strText.front())) ||
        std::isspace(static_cast<unsigned char>(strText.back())))
        return std::nullopt;
    return ParseLocalDay(strText);
}
}  // namespace

std::optional<ReportPeriod> ParsePeriodArgument(const std::string& strText)
{
    const size_t nDots = strText.find("..");
    if (nDots == std::string::npos)
    {
        if (const std::optional<ReportPeriod> month = ParseMonth(strText))
            return month;
        if (const std::optional<CalendarDay> day = ParseDay(strText))
            return ReportPeriod{*day, *day};
        return std::nullopt;
    }
    const std::optional<CalendarDay> first = ParseDay(strText.substr(0, nDots));
    const std::optional<CalendarDay> last = ParseDay(strText.substr(nDots + 2));
    if (!first || !last)
        return std::nullopt;
    return DayRange(*first, *last);
}

std::optional<std::string> NormalizedDay(const std::string& strText)
{
    const std::optional<CalendarDay> day = ParseDay(strText);
    if (!day)
        return std::nullopt;
    char szDay[16];
    std::snprintf(szDay, sizeof szDay, "%04d-%02d-%02d", day->nYear, day->nMonth, day->nDay);
    return std::string(szDay);
}
