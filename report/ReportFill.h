// Filling the report's page and row templates with the entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "entries/EntryRow.h"

// The values of the placeholders that came with the period report. They are filled into the
// templates before the others, so they never reach into an entry's text; a template without them
// gives the report it always gave.
//   page:  "#TOTALHOURS#" the total in decimal hours, "#PERIOD#", "#MADE#" (also in the row and
//          month templates);
//   row:   "#OTHOURS#" the row's overtime in decimal hours, "#RUNNINGVALUE#" and "#RUNNINGHOURS#" the
//          running total in h:mm and in decimal hours;
//   month: "#MONTH#", "#MONTHVALUE#", "#MONTHHOURS#" and the running total's two placeholders.
// A row's and a month's decimal hours are the change of the rounded balance (FormatDecimalHoursStep),
// so they add up to "#RUNNINGHOURS#" and "#TOTALHOURS#".
struct ReportExtras
{
    std::string strDecimalPoint = ".";
    std::string strPeriod;
    std::string strMade;
    // When set, a copy of strMonthTemplate is filled after the last row of each month, the month of
    // row i being monthOf(i).
    std::function<const std::string&(size_t)> monthOf;
    std::string strMonthTemplate;
};

// Writes the report to sink piece by piece, in the order the text is produced, so a long table is
// never held whole. The same text as FillReport's.
void WriteReport(const std::string& strPageTemplate, const std::string& strRowTemplate, size_t nRows,
                 const std::function<const EntryRow&(size_t)>& rowAt, std::string_view strWebAddress,
                 const std::function<void(std::string_view)>& sink, int32_t* pTotalMinutes = nullptr,
                 const ReportExtras& extras = ReportExtras());

// Fills a copy of strRowTemplate per row, top row first ("#OT#", "#DATE#", "#DESCRIPTION#",
// "#RUNNINGTOTAL#" in that order; the three texts HTML-escaped), appends the footer row linking to
// strWebAddress, then fills the page ("#DATA#", "#COUNT#", "#VALUE#", "#TOTALMINS#"). The templates
// are copied as they stand. rowAt(i) is asked in order, once for the total and once per "#DATA#".
// The running sum saturates at the 32-bit range; its final value goes to *pTotalMinutes when given.
// Linear in the output size.
std::string FillReport(const std::string& strPageTemplate, const std::string& strRowTemplate,
                       size_t nRows, const std::function<const EntryRow&(size_t)>& rowAt,
                       std::string_view strWebAddress, int32_t* pTotalMinutes = nullptr,
                       const ReportExtras& extras = ReportExtras());
