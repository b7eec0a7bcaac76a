// The main window's steps for the log: it is loaded when the window opens; a save cycle runs after
// every change, when the file monitor tells of another program's change, and at the time the engine
// asks for; the window shows what each cycle did. Nothing here waits.
#include "app/MainDialog.h"

#include "app/FileRefusalText.h"
#include "app/Toolkit.h"
#include "entries/EntryListCtrl.h"
#include "storage/EntryMerge.h"
#include "storage/InPlaceReason.h"
#include "storage/LogTiming.h"

#include <wx/arrstr.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/fswatcher.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/string.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>

namespace
{
const char kSaveFailedText[] = wxTRANSLATE("Save to File");
// Rows that come in from the file are put into the list one by one up to this many.
const size_t kFewRowsCameIn = 100;
const char kSaveFailedCaption[] = wxTRANSLATE("Error Writing File");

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

// The table's rows, top first, as the engine takes them.
std::vector<EntryRow> RowsOf(const CEntryTable& table)
{
    std::vector<EntryRow> rows;
    rows.reserve(static_cast<size_t>(table.GetRowCount()));
    for (int i = 0; i < table.GetRowCount(); ++i)
        rows.push_back(table.GetRow(i));
    return rows;
}

wxString Quoted(const std::string& strName)
{
    return "\"" + wxString::FromUTF8(strName) + "\"";
}

// Why the log could not be read or written, where the cause is one the user can act on.
std::string WhyNotText(EDiskResult eResult, int nErrno, const std::string& strFile)
{
    if (eResult == EDiskResult::TooLarge)
        return wxString::Format(_("%s is larger than %lld MB, far more than any log of entries, and is not read."),
                                Quoted(strFile), kLogMaxFileBytes / (1024 * 1024))
            .utf8_string();
    if (nErrno == ENOMEM)
        return wxString::Format(_("There is not enough memory to read %s."), Quoted(strFile)).utf8_string();
    return FileRefusalText(strFile);
}

// What a cycle had to do besides writing the table, told once each.
void TellSaveNotes(CMainDialog* pDialog, const std::string& strFile, const LogOutcome& out)
{
    if (!out.strKeptCopy.empty())
    {
        const wxString strText = wxString::Format(
            _("Some of the text in \"%s\" could not be read as entries. The file as it was has been kept as \"%s\"."),
            wxString::FromUTF8(strFile), wxString::FromUTF8(out.strKeptCopy));
        CToolkit::MainMessageBox(pDialog, strText.utf8_string(), _("Data File Kept").utf8_string());
    }
    if (!out.strBackupNotKept.empty())
    {
        wxString strText =
            wxString::Format(_("No backup could be kept as \"%s\". The entries were saved without one."),
                             wxString::FromUTF8(out.strBackupNotKept));
        const std::string strWhy = FileRefusalText(out.strBackupNotKept);
        if (!strWhy.empty())
            strText += "\n\n" + wxString::FromUTF8(strWhy);
        CToolkit::MainMessageBox(pDialog, strText.utf8_string(), _("No Backup").utf8_string());
    }
}

// Another program deleted many entries; they are still in the list and the file. No, the default,
// keeps them; a run ended by a signal has nobody to ask, and keeps them too.
bool AskToDeleteMany(size_t nDeleted, size_t nFileRows, const std::string& strCopy)
{
    wxString strText = wxString::Format(
        wxPLURAL("Another program has deleted %zu of the %zu entries in kvl.dat. Delete it here too?",
                 "Another program has deleted %zu of the %zu entries in kvl.dat. Delete them here too?", nDeleted),
        nDeleted, nFileRows);
    if (!strCopy.empty())
        strText += "\n\n" + wxString::Format(_("The file as this window knew it has been kept as \"%s\"."),
                                             wxString::FromUTF8(strCopy));
    strText += "\n" + _("No keeps every entry in the list and in the file.");
    return CToolkit::AppMessageBox(strText.utf8_string(), EMessageButtons::YesNo, EMessageAnswer::No) == EMessageAnswer::Yes;
}

// What came in from the file and what went out there. nBack: how many that came in had been deleted
// in this window. The message box says why first; the line under the list, which shows only its
// start, says first what changed in the list.
std::string MergeMessageText(const LogOutcome& out, size_t nBack, bool bLine)
{
    const size_t nCameIn = out.cameIn.size();
    const size_t nWentOut = out.wentOut.size();
    wxArrayString counts;
    if (nCameIn > 0)
        counts.Add(wxString::Format(wxPLURAL("%zu entry came in from the file.", "%zu entries came in from the file.",
                                             nCameIn),
                                    nCameIn));
    if (nBack > 0)
        counts.Add(wxString::Format(wxPLURAL("%zu entry deleted in this window is back: the file still held it. "
                                             "Delete it again if it should go.",
                                             "%zu entries deleted in this window are back: the file still held "
                                             "them. Delete them again if they should go.",
                                             nBack),
                                    nBack));
    if (nWentOut > 0)
        counts.Add(wxString::Format(wxPLURAL("%zu entry was deleted there and is gone from the list.",
                                             "%zu entries were deleted there and are gone from the list.", nWentOut),
                                    nWentOut));
    const wxString strWhy = _("kvl.dat was changed by another program while this window was open. "
                              "Its changes and yours are both kept, and the list shows the result.");
    wxString strText = strWhy;
    if (!counts.empty())
        strText = bLine ? wxJoin(counts, ' ', 0) + "\n\n" + strWhy : strWhy + "\n\n" + wxJoin(counts, '\n', 0);
    if (out.nChangedBothWays > 0)
        strText += "\n\n" + wxString::Format(wxPLURAL("%zu entry was changed both here and there; the list "
                                                      "keeps both versions.",
                                                      "%zu entries were changed both here and there; the list "
                                                      "keeps both versions of each.",
                                                      out.nChangedBothWays),
                                             out.nChangedBothWays);
    if (out.bNotGrown && !out.cameIn.empty())
        strText += "\n\n" + _("The file did not grow from this window's last save (a sync tool keeps both "
                               "machines' files after a conflict), so nothing that it lacked was taken as "
                               "deleted: entries deleted on either side meanwhile are back in the list.");
    if (out.bWriterBusy)
        strText += "\n\n" + _("The other program was still writing kvl.dat, so nothing that its file lacked "
                               "was taken as deleted.");
    if (bLine)
        strText.Replace("\n\n", " ");
    return strText.utf8_string();
}

wxString CameInLine(const LogCopyNote& note)
{
    const wxString strName = Quoted(note.strName);
    if (note.eFate == ECopyFate::Unreadable)
        return wxString::Format(_("%s could not be read (%s) and stays where it is."), strName,
                                wxSysErrorMsgStr(static_cast<unsigned long>(note.nError)));
    if (note.nCameIn == 0)
        return wxString::Format(_("%s: no entry came in, the list holds all of its entries."), strName);
    return wxString::Format(
        wxPLURAL("%s: %zu entry came in.", "%s: %zu entries came in.", note.nCameIn), strName, note.nCameIn);
}

// What became of the copy after its entries came in.
wxString FateLine(const LogCopyNote& note)
{
    const wxString strError = wxSysErrorMsgStr(static_cast<unsigned long>(note.nError));
    switch (note.eFate)
    {
    case ECopyFate::Unreadable:
        return wxString();
    case ECopyFate::Lossy:
        return _("Part of it could not be read as entries, so it stays where it is, unchanged. Please look at it.");
    case ECopyFate::Waiting:
        return _("It stays where it is until the entries have been saved.");
    case ECopyFate::MovedAside:
        return wxString::Format(_("It has been moved to %s."), Quoted(note.strMovedTo));
    case ECopyFate::FolderUnavailable:
        return wxString::Format(_("It stays where it is: the folder %s could not be created (%s)."),
                                Quoted(note.strFolder), strError);
    case ECopyFate::FolderRefused:
        return wxString::Format(_("It stays where it is: %s is not a folder of yours."), Quoted(note.strFolder));
    case ECopyFate::NotMoved:
        return wxString::Format(_("It stays where it is: it could not be moved (%s)."), strError);
    }
    return wxString();
}
}  // namespace

void CMainDialog::LoadEntries()
{
    PullFields();
    m_pDisk = std::make_unique<CFolderDisk>(m_strDataFile);
    m_pEngine = std::make_unique<CLogEngine>(*m_pDisk, m_pDisk->GetDataName());
    LogLoad load;
    load.eResult = EDiskResult::Refused;
    try
    {
        if (m_pDisk->IsOpen())
            load = m_pEngine->Load();
    }
    catch (const std::bad_alloc&)
    {
        load = LogLoad();
        load.eResult = EDiskResult::Failed;
        load.nErrno = ENOMEM;
    }
    // Loaded texts go into the table as read, not through the form, so the OT field's completion
    // cannot change a stored overtime. The columns are sized once, for all rows together.
    m_listEntries.SuspendRedraw();
    for (auto it = load.rows.rbegin(); it != load.rows.rend(); ++it)
        m_listEntries.InsertTopRow(std::move(*it));
    m_listEntries.AutosizeColumns();
    m_listEntries.ResumeRedraw();
    // A log refused for what stands at its name (a planted link, a pipe, a size no log has) is told
    // at once: otherwise the user would learn of it only from a failed save.
    const std::string strWhy =
        load.eResult == EDiskResult::Ok ? std::string() : WhyNotText(load.eResult, load.nErrno, m_strDataFile);
    if (!strWhy.empty())
        CToolkit::MainMessageBox(this,
                                 strWhy + "\n\n" +
                                     wxString::Format(_("The entries of %s are not read, and none can be saved "
                                                        "there while it stays so."),
                                                      wxString::FromUTF8(m_strDataFile))
                                         .utf8_string(),
                                 _("Data File Not Opened").utf8_string());
    RefreshRowCount();
    // The file monitor needs the window's event loop; so does what a sync tool left beside the log,
    // which is saved like any change once the window is up, so that what the save tells has a
    // window to stand on.
    const bool bNeedsSave = load.bNeedsSave;
    CallAfter([this, bNeedsSave] {
        if (m_bDestroyed)
            return;
        FollowLogFolder();
        if (bNeedsSave || m_cycleWorker.IsBusy() || m_pEngine->LooksChanged())
            SaveTable(true);
    });
    if (load.nRunAgainAtNs > 0)
        RunCycleAt(load.nRunAgainAtNs);
    ClearFields();
    PushFields();
}

void CMainDialog::SaveEntries()
{
    m_cycleTimer.Stop();
    m_pWatcher.reset();
    // Whatever the form held is not saved.
    ClearFields();
    PullFields();
    SaveTableHere(false);
    ClearFields();
    PushFields();
}

void CMainDialog::WriteTableNow()
{
    if (m_bWriteEachChange)
        SaveTable(true);
}

void CMainDialog::FollowLogFolder()
{
    // The monitor needs a running event loop; without one (tests that drive the handlers) the
    // window follows the file at its next cycle.
    if (!m_pDisk || !m_pDisk->IsOpen() || m_pWatcher || !wxEventLoopBase::GetActive())
        return;
    // Another program's change shows in the list within about a second, without a save here.
    m_pWatcher = std::make_unique<wxFileSystemWatcher>();
    m_pWatcher->SetOwner(this);
    const wxFileName folder = wxFileName::DirName(wxString::FromUTF8(m_pDisk->GetFolderPath()));
    if (!m_pWatcher->Add(folder, wxFSW_EVENT_CREATE | wxFSW_EVENT_DELETE | wxFSW_EVENT_RENAME | wxFSW_EVENT_MODIFY))
        m_pWatcher.reset();
}

void CMainDialog::OnLogFolderChanged(wxFileSystemWatcherEvent& event)
{
    // Temporary files (ours and other programs') start with a dot; their renames show on the log.
    const wxString strName = event.GetPath().GetFullName();
    if (strName.StartsWith(".") && !event.GetNewPath().GetFullName().IsSameAs(wxString::FromUTF8(m_pEngine->GetDataName())))
        return;
    if (!m_cycleTimer.IsRunning())
        m_cycleTimer.StartOnce(static_cast<int>(kLogFollowDelayNs / 1000000));
}

void CMainDialog::OnCycleTimer(wxTimerEvent&)
{
    if (m_bDestroyed || !m_pEngine || m_bCycleQueued)
        return;
    // The cycle runs once the window has handled what the desktop sent meanwhile (a window
    // manager's ping, keys, redraws), which the toolkit takes one at a turn of its loop: cycles that
    // follow each other at once would leave them waiting for several cycles.
    m_bCycleQueued = true;
    CallAfter([this] {
        m_bCycleQueued = false;
        if (m_bDestroyed || !m_pEngine)
            return;
        // The engine is the running cycle's until it ends: the look comes a moment later.
        if (m_cycleWorker.IsBusy())
        {
            if (!m_cycleTimer.IsRunning())
                m_cycleTimer.StartOnce(static_cast<int>(kLogFollowDelayNs / 1000000));
            return;
        }
        // A look at the stamp is enough to see that nothing changed.
        if (m_bCycleAsked || m_pEngine->LooksChanged())
            SaveTable(false);
    });
}

void CMainDialog::RunCycleAt(long long nAtNs)
{
    m_bCycleAsked = true;
    const long long nInMs = std::max(1LL, (nAtNs - m_pDisk->NowNs()) / 1000000 + 1);
    if (!m_cycleTimer.IsRunning() || m_cycleTimer.GetInterval() > nInMs)
        m_cycleTimer.StartOnce(static_cast<int>(std::min(nInMs, kLogLongestTimerNs / 1000000)));
}

void CMainDialog::SaveTable(bool bTellChanges)
{
    if (!m_pEngine)
        return;
    // Closing and the end on a signal save before they go on; so does a window without an event
    // loop to take an outcome back (tests that drive the handlers).
    if (m_bDestroyed || m_bEndingOnSignal || !wxEventLoopBase::GetActive())
    {
        SaveTableHere(bTellChanges);
        return;
    }
    m_cycleTimer.Stop();
    m_bCycleAsked = false;
    FollowLogFolder();
    // One cycle at a time: the next one saves what changed meanwhile.
    if (m_cycleWorker.IsBusy())
    {
        m_bCycleAgain = true;
        m_bTellAgain = m_bTellAgain || bTellChanges;
        return;
    }
    m_bCycleTells = bTellChanges;
    m_cycleWorker.Start(*m_pEngine, std::make_shared<std::vector<EntryRow>>(RowsOf(m_listEntries)),
                        [this] { CallAfter(&CMainDialog::FinishCycle); });
}

void CMainDialog::SaveTableHere(bool bTellChanges)
{
    if (!m_pEngine)
        return;
    m_cycleTimer.Stop();
    m_bCycleAsked = false;
    if (!m_bDestroyed)
        FollowLogFolder();
    // The running cycle's outcome comes into the list first: the engine knows the file as holding it.
    TakeCycle();
    m_bCycleAgain = false;
    m_bTellAgain = false;
    const CEntryTable& table = m_listEntries;
    PresentCycle(RunCycle(*m_pEngine, static_cast<size_t>(table.GetRowCount()),
                          [&table](size_t i) -> const EntryRow& { return table.GetRow(static_cast<int>(i)); }),
                 bTellChanges);
}

void CMainDialog::FinishCycle()
{
    if (!m_cycleWorker.IsBusy())
        return;
    TakeCycle();
    // Once the window has handled what the desktop sent meanwhile.
    if (m_bCycleAgain && !m_bDestroyed && !m_cycleWorker.IsBusy())
    {
        const bool bTell = m_bTellAgain;
        m_bCycleAgain = false;
        m_bTellAgain = false;
        m_bCycleFollows = true;
        CallAfter([this, bTell] {
            m_bCycleFollows = false;
            if (!m_bDestroyed)
                SaveTable(bTell);
        });
    }
}

void CMainDialog::TakeCycle()
{
    if (!m_cycleWorker.IsBusy())
        return;
    LogOutcome out = m_cycleWorker.Take();
    const std::vector<EntryRow>& given = m_cycleWorker.GetGivenRows();
    bool bListAsGiven = given.size() == static_cast<size_t>(m_listEntries.GetRowCount());
    for (size_t i = 0; bListAsGiven && i < given.size(); ++i)
        bListAsGiven = given[i] == m_listEntries.GetRow(static_cast<int>(i));
    // The user changed the list while the cycle ran. The engine now knows the file as holding the
    // cycle's table, so that table must come into the list, or the next save would write over what
    // came in: the cycle's changes and the user's are merged over the table the cycle was given, and
    // the next cycle saves the user's at once.
    if (!bListAsGiven)
    {
        if (out.bTableChanged)
        {
            EntryMergeResult merge = MergeEntryTables(given, RowsOf(m_listEntries), out.rows);
            out.rows = std::move(merge.rows);
            out.oursToRows = std::move(merge.oursToMerged);
            // The undo history's places are those of the list before the merge.
            out.copyRows.clear();
        }
        m_bCycleAgain = true;
    }
    PresentCycle(out, m_bCycleTells);
}

void CMainDialog::PresentCycle(const LogOutcome& out, bool bTellChanges)
{
    // The table always takes the merge, or the next save would write over it again.
    if (out.bTableChanged)
        ShowCycleTable(out);
    // On the way out after a signal these notes go to standard error: nobody is there to answer.
    TellSaveNotes(this, m_strDataFile, out);
    TellConflictCopies(out);
    m_bLastSaveFailed = !out.bSaved && !out.bPending;
    if (out.nRunAgainAtNs > 0 && !m_bDestroyed)
        RunCycleAt(out.nRunAgainAtNs);
    if (out.bPending)
    {
        TellTableChange(_("Other programs keep changing kvl.dat; the save goes on in a moment."), EChangeHint::None);
        return;
    }
    if (!out.bSaved)
    {
        TellSaveFailed(out);
        return;
    }
    const bool bLogChanged = !out.cameIn.empty() || !out.wentOut.empty();
    const size_t nBack = m_deletedHere.TakeBack(out.cameIn);
    if (bLogChanged)
        TellTableChange(wxString::FromUTF8(MergeMessageText(out, nBack, true)), EChangeHint::None);
    else if (out.bWriterBusy)
        TellTableChange(_("Another program is still writing kvl.dat; what it writes comes in when it is done."),
                        EChangeHint::None);
    if (bTellChanges && bLogChanged)
        CToolkit::MainMessageBox(this, MergeMessageText(out, nBack, false), _("Entries Merged").utf8_string());
    if (bTellChanges && out.bWroteInPlace && !m_bToldInPlace)
    {
        m_bToldInPlace = true;
        CToolkit::MainMessageBox(this, InPlaceText(m_strDataFile).utf8_string(),
                                 _("Data File Not Replaced Safely").utf8_string());
    }
    // Only now, with everything saved, are the deletions asked about.
    if (!out.deletionsToAsk.empty() && !m_bDestroyed && !m_bEndingOnSignal &&
        AskToDeleteMany(out.deletionsToAsk.size(), out.nDeletionBaseRows, out.strMergeCopy))
        DeleteRowsAsked(out.deletionsToAsk);
}

void CMainDialog::TellSaveFailed(const LogOutcome& out)
{
    const std::string strWhy = WhyNotText(out.eFailure, out.nErrno, m_strDataFile);
    // On the way out after a signal nobody is there to answer a message box.
    if (m_bEndingOnSignal)
        std::fprintf(stderr, "%s: %s\n", CToolkit::GetAppTitle().c_str(),
                     _("the entries could not be saved to kvl.dat; it is as the last save left it").utf8_string().c_str());
    else
        // Where the reason is a name that stands in the way, the user can do something about it.
        CToolkit::MainMessageBox(this, strWhy.empty() ? wxGetTranslation(kSaveFailedText).utf8_string() : strWhy,
                                 wxGetTranslation(kSaveFailedCaption).utf8_string());
}

void CMainDialog::ShowCycleTable(const LogOutcome& out)
{
    const int nMarked = m_listEntries.GetMarkedRow();
    const long nNewMark =
        nMarked >= 0 && static_cast<size_t>(nMarked) < out.oursToRows.size() ? out.oursToRows[nMarked] : -1;
    // Where a few rows only came in, they are put in their places and the list is told of each: a
    // list of 100,000 rows built again would hold up the window for a tenth of a second at every
    // entry another program appends.
    const size_t nOurs = out.oursToRows.size();
    const bool bFewCameIn = nOurs == static_cast<size_t>(m_listEntries.GetRowCount()) &&
                            out.rows.size() - nOurs <= kFewRowsCameIn &&
                            std::all_of(out.oursToRows.begin(), out.oursToRows.end(), [](long nTo) { return nTo >= 0; }) &&
                            std::is_sorted(out.oursToRows.begin(), out.oursToRows.end());
    if (!bFewCameIn)
    {
        m_listEntries.SuspendRedraw();
        m_listEntries.DeleteAllRows();
        for (auto it = out.rows.rbegin(); it != out.rows.rend(); ++it)
            m_listEntries.InsertTopRow(*it);
    }
    else
    {
        size_t nKept = 0;
        for (size_t i = 0; i < out.rows.size(); ++i)
        {
            if (nKept < nOurs && out.oursToRows[nKept] == static_cast<long>(i))
                ++nKept;
            else
                m_listEntries.InsertRow(static_cast<int>(i), out.rows[i]);
        }
    }
    if (CEntryListCtrl* pList = m_listEntries.GetListCtrl())
        pList->MoveSelectionMark(nNewMark);
    m_listEntries.AutosizeColumns();
    if (!bFewCameIn)
        m_listEntries.ResumeRedraw();
    RefreshRowCount();
    // Entries that only conflict copies brought, on top, are one step of undo; after any other
    // merge the history's places are those of the table before it, and it cannot be applied.
    if (out.cameIn.empty() && out.wentOut.empty() && !out.copyRows.empty())
    {
        m_undoHistory.Record(UndoStep::TakeIn(out.copyRows));
        const size_t nCameIn = out.copyRows.size();
        TellTableChange(wxString::Format(wxPLURAL("%zu entry came in from conflict copies.",
                                                  "%zu entries came in from conflict copies.", nCameIn),
                                         nCameIn));
    }
    else
        m_undoHistory.Clear();
    RefreshUndoItems();
}

void CMainDialog::DeleteRowsAsked(const std::vector<EntryRow>& rows)
{
    std::vector<EntryRow> left = rows;
    m_listEntries.SuspendRedraw();
    for (int i = m_listEntries.GetRowCount() - 1; i >= 0 && !left.empty(); --i)
    {
        const auto it = std::find(left.begin(), left.end(), m_listEntries.GetRow(i));
        if (it == left.end())
            continue;
        left.erase(it);
        m_listEntries.DeleteRow(i);
    }
    m_listEntries.AutosizeColumns();
    m_listEntries.ResumeRedraw();
    RefreshRowCount();
    m_undoHistory.Clear();
    RefreshUndoItems();
    SaveTable(true);
}

void CMainDialog::TellConflictCopies(const LogOutcome& out)
{
    wxString strText;
    bool bWentOut = false;
    size_t nCopies = 0;
    for (const LogCopyNote& note : out.copies)
    {
        if (note.bToldBefore)
            continue;
        ++nCopies;
        strText += "\n\n" + CameInLine(note);
        const wxString strFate = FateLine(note);
        if (!strFate.empty())
            strText += " " + strFate;
        bWentOut = bWentOut || note.nWentOut > 0;
    }
    if (nCopies == 0)
        return;
    const wxString strDataFile = wxString::FromUTF8(m_strDataFile);
    wxString strHead =
        bWentOut ? wxString::Format(wxPLURAL("A sync tool left a copy of %s beside it after a conflict. Its entries "
                                             "have been taken into the list, and the entries deleted on its side "
                                             "are gone from the list too.",
                                             "A sync tool left copies of %s beside it after a conflict. Their "
                                             "entries have been taken into the list, and the entries deleted on "
                                             "their side are gone from the list too.",
                                             nCopies),
                                    strDataFile)
                 : wxString::Format(wxPLURAL("A sync tool left a copy of %s beside it after a conflict. Its entries "
                                             "have been taken into the list; none of the list's entries was removed.",
                                             "A sync tool left copies of %s beside it after a conflict. Their entries "
                                             "have been taken into the list; none of the list's entries was removed.",
                                             nCopies),
                                    strDataFile);
    const std::string strMessage = (strHead + strText).utf8_string();
    const std::string strCaption = _("Conflict Copies Taken In").utf8_string();
    // Before the window is up the message waits for it; while it closes there is no later.
    if (IsShown() || m_bDestroyed || m_bEndingOnSignal)
        CToolkit::MainMessageBox(this, strMessage, strCaption);
    else
        CallAfter([this, strMessage, strCaption] { CToolkit::MainMessageBox(this, strMessage, strCaption); });
}
