// The main window's steps for the data file: load when it opens, save when it is destroyed, and write
// the table at once after every change.
#include "app/MainDialog.h"

#include "app/FileRefusalText.h"
#include "app/Toolkit.h"
#include "entries/EntryListCtrl.h"
#include "storage/InPlaceReason.h"

#include <wx/intl.h>
#include <wx/string.h>

#include <cstdio>

namespace
{
// Why a save could not replace the file, told as the one reason that holds.
wxString InPlaceText(const std::string& strPath)
{
    wxString reason;
    switch (InPlaceReason(strPath))
    {
    case EInPlaceReason::OtherOwner:
        reason = _("the file belongs to another user, and a new file would be yours.");
        break;
    case EInPlaceReason::ForeignGroup:
        reason = _("the file belongs to a group you are not in, and a new file could not keep that group.");
        break;
    case EInPlaceReason::FolderClosed:
        reason = _("its folder takes no new file.");
        break;
    }
    return wxString::Format(_("kvl.dat was saved, but written over in place: %s A crash or power cut during "
                              "such a save can damage the file. Saves stay this way as long as that is so."),
                            reason);
}

const char kSaveFailedText[] = wxTRANSLATE("Save to File");
const char kSaveFailedCaption[] = wxTRANSLATE("Error Writing File");

// What a save had to do besides writing the table, told once each.
void TellSaveNotes(CMainDialog* pDialog, const CEntryFile& file, const CEntryFile::SSaveNotes& notes)
{
    if (!notes.strKeptCopy.empty())
    {
        const wxString strText = wxString::Format(
            _("Some of the text in \"%s\" could not be read as entries. The file as it was has been kept as \"%s\"."),
            wxString::FromUTF8(file.GetFileName()), wxString::FromUTF8(notes.strKeptCopy));
        CToolkit::MainMessageBox(pDialog, strText.utf8_string(), _("Data File Kept").utf8_string());
    }
    if (!notes.strBackupNotKept.empty())
    {
        wxString strText =
            wxString::Format(_("No backup could be kept as \"%s\". The entries were saved without one."),
                             wxString::FromUTF8(notes.strBackupNotKept));
        const std::string strWhy = FileRefusalText(notes.strBackupNotKept);
        if (!strWhy.empty())
            strText += "\n\n" + wxString::FromUTF8(strWhy);
        CToolkit::MainMessageBox(pDialog, strText.utf8_string(), _("No Backup").utf8_string());
    }
}

// A merge that would take away many entries waits for the user; a run ended by a signal has nobody
// to ask, and keeps them (the message box answers No then).
bool AskToDeleteMany(size_t nDeleted, size_t nFileRows, const std::string& strCopy)
{
    const wxString strText = wxString::Format(
        wxPLURAL("Another program has deleted %zu of the %zu entries in kvl.dat. Delete it here too?",
                 "Another program has deleted %zu of the %zu entries in kvl.dat. Delete them here too?", nDeleted),
        nDeleted, nFileRows) +
        "\n\n" + wxString::Format(_("The file as this window knew it has been kept as \"%s\"."), wxString::FromUTF8(strCopy)) +
        "\n" + _("No keeps every entry in the list and in the file.");
    return CToolkit::AppMessageBox(strText.utf8_string(), EMessageButtons::YesNo, EMessageAnswer::No) ==
           EMessageAnswer::Yes;
}

// What came in from the file and what went out there, in one message.
std::string MergeMessageText(const EntrySaveReport& report)
{
    const size_t nCameIn = report.merge.cameIn.size();
    const size_t nWentOut = report.merge.wentOut.size();
    wxString strText = _("kvl.dat was changed by another program while this window was open. "
                         "Its changes and yours are both kept, and the list shows the result.");
    if (nCameIn > 0)
        strText += "\n\n" + wxString::Format(wxPLURAL("%zu entry came in from the file.",
                                                      "%zu entries came in from the file.", nCameIn),
                                             nCameIn);
    if (nWentOut > 0)
        strText += (nCameIn > 0 ? "\n" : "\n\n") +
                   wxString::Format(wxPLURAL("%zu entry was deleted there and is gone from the list.",
                                             "%zu entries were deleted there and are gone from the list.",
                                             nWentOut),
                                    nWentOut);
    if (report.bWriterBusy)
        strText += "\n\n" + _("The other program was still writing kvl.dat, so nothing that its file lacked "
                               "was taken as deleted.");
    return strText.utf8_string();
}
}  // namespace

void CMainDialog::LoadEntries()
{
    PullFields();
    // Loaded texts go into the table as read, not through the form, so the OT field's completion
    // cannot change a stored overtime. The columns are sized once, for all rows together.
    m_entryFile.SetDeletionQuestion(AskToDeleteMany);
    m_listEntries.SuspendRedraw();
    const bool bLoaded = m_entryFile.Load([this](EntryRow&& row) { m_listEntries.InsertTopRow(std::move(row)); });
    m_listEntries.AutosizeColumns();
    m_listEntries.ResumeRedraw();
    // A data file refused for what stands at its name (a planted link, a pipe) is told at once:
    // otherwise the user would learn of it only from a failed save.
    const std::string strWhy = bLoaded ? std::string() : FileRefusalText(m_entryFile.GetFileName());
    if (!strWhy.empty())
        CToolkit::MainMessageBox(this,
                                 strWhy + "\n\n" +
                                     wxString::Format(_("The entries of %s are not read, and none can be saved "
                                                        "there while it stays so."),
                                                      wxString::FromUTF8(m_entryFile.GetFileName()))
                                         .utf8_string(),
                                 _("Data File Not Opened").utf8_string());
    RefreshRowCount();
    // What a sync tool left beside the log comes in now, and is saved like any change once the
    // window is up, so that what the save has to tell has a window to stand on.
    if (TakeInConflictCopies())
        CallAfter([this] {
            if (!m_bDestroyed)
                WriteTableNow();
        });
    ClearFields();
    PushFields();
}

void CMainDialog::SaveEntries()
{
    // Whatever the form held is not saved.
    ClearFields();
    PullFields();
    SaveTable();
    ClearFields();
    PushFields();
}

void CMainDialog::WriteTableNow()
{
    if (m_bWriteEachChange)
        SaveTable(true);
}

void CMainDialog::SaveTable(bool bTellChanges)
{
    TakeInConflictCopies();
    const CEntryTable& table = m_listEntries;
    // On the way out after a signal the save must end well within the watchdog's time: it waits
    // little for another program to finish writing the file.
    if (m_bEndingOnSignal)
    {
        FileLookLimits limits;
        limits.nWaitNs = 500000000LL;
        m_entryFile.SetLookLimits(limits);
    }
    EntrySaveReport report;
    const bool bSaved = m_entryFile.Save(static_cast<size_t>(table.GetRowCount()),
                                         [&table](size_t i) -> const EntryRow& {
                                             return table.GetRow(static_cast<int>(i));
                                         },
                                         &report);
    // On the way out after a signal these notes go to standard error: nobody is there to answer.
    TellSaveNotes(this, m_entryFile, m_entryFile.TakeSaveNotes());
    m_bLastSaveFailed = !bSaved;
    SettleConflictCopies(bSaved);
    if (!bSaved)
    {
        // On the way out after a signal nobody is there to answer a message box.
        if (m_bEndingOnSignal)
            std::fprintf(stderr, "%s: %s\n", CToolkit::GetAppTitle().c_str(),
                         _("the entries could not be saved to kvl.dat; it is as the last save left it").utf8_string().c_str());
        else
        {
            // Where the reason is a name that stands in the way, the user can do something about it.
            const std::string strWhy = FileRefusalText(m_entryFile.GetFileName());
            CToolkit::MainMessageBox(this, strWhy.empty() ? wxGetTranslation(kSaveFailedText).utf8_string() : strWhy,
                                     wxGetTranslation(kSaveFailedCaption).utf8_string());
        }
        return;
    }
    // The table always takes the merge, or the next save would write over it again.
    const EntryMergeResult& merge = report.merge;
    const bool bTableChanged = report.bMerged && (!merge.cameIn.empty() || !merge.wentOut.empty());
    if (bTableChanged)
    {
        ShowMergedTable(merge);
        TellTableChange(wxString::FromUTF8(MergeMessageText(report)),
                        EChangeHint::None);
    }
    if (!bTellChanges)
        return;
    if (bTableChanged)
        CToolkit::MainMessageBox(this, MergeMessageText(report),
                                 _("Entries Merged").utf8_string());
    if (report.bWroteInPlace && !m_bToldInPlace)
    {
        m_bToldInPlace = true;
        CToolkit::MainMessageBox(this, InPlaceText(m_entryFile.GetFileName()).utf8_string(),
                                 _("Data File Not Replaced Safely").utf8_string());
    }
}

void CMainDialog::ShowMergedTable(const EntryMergeResult& merge)
{
    const int nMarked = m_listEntries.GetMarkedRow();
    const long nNewMark =
        nMarked >= 0 && static_cast<size_t>(nMarked) < merge.oursToMerged.size() ? merge.oursToMerged[nMarked] : -1;
    m_listEntries.SuspendRedraw();
    while (m_listEntries.GetRowCount() > 0)
        m_listEntries.DeleteRow(m_listEntries.GetRowCount() - 1);
    for (auto it = merge.rows.rbegin(); it != merge.rows.rend(); ++it)
        m_listEntries.InsertTopRow(*it);
    if (CEntryListCtrl* pList = m_listEntries.GetListCtrl())
        pList->MoveSelectionMark(nNewMark);
    m_listEntries.AutosizeColumns();
    m_listEntries.ResumeRedraw();
    RefreshRowCount();
    // The history's places are those of the table before the merge: it cannot be applied to this one.
    m_undoHistory.Clear();
    RefreshUndoItems();
}
