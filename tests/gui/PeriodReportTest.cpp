// The period report on the real main window, through its real dialog.
#include "tests/gui/GuiTest.h"

#include "app/MainDialog.h"
#include "report/PeriodDialog.h"
#include "report/ReportRoom.h"
#include "res/Resource.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <sys/stat.h>

namespace
{
class PeriodReportTest : public GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        WriteFile("ReportOutside.htm", "#PERIOD# #COUNT# #VALUE# #TOTALHOURS#\n#DATA#");
        WriteFile("ReportInside.htm", "#DATE# #DESCRIPTION# #OT# #RUNNINGVALUE# #RUNNINGHOURS#\n");
        WriteFile("ReportMonth.htm", "= #MONTH# #MONTHVALUE# #MONTHHOURS#\n");
        OpenMain();
        // Added in this order; the table holds the newest at the top.
        for (const EntryRow& row : std::vector<EntryRow>{{"feb 29", "2024-02-29", "1:00"},
                                                         {"mar 15 first", "2024-03-15", "1:30"},
                                                         {"no date", "", "5:00"},
                                                         {"mar 1", "2024-03-01", "0:45"},
                                                         {"mar 15 second", "2024-03-15", "-1:30"},
                                                         {"apr 2", "2024-04-02", "2:00"}})
            m_pMain->m_listEntries.InsertTopRow(row);
    }

    // Answers the period dialog: checks it, lets the step choose, and ends it with the given code.
    void AnswerDialog(int nCode, const std::function<void(CPeriodDialog&)>& step = nullptr)
    {
        m_runModal = [this, nCode, step](wxDialog& dialog) {
            auto* pPeriod = dynamic_cast<CPeriodDialog*>(&dialog);
            EXPECT_NE(pPeriod, nullptr);
            if (!pPeriod)
                return static_cast<int>(wxID_CANCEL);
            ++m_nDialogs;
            if (step)
                step(*pPeriod);
            return nCode;
        };
    }

    bool Exists(const char* pszName) const
    {
        struct stat info;
        return stat(pszName, &info) == 0;
    }

    int m_nDialogs = 0;
};

const char kQuestion[] = "Your Page Has Been Generated.\nYour page was written to:\n%s\nWould you like to view it?";
const char kLeftOut[] = "1 entry has no date that can be read and was left out.\n\u2022 no date\n\n";
}  // namespace

TEST_F(PeriodReportTest, TheNewestDatesMonthInDateOrderBesideTheReport)
{
    m_pMain->m_strDescription = "typed, not added";
    m_pMain->m_strDate = "2026-01-05";
    m_pMain->m_strOvertime = "0:15";
    m_pMain->PushFields();
    // The dialog offers April 2024, the month of the newest date; March is chosen.
    AnswerDialog(wxID_OK, [](CPeriodDialog& dialog) {
        EXPECT_TRUE(dialog.m_pIsMonth->GetValue());
        EXPECT_EQ(dialog.m_pMonth->GetSelection(), 3);
        EXPECT_EQ(dialog.m_pYear->GetValue(), 2024);
        EXPECT_FALSE(dialog.m_pFrom->IsEnabled());
        dialog.m_pMonth->SetSelection(2);
    });
    m_answers = {EMessageAnswer::Yes};
    Click("IDC_PERIOD_REPORT");

    EXPECT_EQ(m_nDialogs, 1);
    const std::string strReport = ReadFile("report-2024-03.htm");
    EXPECT_EQ(strReport.substr(0, strReport.find("<tr>")),
              "2024-03 3 0:45 0.75\r\n"
              "2024-03-01 mar 1 0:45 0:45 0.75\r\n"
              "2024-03-15 mar 15 first 1:30 2:15 2.25\r\n"
              "2024-03-15 mar 15 second -1:30 0:45 0.75\r\n");
    // One month: no subtotal rows; Report's own file is not written.
    EXPECT_EQ(strReport.find("= "), std::string::npos);
    EXPECT_FALSE(Exists("report.htm"));

    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].strText, kLeftOut + wxString::Format(kQuestion, "report-2024-03.htm").utf8_string());
    ASSERT_EQ(m_shellOpens.size(), 1u);
    EXPECT_EQ(m_shellOpens[0], "report-2024-03.htm");

    // The form is as the user left it.
    m_pMain->PullFields();
    EXPECT_EQ(m_pMain->m_strDescription, "typed, not added");
    EXPECT_EQ(m_pMain->m_strDate, "2026-01-05");
    EXPECT_EQ(m_pMain->m_strOvertime, "0:15");
}

TEST_F(PeriodReportTest, ARangeOfDaysGetsMonthSubtotalsAndReplacesOnlyItsOwnFile)
{
    WriteFile("report-2024-02.htm", "February, kept");
    WriteFile("report-2024-02-29-to-2024-03-15.htm", "the former report of the range");
    AnswerDialog(wxID_OK, [](CPeriodDialog& dialog) {
        dialog.m_pIsDays->SetValue(true);
        // Picked in either order.
        dialog.m_pFrom->SetValue(wxDateTime(15, wxDateTime::Mar, 2024));
        dialog.m_pTo->SetValue(wxDateTime(29, wxDateTime::Feb, 2024));
    });
    m_answers = {EMessageAnswer::No};
    Click("IDC_PERIOD_REPORT");

    const std::string strReport = ReadFile("report-2024-02-29-to-2024-03-15.htm");
    EXPECT_EQ(strReport.substr(0, strReport.find("<tr>")),
              "2024-02-29 \u2013 2024-03-15 4 1:45 1.75\r\n"
              "2024-02-29 feb 29 1:00 1:00 1.00\r\n"
              "= 2024-02 1:00 1.00\r\n"
              "2024-03-01 mar 1 0:45 1:45 1.75\r\n"
              "2024-03-15 mar 15 first 1:30 3:15 3.25\r\n"
              "2024-03-15 mar 15 second -1:30 1:45 1.75\r\n"
              "= 2024-03 0:45 0.75\r\n");
    EXPECT_EQ(ReadFile("report-2024-02.htm"), "February, kept");
    EXPECT_TRUE(m_shellOpens.empty());
}

TEST_F(PeriodReportTest, TheSpreadsheetButtonOfTheRealDialogWritesTheCsv)
{
    // The dialog runs modally for real; its spreadsheet button is pressed from inside the run.
    m_runModal = [this](wxDialog& dialog) {
        ++m_nDialogs;
        dialog.CallAfter([&dialog] {
            wxWindow* pButton = dialog.FindWindow(XRCID("IDC_PERIOD_CSV"));
            wxCommandEvent event(wxEVT_BUTTON, XRCID("IDC_PERIOD_CSV"));
            event.SetEventObject(pButton);
            pButton->ProcessWindowEvent(event);
        });
        return dialog.ShowModal();
    };
    m_answers = {EMessageAnswer::No};
    Click("IDC_PERIOD_REPORT");

    EXPECT_EQ(m_nDialogs, 1);
    EXPECT_EQ(ReadFile("report-2024-04.csv"), "\xEF\xBB\xBF"
                                              "Date,Description,Overtime,Minutes,Hours,Balance (hours)\r\n"
                                              "2024-04-02,apr 2,2:00,120,2.00,2.00\r\n");
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].strText, std::string(kLeftOut) +
                                         "The spreadsheet file was written to:\nreport-2024-04.csv\n"
                                         "Would you like to open it?");
}

TEST_F(PeriodReportTest, CancelWritesNothingAndTheWindowMenuOffersTheCommand)
{
    wxMenu* pMenu = m_pMain->GetSystemMenu();
    ASSERT_NE(pMenu->FindItem(IDM_PERIOD_REPORT), nullptr);
    EXPECT_EQ(pMenu->FindItem(IDM_PERIOD_REPORT)->GetItemLabel(), "&Period Report...");
    AnswerDialog(wxID_CANCEL);
    wxCommandEvent item(wxEVT_MENU, IDM_PERIOD_REPORT);
    m_pMain->ProcessWindowEvent(item);
    EXPECT_EQ(m_nDialogs, 1);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_FALSE(Exists("report-2024-04.htm"));

    // The button beside Report, with an access key, just before it in the tab order, so Report
    // stays last.
    wxWindow* pButton = m_pMain->FindWindow(XRCID("IDC_PERIOD_REPORT"));
    ASSERT_NE(pButton, nullptr);
    EXPECT_EQ(pButton->GetLabel(), "&Period...");
    EXPECT_EQ(pButton->GetNextSibling(), m_pMain->FindWindow(XRCID("IDC_REPORT")));
}

// With no dated entry, the dialog offers this month.
TEST_F(PeriodReportTest, WithoutDatesTheDialogOffersThisMonth)
{
    while (m_pMain->m_listEntries.GetRowCount() > 0)
        m_pMain->m_listEntries.DeleteRow(0);
    const wxDateTime today = wxDateTime::Today();
    AnswerDialog(wxID_CANCEL, [&today](CPeriodDialog& dialog) {
        EXPECT_EQ(dialog.m_pYear->GetValue(), today.GetYear());
        EXPECT_EQ(dialog.m_pMonth->GetSelection(), today.GetMonth() - wxDateTime::Jan);
        EXPECT_EQ(dialog.m_pFrom->GetValue().GetDay(), 1);
    });
    Click("IDC_PERIOD_REPORT");
    EXPECT_EQ(m_nDialogs, 1);
}

// A month without entries asks before a file is written, and names the entries left out for want of
// a date: the first five, then how many more.
TEST_F(PeriodReportTest, AnEmptyMonthAsksFirstAndNamesTheUndatedEntries)
{
    for (int i = 1; i <= 6; ++i)
        m_pMain->m_listEntries.InsertTopRow({"undated " + std::to_string(i), i % 2 ? "someday" : "", "1:00"});
    const std::string strAsked = "7 entries have no date that can be read and were left out.\n"
                                 "\u2022 no date\n\u2022 undated 1 (date: someday)\n\u2022 undated 2\n"
                                 "\u2022 undated 3 (date: someday)\n\u2022 undated 4\nand 2 more.\n\n"
                                 "No entry has a date in 2024-05.\nWrite the file anyway?";
    for (int nCode : {static_cast<int>(wxID_OK), CPeriodDialog::SpreadsheetCode()})
    {
        SCOPED_TRACE(nCode);
        m_messages.clear();
        AnswerDialog(nCode, [](CPeriodDialog& dialog) { dialog.m_pMonth->SetSelection(4); });
        m_answers = {EMessageAnswer::No};
        Click("IDC_PERIOD_REPORT");
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0].strText, strAsked);
        EXPECT_FALSE(Exists("report-2024-05.htm"));
        EXPECT_FALSE(Exists("report-2024-05.csv"));
    }
    // Yes writes it, and the question after it does not name them again.
    m_messages.clear();
    AnswerDialog(wxID_OK, [](CPeriodDialog& dialog) { dialog.m_pMonth->SetSelection(4); });
    m_answers = {EMessageAnswer::Yes, EMessageAnswer::No};
    Click("IDC_PERIOD_REPORT");
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(m_messages[1].strText, wxString::Format(kQuestion, "report-2024-05.htm").utf8_string());
    EXPECT_EQ(ReadFile("report-2024-05.htm").substr(0, 12), "2024-05 0 0:");
}

// On a nearly full disk the report is not written where it would take the room of the log's next
// save, and the user is told; with room enough it is.
TEST_F(PeriodReportTest, AReportDoesNotTakeTheRoomTheLogNeeds)
{
    struct stat log;
    const uint64_t nNeeded = LogSaveRoom(stat("kvl.dat", &log) == 0 ? static_cast<uint64_t>(log.st_size) : 0);
    static uint64_t s_nFree = 0;
    struct SProbe
    {
        FreeBytesProbe real = CurrentFreeBytesProbe();
        ~SProbe() { CurrentFreeBytesProbe() = real; }
    } probe;
    CurrentFreeBytesProbe() = [](const std::string&, uint64_t& nFree) {
        nFree = s_nFree;
        return true;
    };
    for (int nCode : {static_cast<int>(wxID_OK), CPeriodDialog::SpreadsheetCode()})
    {
        SCOPED_TRACE(nCode);
        m_messages.clear();
        s_nFree = nNeeded - 1;
        AnswerDialog(nCode);
        Click("IDC_PERIOD_REPORT");
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0].strText.rfind("The report was not written: it would leave ", 0), 0u)
            << m_messages[0].strText;
        const char* pszFile = nCode == wxID_OK ? "report-2024-04.htm" : "report-2024-04.csv";
        EXPECT_FALSE(Exists(pszFile));
        m_messages.clear();
        s_nFree = nNeeded;
        m_answers = {EMessageAnswer::No};
        Click("IDC_PERIOD_REPORT");
        EXPECT_TRUE(Exists(pszFile));
    }
}
