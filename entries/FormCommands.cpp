// The form's commands: Add, Delete, Update, Clear and a click in the list.
#include "app/MainDialog.h"

#include "app/Toolkit.h"
#include "entries/EntryListCtrl.h"
#include "entries/LocalDate.h"
#include "report/Duration.h"

#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace
{
// A description of white space alone counts as empty: the data file could not keep it.
bool IsBlank(const std::string& strText)
{
    return strText.find_first_not_of(" \t\n\v\f\r") == std::string::npos;
}
}  // namespace

void CMainDialog::ClearFields()
{
    PullFields();
    m_strOvertime.clear();
    m_strDescription.clear();
    m_strDate.clear();
    PushFields();
    m_formEntered = GetFormTexts();
    m_bFormFromRow = false;
}

void CMainDialog::RowToFields(int nRow)
{
    PullFields();
    m_strDescription = m_listEntries.GetCellText(nRow, 0);
    m_strDate = m_listEntries.GetCellText(nRow, 1);
    m_strOvertime = m_listEntries.GetCellText(nRow, 2);
    PushFields();
    m_formEntered = GetFormTexts();
    m_bFormFromRow = m_listEntries.HasRow(nRow);
    if (m_bFormFromRow)
        m_rowLoaded = m_listEntries.GetRow(nRow);
}

EntryRow CMainDialog::GetFormTexts() const
{
    return {m_pDescription->GetValue().utf8_string(), m_pDate->GetValue().utf8_string(),
            m_pOvertime->GetValue().utf8_string()};
}

void CMainDialog::RestoreFormTexts(const EntryRow& texts)
{
    m_pDescription->ChangeValue(wxString::FromUTF8(texts.strDescription));
    m_pDate->ChangeValue(wxString::FromUTF8(texts.strDate));
    m_pOvertime->ChangeValue(wxString::FromUTF8(texts.strOvertime));
    m_strDescription = texts.strDescription;
    m_strDate = texts.strDate;
    m_strOvertime = texts.strOvertime;
}

bool CMainDialog::IsFormChanged() const
{
    return GetFormTexts() != m_formEntered;
}

bool CMainDialog::FindDuplicate()
{
    PullFields();
    RefreshRowCount();
    // Only a row equal in all three texts is a duplicate: the same work on another day is not.
    return m_listEntries.ContainsRow(EntryRow{m_strDescription, m_strDate, m_strOvertime});
}

bool CMainDialog::ConfirmOvertime(bool bUpdate)
{
    // An empty overtime is common and counts as 0:00, as it says.
    if (IsBlank(m_strOvertime) || IsPlainDuration(m_strOvertime))
        return true;
    const wxString text = bUpdate ? _("The overtime \"%s\" is not in hours and minutes (such as 1:30) "
                                      "and will count as %s.\r\nDo you want to update the entry anyway?")
                                  : _("The overtime \"%s\" is not in hours and minutes (such as 1:30) "
                                      "and will count as %s.\r\nDo you want to add it anyway?");
    const std::string strCount = FormatDuration(ParseDuration(m_strOvertime));
    return CToolkit::AppMessageBox(wxString::Format(text, wxString::FromUTF8(m_strOvertime),
                                                    wxString::FromUTF8(strCount))
                                       .utf8_string(),
                                   EMessageButtons::YesNo, EMessageAnswer::No) == EMessageAnswer::Yes;
}

// Period reports leave out an entry whose date cannot be read, so one without a date is asked about.
std::string CMainDialog::UndatedQuestion(const std::string& strDescription)
{
    return wxString::Format(_("The entry \"%s\" has no date, and period reports leave out entries without "
                              "one.\r\nDo you want to add it anyway?"),
                            wxString::FromUTF8(strDescription))
        .utf8_string();
}

bool CMainDialog::ConfirmUndated()
{
    if (ParseLocalDay(m_strDate))
        return true;
    return CToolkit::AppMessageBox(UndatedQuestion(m_strDescription), EMessageButtons::YesNo, EMessageAnswer::No) ==
           EMessageAnswer::Yes;
}

bool CMainDialog::AddFormEntry()
{
    PullFields();
    bool bAdded = false;
    if (IsBlank(m_strDescription))
    {
        CToolkit::MainMessageBox(this, _("Name Blank.\r\nNo entry added.").utf8_string(), _("Error").utf8_string());
    }
    else if (!ConfirmOvertime(false) || !ConfirmUndated())
    {
        // The form stays exactly as typed, without the OT field's completion, to be corrected.
        return false;
    }
    else if (!FindDuplicate() ||
             CToolkit::AppMessageBox(_("This entry is already in the list.\r\n"
                                       "Do you really want to add this item?").utf8_string(),
                                     EMessageButtons::YesNo, EMessageAnswer::No) == EMessageAnswer::Yes)
    {
        m_listEntries.InsertTopRow(m_strDescription);
        m_listEntries.SetCellText(0, 1, m_strDate);
        m_listEntries.SetCellText(0, 2, m_strOvertime);
        m_listEntries.AutosizeColumns();
        RefreshRowCount();
        m_undoHistory.Record(UndoStep::Add(m_listEntries.GetRow(0)));
        RefreshUndoItems();
        TellTableChange(wxString::Format(_("Added \"%s\"."), wxString::FromUTF8(m_strDescription)));
        WriteTableNow();
        bAdded = true;
    }
    PushFields();
    if (bAdded)
    {
        m_formEntered = GetFormTexts();
        m_bFormFromRow = false;
    }
    return bAdded;
}

void CMainDialog::OnAdd(wxCommandEvent&)
{
    AddFormEntry();
}

bool CMainDialog::ConfirmClose()
{
    const EntryRow form = GetFormTexts();
    if (IsBlank(form.strDescription) || form == m_formEntered)
        return true;
    // A form loaded from the marked row and changed since is that entry's change, not a new entry.
    const int nRow = m_listEntries.GetMarkedRow();
    if (m_bFormFromRow && m_listEntries.HasRow(nRow) && m_listEntries.GetRow(nRow) == m_rowLoaded)
    {
        const wxString text = wxString::Format(_("The entry \"%s\" was changed in the form, but the list still "
                                                 "holds it unchanged.\r\nDo you want to update the entry "
                                                 "before closing?"),
                                               wxString::FromUTF8(m_rowLoaded.strDescription));
        switch (CToolkit::AppMessageBox(text.utf8_string(), EMessageButtons::YesNoCancel, EMessageAnswer::Cancel))
        {
        case EMessageAnswer::Yes:
            // Through Update's own checks; when Update refuses, the window stays open.
            return UpdateMarkedEntry();
        case EMessageAnswer::No:
            return true;
        default:
            return false;
        }
    }
    const wxString text = wxString::Format(_("The entry \"%s\" in the form is not in the list.\r\n"
                                             "Do you want to add it before closing?"),
                                           wxString::FromUTF8(form.strDescription));
    switch (CToolkit::AppMessageBox(text.utf8_string(), EMessageButtons::YesNoCancel, EMessageAnswer::Cancel))
    {
    case EMessageAnswer::Yes:
        // Through Add's own checks; when Add refuses, the window stays open.
        return AddFormEntry();
    case EMessageAnswer::No:
        return true;
    default:
        return false;
    }
}

void CMainDialog::OnDelete(wxCommandEvent&)
{
    DeleteMarkedEntry();
}

void CMainDialog::OnDeleteKey(wxCommandEvent&)
{
    DeleteMarkedEntry();
}

void CMainDialog::DeleteMarkedEntry()
{
    PullFields();
    const int nRow = m_listEntries.GetMarkedRow();
    const bool bDeleted = m_listEntries.HasRow(nRow);
    std::string strDescription;
    if (bDeleted)
    {
        strDescription = m_listEntries.GetCellText(nRow, 0);
        m_undoHistory.Record(UndoStep::Delete(nRow, m_listEntries.GetRow(nRow)));
        m_deletedHere.Note(m_listEntries.GetRow(nRow));
    }
    m_listEntries.DeleteRow(nRow);
    m_listEntries.AutosizeColumns();
    RefreshRowCount();
    if (bDeleted)
    {
        // The place the entry left is in sight, so the user sees what went.
        if (CEntryListCtrl* pList = m_listEntries.GetListCtrl())
            pList->ShowRow(std::min(nRow, m_listEntries.GetRowCount() - 1));
        RefreshUndoItems();
        TellTableChange(wxString::Format(_("Deleted \"%s\"."), wxString::FromUTF8(strDescription)));
        WriteTableNow();
    }
    PushFields();
}

void CMainDialog::OnUpdate(wxCommandEvent&)
{
    UpdateMarkedEntry();
}

bool CMainDialog::UpdateMarkedEntry()
{
    PullFields();
    const int nRow = m_listEntries.GetMarkedRow();
    // Without a row to write to, or without a description, nothing is updated and the form keeps
    // what was typed: emptying it would throw the typing away.
    if (!m_listEntries.HasRow(nRow))
    {
        TellTableChange(_("No entry is marked in the list, so nothing was updated; the form keeps its texts."),
                        EChangeHint::None);
        return false;
    }
    if (IsBlank(m_strDescription))
    {
        TellTableChange(_("An entry needs a description, so nothing was updated; the form keeps its texts."),
                        EChangeHint::None);
        return false;
    }
    // The question only where a row would change; No leaves the form exactly as typed.
    if (!ConfirmOvertime(true))
        return false;
    const EntryRow oldRow = m_listEntries.GetRow(nRow);
    m_listEntries.SetCellText(nRow, 0, m_strDescription);
    m_listEntries.SetCellText(nRow, 1, m_strDate);
    m_listEntries.SetCellText(nRow, 2, m_strOvertime);
    if (CEntryListCtrl* pList = m_listEntries.GetListCtrl())
        pList->ShowRow(nRow);
    // An update that changes nothing leaves nothing to undo.
    if (m_listEntries.GetRow(nRow) != oldRow)
    {
        m_undoHistory.Record(UndoStep::Update(nRow, oldRow, m_listEntries.GetRow(nRow)));
        RefreshUndoItems();
        TellTableChange(wxString::Format(_("Updated \"%s\"."), wxString::FromUTF8(oldRow.strDescription)));
    }
    WriteTableNow();
    m_listEntries.AutosizeColumns();
    ClearFields();
    PushFields();
    return true;
}

void CMainDialog::OnRowCommandUI(wxUpdateUIEvent& event)
{
    // Update and Delete act on the marked row only: without one they are greyed out.
    const bool bEnable = m_listEntries.IsAttached() && m_listEntries.HasRow(m_listEntries.GetMarkedRow());
    event.Enable(bEnable);
    // A button that goes grey under the focus would leave the keyboard nowhere.
    wxWindow* pButton = FindWindow(event.GetId());
    if (!bEnable && pButton && FindFocus() == pButton)
        if (CEntryListCtrl* pList = m_listEntries.GetListCtrl())
            pList->SetFocus();
}

void CMainDialog::OnClear(wxCommandEvent&)
{
    ClearFields();
}

void CMainDialog::OnClickList(wxCommandEvent&)
{
    // With no row marked there is nothing to load, and the form stays as it is.
    const int nRow = m_listEntries.GetMarkedRow();
    if (m_listEntries.HasRow(nRow))
        RowToFields(nRow);
}

void CMainDialog::OnMarkList(wxCommandEvent& event)
{
    // The form follows the mark, so Update and Delete act on the row that the form shows. A key
    // that moves the mark while the form holds typing not yet added or updated leaves the typing
    // where it is: a moved mark is easy to move back, typed text is not easy to type again.
    const int nRow = m_listEntries.GetMarkedRow();
    if (!m_listEntries.HasRow(nRow))
        return;
    const bool bByPointer = event.GetExtraLong() != 0;
    if (!bByPointer && IsFormChanged())
    {
        TellTableChange(_("The form keeps the text you typed; click the entry to load it instead."),
                        EChangeHint::None);
        return;
    }
    RowToFields(nRow);
}
