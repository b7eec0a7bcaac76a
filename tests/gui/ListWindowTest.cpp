// The window that shows the log: it grows, its list shows very long texts shortened, and the line
// under the list keeps the entries' count and total.
#include "tests/gui/GuiTest.h"

#include "app/MainDialog.h"
#include "entries/EntryListCtrl.h"
#include "entries/ListText.h"
#include "report/ReportFill.h"

#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

namespace
{
// Helpers that read what the opened main window shows: a control by its XRC name, the line under
// the list, the report's value for the current rows, and the text the list displays in a cell.
class ListWindowTest : public GuiTest
{
protected:
    // Looks the child up through the XRC id of its name, so the name must match the resource;
    // FindWindow gives nullptr when no child has that id.
    wxWindow* Control(const char* pszName) { return m_pMain->FindWindow(XRCID(pszName)); }
    std::string StatusLine()
    {
        // The label is converted to UTF-8 so that tests can compare it with plain string literals.
        return dynamic_cast<wxStaticText*>(Control("IDC_STATUS_LINE"))->GetLabel().utf8_string();
    }
    // The report's #VALUE# for the window's rows.
    std::string ReportValue()
    {
        const CEntryTable& table = m_pMain->m_listEntries;
        std::string strPage;
        // Runs the report with a template of only #VALUE#, so the collected page is exactly the
        // value text. Rows are handed over by index, with each size_t cast back to the table's int
        // row.
        WriteReport("#VALUE#", "", static_cast<size_t>(table.GetRowCount()),
                    [&table](size_t i) -> const EntryRow& { return table.GetRow(static_cast<int>(i)); },
                    "", [&strPage](std::string_view text) { strPage += text; });
        return strPage;
    }
    std::string Shown(int nRow, int nColumn)
    {
        CEntryListCtrl* pList = m_pMain->m_listEntries.GetListCtrl();
        wxVariant value;
        // Reads through the list's model, so the result is the displayed text and not the stored
        // cell. Item ids are row + 1 because a wxDataViewItem holding zero is the invalid item, so
        // row 0 is id 1.
        pList->GetModel()->GetValue(value, wxDataViewItem(wxUIntToPtr(nRow + 1)), static_cast<unsigned>(nColumn));
        return value.GetString().utf8_string();
    }
};
}  // namespace

TEST_F(ListWindowTest, GrowsFromTheTemplateSizeWithTheButtonsAtTheRightEdge)
{
    CMainDialog& dialog = OpenMain();
    // The client size at opening is taken as the template size, and the minimum must equal it.
    const wxSize least = dialog.GetClientSize();
    EXPECT_EQ(dialog.GetMinClientSize(), least);
    EXPECT_TRUE(dialog.HasFlag(wxRESIZE_BORDER));
    EXPECT_TRUE(dialog.HasFlag(wxMAXIMIZE_BOX));

    wxWindow* pList = Control("IDC_LIST");
    wxWindow* pQuit = Control("wxID_OK");
    wxWindow* pHelp = Control("IDC_HELP_PAGE");
    wxWindow* pTitle = Control("IDC_TITLE_LINE");
    wxWindow* pStatus = Control("IDC_STATUS_LINE");
    const wxRect list = pList->GetRect();
    // Distances are measured from the right and bottom edges so that, after growing, the test can
    // check the buttons and title kept their anchors.
    const int nQuitToEdge = least.GetWidth() - pQuit->GetRect().GetRight();
    const int nTitleToBottom = least.GetHeight() - pTitle->GetPosition().y;
    const int nQuitTop = pQuit->GetPosition().y;

    const wxSize grown = least + wxSize(300, 200);
    dialog.SetClientSize(grown);
    dialog.Layout();
    EXPECT_EQ(pList->GetPosition(), list.GetPosition());
    // Only the list takes the extra room: with 300 by 200 more pixels, the list is 300 wider and
    // 200 taller at the same place.
    EXPECT_EQ(pList->GetSize(), list.GetSize() + wxSize(300, 200));
    EXPECT_EQ(grown.GetWidth() - pQuit->GetRect().GetRight(), nQuitToEdge);
    EXPECT_EQ(grown.GetWidth() - pHelp->GetRect().GetRight(), nQuitToEdge);
    EXPECT_EQ(pQuit->GetPosition().y, nQuitTop);  // the buttons stay at the top
    EXPECT_EQ(grown.GetHeight() - pTitle->GetPosition().y, nTitleToBottom);
    EXPECT_GT(pStatus->GetPosition().y, pList->GetRect().GetBottom());  // right under the list
    EXPECT_LT(pStatus->GetPosition().y, pTitle->GetPosition().y);

    // Never smaller than the template.
    dialog.SetClientSize(least - wxSize(100, 50));
    // The minimum client size clamps a request that is 100 by 50 pixels too small.
    EXPECT_GE(dialog.GetClientSize().GetWidth(), least.GetWidth());
    EXPECT_GE(dialog.GetClientSize().GetHeight(), least.GetHeight());
}

TEST_F(ListWindowTest, LineUnderTheListKeepsTheCountAndTheReportsTotal)
{
    // Two entries of 1:30 and 2, with "2" read as 2:00, give the total 3:30.
    WriteFile("kvl.dat", "CREATOR=KVL 1.0\r\nDESCRIPTION=Backup\r\nOT=1:30\r\nDATE=2005-03-01\r\n\r\n"
                         "DESCRIPTION=Server move\r\nOT=2\r\nDATE=2005-03-02\r\n");
    CMainDialog& dialog = OpenMain();
    CEntryTable& table = dialog.m_listEntries;
    EXPECT_EQ(StatusLine(), "2 entries, total 3:30");

    // Texts that are no duration count as the report counts them.
    const struct
    {
        const char* pszStep;
        std::function<void()> change;
        const char* pszLine;
    } steps[] = {
        {"add", [&] { table.InsertTopRow(EntryRow{"Odd", "", "1.5"}); }, "3 entries, total 4:30"},
        {"update", [&] { table.SetCellText(0, 2, "-1:00"); }, "3 entries, total 2:30"},
        {"insert", [&] { table.InsertRow(3, EntryRow{"Old", "", "abc"}); }, "4 entries, total 2:30"},
        {"delete", [&] { table.DeleteRow(1); }, "3 entries, total 0:30"},
        {"delete all", [&] { while (table.GetRowCount() > 1) table.DeleteRow(0); }, "1 entry, total 0:00"},
    };
    // The steps run in order on one table, so each expected line builds on the previous one. "1.5"
    // adds 1:00 (3:30 to 4:30). Replacing it with -1:00 gives 2:30, and "abc" adds nothing.
    // Deleting row 1, the 2:00 entry, leaves 0:30. What is left is the "abc" row alone, in the
    // singular "1 entry".
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.pszStep);
        step.change();
        EXPECT_EQ(StatusLine(), step.pszLine);
        // The status total must be the same text the report writes for #VALUE#.
        EXPECT_NE(StatusLine().find(", total " + ReportValue()), std::string::npos);
    }
}

TEST_F(ListWindowTest, RowsGoInAtTheirPlaceAndTheMarkFollows)
{
    CMainDialog& dialog = OpenMain();
    CEntryTable& table = dialog.m_listEntries;
    for (const char* psz : {"C", "A"})
        table.InsertTopRow(psz);
    // Marks row 1, which holds "C" after "C" and then "A" went in at the top.
    table.GetListCtrl()->MoveSelectionMark(1);  // "C"
    table.InsertRow(1, EntryRow{"B", "", ""});
    table.InsertRow(99, EntryRow{"D", "", ""});  // beyond the rows: appended
    table.InsertRow(-5, EntryRow{"top", "", ""});
    std::string strOrder;
    for (int i = 0; i < table.GetRowCount(); ++i)
        strOrder += table.GetCellText(i, 0) + " ";
    // Index 99 appends, -5 goes to the top, and 1 goes between A and C. The mark moves with "C" to
    // row 3.
    EXPECT_EQ(strOrder, "top A B C D ");
    EXPECT_EQ(table.GetCellText(table.GetMarkedRow(), 0), "C");
}

// An Add at the top of a list shown from its first row is seen there; a list scrolled down keeps
// showing the rows it showed.
TEST_F(ListWindowTest, ANewTopEntryIsInSightWhereTheListShowedItsFirstRow)
{
    std::string strLog = "CREATOR=KVL 1.0\r\n";
    // Sixty entries are enough that showing the last row scrolls the list well down.
    for (int i = 0; i < 60; ++i)
        strLog += "DESCRIPTION=entry " + std::to_string(i) + "\r\nOT=1:00\r\nDATE=2026-12-13\r\n\r\n";
    WriteFile("kvl.dat", strLog);
    CMainDialog& dialog = OpenMain();
    CEntryListCtrl* pList = dialog.m_listEntries.GetListCtrl();
    auto topRow = [pList] {
        const wxDataViewItem top = pList->GetTopItem();
        auto* pModel = dynamic_cast<wxDataViewVirtualListModel*>(pList->GetModel());
        // Gives -1 when no item is at the top or the model is not a virtual list model.
        return top.IsOk() && pModel ? static_cast<int>(pModel->GetRow(top)) : -1;
    };
    // The tree view scrolls in steps as it lays out the rows on the way.
    auto settledTopRow = [&topRow] {
        int nTop = topRow();
        // Polls up to 30 times and stops once two reads agree, so a layout still scrolling is not
        // taken as the result.
        for (int nTry = 0; nTry < 30; ++nTry)
        {
            YieldFor(100);
            if (topRow() == nTop)
                break;
            nTop = topRow();
        }
        return nTop;
    };
    auto add = [&dialog](const char* pszDescription) {
        dialog.m_strDescription = pszDescription;
        // The description is written into the form first, so the Add click sees it as if it had
        // been typed.
        dialog.PushFields();
        wxCommandEvent click(wxEVT_BUTTON, XRCID("IDC_ADD"));
        dialog.ProcessWindowEvent(click);
    };
    // The list must first show row 0, or the first check would not test an unscrolled list.
    ASSERT_TRUE(WaitFor([&] { return topRow() == 0; }));

    add("added");
    EXPECT_EQ(settledTopRow(), 0);
    EXPECT_EQ(dialog.m_listEntries.GetCellText(0, 0), "added");

    pList->ShowRow(dialog.m_listEntries.GetRowCount() - 1);
    const int nTop = settledTopRow();
    ASSERT_GT(nTop, 10);
    add("added above the rows in sight");
    // The new row at the top pushes each row down by one, so the row that was at the top is now at
    // nTop + 1.
    EXPECT_EQ(settledTopRow(), nTop + 1);  // the same entry
}

TEST_F(ListWindowTest, VeryLongTextsAreKeptWholeAndShownShortened)
{
    const std::string strHuge(1u << 20, 'x');  // a megabyte: the form's own field lays out all of it
    // The second entry's date is 400 characters. The entry read last is row 0.
    WriteFile("kvl.dat", "CREATOR=KVL 1.0\r\nDESCRIPTION=" + strHuge + "\r\nOT=1:30\r\nDATE=2005-03-01\r\n\r\n" +
                             "DESCRIPTION=Short\r\nOT=0:15\r\nDATE=" + std::string(400, '9') + "\r\n");
    CMainDialog& dialog = OpenMain();
    CEntryTable& table = dialog.m_listEntries;
    ASSERT_EQ(table.GetRowCount(), 2);
    // The table keeps all 1,048,576 characters; only the displayed text is passed through
    // ListText.
    EXPECT_EQ(table.GetCellText(1, 0).size(), strHuge.size());
    EXPECT_EQ(Shown(1, 0), ListText(strHuge));
    EXPECT_EQ(Shown(0, 1), ListText(std::string(400, '9')));
    EXPECT_EQ(Shown(0, 0), "Short");

    // The column gives way to Date and Overtime; the form shows the whole text.
    CEntryListCtrl* pList = table.GetListCtrl();
    EXPECT_LE(pList->GetColumn(0)->GetWidth(), pList->GetRowsWidth());
    table.GetListCtrl()->MoveSelectionMark(1);
    // Selecting row 1 and clicking loads the huge entry into the form's fields.
    ClickList();
    EXPECT_EQ(dialog.m_strDescription.size(), strHuge.size());
    CloseMain();
    // Closing saves the log, and the description is written back whole.
    EXPECT_NE(ReadFile("kvl.dat").find("DESCRIPTION=" + strHuge + "\r\n"), std::string::npos);
}
