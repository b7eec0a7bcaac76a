// The period report command: asks for a month or a range of days, then writes that period's report
// or spreadsheet file beside report.htm.
#pragma once

#include "report/ReportFill.h"
#include "report/ReportPeriod.h"

#include <string>

class CMainDialog;

// The decimal separator of the user's language, "." or ",".
std::string UserDecimalPoint();
// The values of the newer placeholders for a report of the given period text, made today.
ReportExtras MakeReportExtras(const std::string& strPeriod);

class CPeriodReportBuilder
{
public:
    explicit CPeriodReportBuilder(CMainDialog& dialog) : m_dialog(dialog) {}

    // The dialog, then the report or the spreadsheet file it asked for.
    void Run();
    // The month the dialog offers first: that of the newest date in the log, or this month.
    CalendarDay DefaultDay() const;

    // The file name used for the period, in the folder of the report.
    std::string PeriodPath(const ReportPeriod& period, const char* pszExtension) const;
    void BuildPeriodReport(const ReportPeriod& period);
    void BuildPeriodCsv(const ReportPeriod& period);

private:
    // The entries of the period, in date order; the user is told how many undated ones were left out.
    PeriodRows SelectRows(const ReportPeriod& period) const;
    // The entries left out for want of a date, the first few by name; empty when there are none.
    std::string UndatedNote(const PeriodRows& rows) const;
    // Before a file of a period without entries is written: whether to write it anyway.
    bool AskToWriteEmpty(const ReportPeriod& period, const PeriodRows& rows) const;
    // The question after a file was written, with the note about entries left out in front (unless
    // it was said already).
    bool AskToOpen(const std::string& strQuestion, const PeriodRows& rows) const;

    CMainDialog& m_dialog;
};
