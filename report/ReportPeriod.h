// A report's period, the entries whose date lies in it in date order, and the files named after it.
#pragma once

#include "entries/EntryRow.h"
#include "entries/LocalDate.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The days from first to last, both included.
struct ReportPeriod
{
    CalendarDay first;
    CalendarDay last;
};

using RowAt = std::function<const EntryRow&(size_t)>;

ReportPeriod MonthPeriod(int nYear, int nMonth);
// The days between two picked days, whichever was picked first.
ReportPeriod DayRange(const CalendarDay& one, const CalendarDay& other);
bool IsWholeMonth(const ReportPeriod& period);
// Whether the period reaches into more than one calendar month (and so gets month subtotals).
bool SpansMonths(const ReportPeriod& period);

// A number per day that orders as the days do.
int DayNumber(const CalendarDay& day);
// "2026-03" for a day of March 2026.
std::string MonthText(const CalendarDay& day);
// "2026-03" for a whole month, "2026-03-05" for one day, "2026-03-05 – 2026-04-10" otherwise.
std::string PeriodText(const ReportPeriod& period);
// "report-2026-03.htm", "report-2026-03-05-to-2026-04-10.csv": one name per period, so a month's
// report replaces only that month's.
std::string PeriodFileName(const ReportPeriod& period, std::string_view strExtension);
// Whether a name is one the reports are written to: "report.htm" and the period files.
bool IsReportFileName(std::string_view strName);

struct PeriodRows
{
    // Table indexes of the entries in the period: oldest date first, one day's entries in the order
    // they were added (the table holds the newest at index 0).
    std::vector<size_t> order;
    // The month of each of them, as MonthText writes it, in the same order.
    std::vector<std::string> months;
    // Entries whose date text is not a day at all; they cannot be placed in any period.
    size_t nUndated = 0;
    // The table indexes of the first kNamedUndated of them, in the order they were added, to be named.
    std::vector<size_t> undated;
};
const size_t kNamedUndated = 5;

PeriodRows SelectPeriodRows(size_t nRows, const RowAt& rowAt, const ReportPeriod& period);

// The oldest and the newest readable date of the log; nothing when no entry has one.
std::optional<ReportPeriod> LogPeriod(size_t nRows, const RowAt& rowAt);
