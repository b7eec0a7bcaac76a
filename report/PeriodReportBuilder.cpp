// The period report command on the main window.
#include "report/PeriodReportBuilder.h"

#include "app/MainDialog.h"
#include "app/Toolkit.h"
#include "report/PeriodCsv.h"
#include "report/PeriodDialog.h"
#include "report/ReportBuilder.h"
#include "res/ProductInfo.h"

#include <wx/intl.h>
#include <wx/uilocale.h>

#include <ctime>

std::string UserDecimalPoint()
{
    // The C library keeps numbers in the C form; the user's language is asked through the toolkit.
    const wxString point = wxUILocale::GetCurrent().GetInfo(wxLOCALE_DECIMAL_POINT, wxLOCALE_CAT_NUMBER);
    // Any answer other than a single comma falls back to ".", so callers only ever get one of the
    // two forms that CsvStyleFor and the decimal-hours formatting are handed.
    return point == "," ? "," : ".";
}

ReportExtras MakeReportExtras(const std::string& strPeriod)
{
    ReportExtras extras;
    extras.strDecimalPoint = UserDecimalPoint();
    extras.strPeriod = strPeriod;
    // The "made" day is today's local date, formatted by FormatLocalDay from the current clock.
    extras.strMade = FormatLocalDay(std::time(nullptr));
    return extras;
}

CalendarDay CPeriodReportBuilder::DefaultDay() const
{
    // The newest readable date anywhere in the table wins, whatever the row order.
    const CEntryTable& table = m_dialog.m_listEntries;
    const std::optional<ReportPeriod> log =
        LogPeriod(static_cast<size_t>(table.GetRowCount()),
                  [&table](size_t i) -> const EntryRow& { return table.GetRow(static_cast<int>(i)); });
    if (log)
        return log->last;
    // Only when no row holds a readable date is today used, passed through FormatLocalDay and
    // ParseLocalDay so it has the same form as a date read from the log; if even that fails, a
    // fixed day keeps the dialog on a valid month.
    const std::optional<CalendarDay> today = ParseLocalDay(FormatLocalDay(std::time(nullptr)));
    return today ? *today : CalendarDay{2000, 1, 1};
}

void CPeriodReportBuilder::Run()
{
    CPeriodDialog dlg(&m_dialog);
    // Both kinds are seeded from this one day: the month choice gets its month and the day range
    // spans that whole month, so the range runs from day 1 to day 29 for a February of a leap
    // year.
    const CalendarDay day = DefaultDay();
    dlg.m_nYear = day.nYear;
    dlg.m_nMonth = day.nMonth;
    const ReportPeriod month = MonthPeriod(day.nYear, day.nMonth);
    dlg.m_dayFrom = month.first;
    dlg.m_dayTo = month.last;
    // The members must be set before this push, or the controls would show the members' defaults.
    dlg.PushFields();
    const int nCode = CToolkit::RunModal(dlg);
    // Any other end code, cancel included, leaves without reading the fields or writing a file.
    if (nCode != wxID_OK && nCode != CPeriodDialog::SpreadsheetCode())
        return;
    // GetPeriod describes the members, not the controls, so the pull has to come first.
    dlg.PullFields();
    if (nCode == wxID_OK)
        BuildPeriodReport(dlg.GetPeriod());
    else
        BuildPeriodCsv(dlg.GetPeriod());
}

std::string CPeriodReportBuilder::PeriodPath(const ReportPeriod& period, const char* pszExtension) const
{
    // Beside the report: in its folder, where it has one.
    const std::string& strReport = m_dialog.m_strReportPath;
    // Only '/' counts as a folder separator; a path without one, such as the default "report.htm",
    // puts the period file in the current folder, and "out/report.htm" gives "out/" plus the
    // period's name.
    const size_t nSlash = strReport.find_last_of('/');
    const std::string strFolder = nSlash == std::string::npos ? "" : strReport.substr(0, nSlash + 1);
    return strFolder + PeriodFileName(period, pszExtension);
}

PeriodRows CPeriodReportBuilder::SelectRows(const ReportPeriod& period) const
{
    const CEntryTable& table = m_dialog.m_listEntries;
    return SelectPeriodRows(static_cast<size_t>(table.GetRowCount()),
                            [&table](size_t i) -> const EntryRow& { return table.GetRow(static_cast<int>(i)); },
                            period);
}

std::string CPeriodReportBuilder::UndatedNote(const PeriodRows& rows) const
{
    // Callers test for the empty string to know that no note goes before their question.
    if (rows.nUndated == 0)
        return {};
    const int nUndated = static_cast<int>(rows.nUndated);
    wxString strNote = wxString::Format(wxPLURAL("%d entry has no date that can be read and was left out.",
                                                 "%d entries have no date that can be read and were left out.",
                                                 nUndated),
                                        nUndated);
    // Named as the list shows them, so the user can find and mend them; a long text is cut.
    const CEntryTable& table = m_dialog.m_listEntries;
    // undated holds only the first few indices while nUndated counts them all; the rest are summed
    // up after the loop.
    for (size_t i : rows.undated)
    {
        const EntryRow& row = table.GetRow(static_cast<int>(i));
        wxString strDescription = wxString::FromUTF8(row.strDescription);
        // A description over 60 characters keeps 59 and gets an ellipsis, so 75 characters become
        // 60.
        if (strDescription.length() > 60)
            strDescription = strDescription.Left(59) + wxString::FromUTF8("\u2026");
        wxString strDate = wxString::FromUTF8(row.strDate);
        // Date texts are cut the same way at 20 characters.
        if (strDate.length() > 20)
            strDate = strDate.Left(19) + wxString::FromUTF8("\u2026");
        strNote += wxString::FromUTF8("\n\u2022 ") + strDescription;
        if (!strDate.empty())
            strNote += wxString::Format(_(" (date: %s)"), strDate);
    }
    // With 5 undated entries and 3 of them named, "and 2 more." is added.
    if (rows.nUndated > rows.undated.size())
    {
        const int nMore = static_cast<int>(rows.nUndated - rows.undated.size());
        strNote += "\n" + wxString::Format(wxPLURAL("and %d more.", "and %d more.", nMore), nMore);
    }
    return strNote.utf8_string();
}

bool CPeriodReportBuilder::AskToWriteEmpty(const ReportPeriod& period, const PeriodRows& rows) const
{
    std::string strText = wxString::Format(_("No entry has a date in %s.\nWrite the file anyway?"),
                                           wxString::FromUTF8(PeriodText(period)))
                              .utf8_string();
    // The undated note goes first, since those entries may be the reason the period came out
    // empty.
    const std::string strNote = UndatedNote(rows);
    if (!strNote.empty())
        strText = strNote + "\n\n" + strText;
    // Only an explicit Yes writes the file; any other answer declines.
    return CToolkit::AppMessageBox(strText, EMessageButtons::YesNo) == EMessageAnswer::Yes;
}

bool CPeriodReportBuilder::AskToOpen(const std::string& strQuestion, const PeriodRows& rows) const
{
    std::string strText = strQuestion;
    // An empty period's question named them already.
    const std::string strNote = rows.order.empty() ? std::string() : UndatedNote(rows);
    if (!strNote.empty())
        strText = strNote + "\n\n" + strText;
    return CToolkit::AppMessageBox(strText, EMessageButtons::YesNo) == EMessageAnswer::Yes;
}

void CPeriodReportBuilder::BuildPeriodReport(const ReportPeriod& period)
{
    const PeriodRows rows = SelectRows(period);
    // A period picked by mistake would give a sheet without a row, written without a word.
    if (rows.order.empty() && !AskToWriteEmpty(period, rows))
        return;
    // CReportBuilder supplies the template reading and the guarded write, including the stop on a
    // termination signal and the disk-room check.
    CReportBuilder files(m_dialog);
    std::string strCreatedEmpty;
    // Both reads add to strCreatedEmpty the names of templates that had to be created empty.
    const std::string strPage = files.ReadTemplate("ReportOutside.htm", strCreatedEmpty);
    const std::string strRow = files.ReadTemplate("ReportInside.htm", strCreatedEmpty);
    ReportExtras extras = MakeReportExtras(PeriodText(period));
    // Over more than one month, each month ends with its subtotal.
    if (SpansMonths(period))
    {
        extras.strMonthTemplate = files.ReadTemplate("ReportMonth.htm", strCreatedEmpty);
        // rows.months runs parallel to rows.order, so index i is the month of the i-th selected
        // row; rows outlives the write that uses this lambda.
        extras.monthOf = [&rows](size_t i) -> const std::string& { return rows.months[i]; };
    }

    const std::string strPath = PeriodPath(period, "htm");
    const CEntryTable& table = m_dialog.m_listEntries;
    const int nWritten = files.WriteTextFile(strPath, [&](const CReportBuilder::TextSink& sink) {
        // Position i of the report maps through rows.order to a table row, so the report follows
        // date order rather than table order.
        WriteReport(strPage, strRow, rows.order.size(),
                    [&](size_t i) -> const EntryRow& { return table.GetRow(static_cast<int>(rows.order[i])); },
                    kWebAddress, sink, nullptr, extras);
    });
    // A negative count means the write was abandoned or a message was already shown, so nothing
    // more is asked.
    if (nWritten < 0)
        return;

    std::string strQuestion =
        wxString::Format(_("Your Page Has Been Generated.\nYour page was written to:\n%s\nWould you like to view it?"),
                         wxString::FromUTF8(strPath))
            .utf8_string();
    if (!strCreatedEmpty.empty())
        strQuestion = EmptyTemplatesNote(strCreatedEmpty) + "\n\n" + strQuestion;
    if (AskToOpen(strQuestion, rows))
        CToolkit::ShellOpen(strPath);
}

void CPeriodReportBuilder::BuildPeriodCsv(const ReportPeriod& period)
{
    const PeriodRows rows = SelectRows(period);
    if (rows.order.empty() && !AskToWriteEmpty(period, rows))
        return;
    // The column headers are translated into the user's language; only the rows come from the
    // table.
    const std::vector<std::string> headers = {
        _("Date").utf8_string(),    _("Description").utf8_string(), _("Overtime").utf8_string(),
        _("Minutes").utf8_string(), _("Hours").utf8_string(),       _("Balance (hours)").utf8_string()};
    // The spreadsheet's number style follows the same decimal point as the HTML report's decimal
    // hours.
    const CsvStyle style = CsvStyleFor(UserDecimalPoint());
    const std::string strPath = PeriodPath(period, "csv");
    const CEntryTable& table = m_dialog.m_listEntries;
    const int nWritten = CReportBuilder(m_dialog).WriteTextFile(strPath, [&](const CReportBuilder::TextSink& sink) {
        WriteCsv(headers, rows.order.size(),
                 [&](size_t i) -> const EntryRow& { return table.GetRow(static_cast<int>(rows.order[i])); },
                 style, sink);
    });
    if (nWritten < 0)
        return;
    const std::string strQuestion =
        wxString::Format(_("The spreadsheet file was written to:\n%s\nWould you like to open it?"),
                         wxString::FromUTF8(strPath))
            .utf8_string();
    if (AskToOpen(strQuestion, rows))
        CToolkit::ShellOpen(strPath);
}

void CMainDialog::OnPeriodReport(wxCommandEvent&)
{
    // The form is left as it stands: the period report reads the table only.
    PullFields();
    CPeriodReportBuilder(*this).Run();
    PushFields();
}
