// The Report command on the main window.
#include "report/ReportBuilder.h"

#include "app/FileRefusalText.h"
#include "app/MainDialog.h"
#include "app/Toolkit.h"
#include "app/Translations.h"
#include "report/PeriodReportBuilder.h"
#include "report/ReportFill.h"
#include "report/ReportRoom.h"
#include "report/ShippedTemplates.h"
#include "res/ProductInfo.h"
#include "storage/SafeFile.h"
#include "storage/TextFile.h"
#include "storage/TextFileIo.h"

#include <wx/filename.h>
#include <wx/intl.h>

namespace
{
// Thrown from the report's sink when a termination signal waits; caught in WriteTextFile, never
// leaves this file.
struct SReportEnded
{
};
const size_t kEndCheckBytes = 64 * 1024;

}  // namespace

std::string EmptyTemplatesNote(const std::string& strNames)
{
    return wxString::Format(_("No shipped copy of the report templates was found, so the following "
                              "were created empty in the folder %s:\n%s\nThe report takes its look "
                              "from them: fill them in and make the report again."),
                            wxString::FromUTF8(CurrentFolder()), wxString::FromUTF8(strNames))
        .utf8_string();
}

void RemoveStaleReportFiles()
{
    RemoveStaleTempFilesOf(".", [](const std::string& strName) { return IsReportFileName(strName); });
}

void CReportBuilder::BuildReport()
{
    m_dialog.RefreshRowCount();
    std::string strCreatedEmpty;
    const std::string strPage = ReadTemplate("ReportOutside.htm", strCreatedEmpty);
    const std::string strRow = ReadTemplate("ReportInside.htm", strCreatedEmpty);

    // The rows go into the report straight from the table: the form is the user's, and a row left
    // in it would be written over the marked entry by the next Update.
    const int nRows = m_dialog.m_nRowCount;

    if (m_dialog.m_strReportPath.empty())
        m_dialog.m_strReportPath = "report.htm";
    const CEntryTable& table = m_dialog.m_listEntries;
    const RowAt rowAt = [&table](size_t i) -> const EntryRow& { return table.GetRow(static_cast<int>(i)); };
    // "#PERIOD#" of the whole log runs from its oldest date to its newest.
    const std::optional<ReportPeriod> log = LogPeriod(static_cast<size_t>(nRows), rowAt);
    const ReportExtras extras = MakeReportExtras(log ? PeriodText(*log) : std::string());
    const int nWritten = WriteTextFile(m_dialog.m_strReportPath, [&](const TextSink& sink) {
        WriteReport(strPage, strRow, static_cast<size_t>(nRows), rowAt, kWebAddress, sink, nullptr, extras);
    });
    if (nWritten < 0 || CToolkit::IsEndRequested())
        return;

    std::string strQuestion =
        wxString::Format(_("Your Page Has Been Generated.\nYour page was written to:\n%s\nWould you like to view it?"),
                         wxString::FromUTF8(m_dialog.m_strReportPath))
            .utf8_string();
    if (!strCreatedEmpty.empty())
        strQuestion = EmptyTemplatesNote(strCreatedEmpty) + "\n\n" + strQuestion;
    if (CToolkit::AppMessageBox(strQuestion, EMessageButtons::YesNo) == EMessageAnswer::Yes)
        CToolkit::ShellOpen(m_dialog.m_strReportPath);
}

std::string CReportBuilder::ReadTemplate(const std::string& strName, std::string& strCreatedEmpty)
{
    const ShippedTemplatePlaces places = ProgramTemplatePlaces(CToolkit::GetExecutablePath(), UserLanguage());
    const bool bCreateEmpty = CreateMissingTemplate(places, strName);
    const std::string strText = ReadTextFile(strName);
    // Reading creates a missing file empty; said only where that worked.
    if (bCreateEmpty && !IsMissingFile(strName))
        strCreatedEmpty += (strCreatedEmpty.empty() ? "" : "\n") + strName;
    return strText;
}

std::string CReportBuilder::ReadTextFile(const std::string& strName)
{
    std::string strText;
    if (!::ReadTextFile(strName, strText))
    {
        const std::string strWhy = FileRefusalText(strName);
        CToolkit::MainMessageBox(&m_dialog, strWhy.empty() ? _("Error loading file").utf8_string() : strWhy,
                                 _("Error").utf8_string());
    }
    return strText;
}

int CReportBuilder::WriteTextFile(const std::string& strName, const TextProducer& produce)
{
    CTextFile file;
    // The former report stays whole until the new one is complete on disk.
    bool bWritten = file.OpenForReplacing(strName);
    if (bWritten)
    {
        // A termination signal must end the tool in time, however large the report: the writing
        // stops at once and the former report stays.
        try
        {
            produce([&file](std::string_view text) {
                for (size_t nDone = 0; nDone < text.size(); nDone += kEndCheckBytes)
                {
                    if (CToolkit::IsEndRequested())
                        throw SReportEnded();
                    for (char c : text.substr(nDone, kEndCheckBytes))
                        file.WriteChar(c);
                }
            });
        }
        catch (const SReportEnded&)
        {
            file.Abandon();
            return -1;
        }
        // A report is worth less than the log: it goes where it would take the room of the log's next save.
        const ReportRoom room = CheckReportRoom(strName, m_dialog.m_strDataFile);
        if (!room.bEnough)
        {
            file.Abandon();
            CToolkit::MainMessageBox(
                &m_dialog,
                wxString::Format(_("The report was not written: it would leave %s free on the disk, and the log "
                                   "needs %s for its next save.\nMake room on the disk, then make the report again."),
                                 wxFileName::GetHumanReadableSize(wxULongLong(room.nFree)),
                                 wxFileName::GetHumanReadableSize(wxULongLong(room.nNeeded)))
                    .utf8_string(),
                _("Error Saving File.").utf8_string());
            return -1;
        }
        // A report that did not reach the disk whole is not reported as written.
        bWritten = file.Close();
    }
    if (!bWritten)
    {
        const std::string strWhy = FileRefusalText(strName);
        CToolkit::MainMessageBox(&m_dialog, strWhy.empty() ? _("Save to File").utf8_string() : strWhy,
                                 _("Error Saving File.").utf8_string());
        return -1;
    }
    return 1;
}

void CMainDialog::OnReport(wxCommandEvent&)
{
    PullFields();
    // The form comes back exactly as it was, typing not yet added included.
    const EntryRow form = GetFormTexts();
    CReportBuilder(*this).BuildReport();
    RestoreFormTexts(form);
}
