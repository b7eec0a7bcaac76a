// The main window: the form, the entry table, and the event table that routes every command.
#pragma once

#include "app/CycleWorker.h"
#include "app/FieldUndo.h"
#include "entries/DeletedRows.h"
#include "entries/EntryTable.h"
#include "entries/UndoHistory.h"
#include "report/PeriodDialog.h"
#include "storage/FolderDisk.h"
#include "storage/LogEngine.h"

#include <wx/dialog.h>
#include <wx/icon.h>
#include <wx/fswatcher.h>
#include <wx/menu.h>
#include <wx/timer.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class wxComboBox;
class wxStaticText;
class wxTextCtrl;
class wxPaintEvent;
class wxUpdateUIEvent;

// What the line that tells of a table change offers to take it back with.
enum class EChangeHint { Undo, Redo, None };

class CMainDialog : public wxDialog
{
public:
    CMainDialog();
    ~CMainDialog() override;

    // The modal run: opening, the user's commands, closing; the window is destroyed before it returns.
    int DoModal();

    // The field exchange between the form's controls and the three edit buffers.
    void PullFields();
    void PushFields();

    // Table operations that keep the form's texts.
    void RefreshRowCount();

    // Form operations used by the commands, the data file and the report.
    void ClearFields();
    void RowToFields(int nRow);
    bool FindDuplicate();
    // The line under the list: the number of entries and their total.
    void ShowLogSummary();
    // The Add command's steps; true when a row was added.
    bool AddFormEntry();
    // The Update command's steps on the marked row; true when the row was updated.
    bool UpdateMarkedEntry();
    // The Delete command's steps on the marked row.
    void DeleteMarkedEntry();
    // The form holds texts that were typed (or picked) and are neither added nor updated yet.
    bool IsFormChanged() const;
    // Before the window closes: offers to add a typed entry that is not in the list yet. True when
    // the window may close.
    bool ConfirmClose();
    // The question that Add asks about an entry without a date.
    static std::string UndatedQuestion(const std::string& strDescription);

    // Undo and redo of the last change to the table, each written at once like any change.
    void UndoLastChange();
    void RedoLastChange();
    // The window menu's Undo and Redo items, named after the step they would take.
    void RefreshUndoItems();
    // Tells the user, in the line under the list, what just changed in the table (strWhat, one
    // sentence) and which key takes it back (or makes it again). Every change of the table that the
    // user did not make row by row in plain sight calls it: the commands, undo and redo, merges.
    void TellTableChange(const wxString& strWhat, EChangeHint eHint = EChangeHint::Undo);

    // The opening and destruction steps.
    bool OnInitDialog();
    void OnDestroy();
    void OnSysCommand(unsigned nID, long nParam);
    // A termination signal: the table is written first, then the dialogs end, innermost first; nothing
    // on the way waits for the user.
    void EndOnSignal();
    // The run ended on a signal and its last save failed.
    bool IsSignalSaveFailed() const { return m_bEndingOnSignal && m_bLastSaveFailed; }

    // The data file, the date picker and the window menu.
    void LoadEntries();
    void SaveEntries();
    // Writes the table to the data file at once, after every change, so no session's work is lost.
    void WriteTableNow();
    // One save cycle of the log engine: changes another writer made to the file, and conflict copies
    // that sync tools left, are merged in, the list shows the merge, and the table is saved; a
    // failure is reported. With bTellChanges the user is told what came in, and once per run that a
    // save could not be made atomically. Deletions by others in numbers are asked about afterwards.
    // The cycle runs off the window's thread while the window runs its loop; closing, and the end on
    // a signal, wait for it.
    void SaveTable(bool bTellChanges = false);
    // The cycle where it is called, after the running one: for closing, and where no loop runs.
    void SaveTableHere(bool bTellChanges);
    // A cycle runs, its outcome waits to be shown, or the next one waits for its turn.
    bool IsSaving() const { return m_cycleWorker.IsBusy() || m_bCycleFollows; }
    // The file monitor on the log's folder, once the event loop runs.
    void FollowLogFolder();
    // The next cycle at the engine's time, on the window's timer.
    void RunCycleAt(long long nAtNs);
    std::string PickDate();
    void AppendAboutItem();
    // The window's own menu, standing in for the system menu that GTK's window manager keeps.
    wxMenu* GetSystemMenu();

    std::string m_strReportPath;
    // The period the period dialog was last left on in this run; none before its first report.
    std::optional<PeriodChoice> m_lastPeriodChoice;
    int m_nRowCount = 0;
    CEntryTable m_listEntries;
    std::string m_strDescription;
    std::string m_strDate;
    std::string m_strOvertime;
    wxIcon m_hIcon;
    std::string m_strDataFile = "kvl.dat";
    std::unique_ptr<CFolderDisk> m_pDisk;
    std::unique_ptr<CLogEngine> m_pEngine;
    CUndoHistory m_undoHistory;
    CDeletedRows m_deletedHere;
    // Benchmarks time the commands apart from the write that follows them.
    bool m_bWriteEachChange = true;

private:
    void OnInitDialogEvent(wxInitDialogEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void OnAdd(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnUpdate(wxCommandEvent& event);
    void OnClear(wxCommandEvent& event);
    void OnReport(wxCommandEvent& event);
    // The period report, from its button and the window menu (report/PeriodReportBuilder.cpp).
    void OnPeriodReport(wxCommandEvent& event);
    void OnHelpPage(wxCommandEvent& event);
    void OnSelectDate(wxCommandEvent& event);
    void OnDateFieldKey(wxKeyEvent& event);
    void OnDateLabelKey(wxKeyEvent& event);
    void OnClickList(wxCommandEvent& event);
    void OnMarkList(wxCommandEvent& event);
    void OnDeleteKey(wxCommandEvent& event);
    void OnRowCommandUI(wxUpdateUIEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnWindowKeys(wxKeyEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnUndoItem(wxCommandEvent& event);
    void OnRedoItem(wxCommandEvent& event);
    void OnSystemMenuItem(wxCommandEvent& event);
    void ShowSystemMenu(const wxPoint& screenPos);

    // Ends the modal run with the OK or the Cancel command's code.
    void EndDialogRun(int nCode);
    void OnLogFolderChanged(wxFileSystemWatcherEvent& event);
    void OnCycleTimer(wxTimerEvent& event);
    // The end of a cycle on the window's thread: its outcome taken, then the next cycle, if one was
    // asked for meanwhile.
    void FinishCycle();
    // Waits for the running cycle, if any, and takes its outcome: its table merged with what the
    // user changed meanwhile, shown, and what it has to tell told.
    void TakeCycle();
    // What a cycle did, in the list, the line under it and message boxes.
    void PresentCycle(const LogOutcome& out, bool bTellChanges);
    // The cycle's table in the list, the selection mark kept on its entry if that is still there.
    void ShowCycleTable(const LogOutcome& out);
    void TellConflictCopies(const LogOutcome& out);
    void TellSaveFailed(const LogOutcome& out);
    // The user agreed to another program's deletions: they go from the table, which is saved.
    void DeleteRowsAsked(const std::vector<EntryRow>& rows);
    // The three texts the form's controls show.
    EntryRow GetFormTexts() const;
    // Puts the texts back into the form's controls exactly, without the OT field's completion.
    void RestoreFormTexts(const EntryRow& texts);
    // On Add and Update: an overtime that would count as something else than it says is confirmed.
    bool ConfirmOvertime(bool bUpdate);
    // On Add: an entry without a date, which period reports leave out, is confirmed.
    bool ConfirmUndated();
    void ApplyHistoryStep(bool bRedo);

    wxTextCtrl* m_pDescription = nullptr;
    wxTextCtrl* m_pDate = nullptr;
    wxComboBox* m_pOvertime = nullptr;
    wxStaticText* m_pStatusLine = nullptr;
    wxStaticText* m_pChangeLine = nullptr;
    CFieldUndo m_fieldUndo;
    bool m_bDestroyed = false;
    bool m_bOpened = false;  // the opening step has run; showing the window again does not repeat it
    bool m_bToldInPlace = false;
    bool m_bEndingOnSignal = false;
    bool m_bLastSaveFailed = false;
    // The form as the last row loaded into it or added from it left it; closing asks only about
    // a form that differs from that.
    EntryRow m_formEntered;
    // The row the form was last loaded from, as it stood then; only while m_bFormFromRow.
    EntryRow m_rowLoaded;
    bool m_bFormFromRow = false;
    std::unique_ptr<wxMenu> m_pSystemMenu;
    wxTimer m_cycleTimer{this};
    bool m_bCycleAsked = false;  // the engine asked for the next cycle: it runs whatever the stamps say
    bool m_bCycleQueued = false;  // the timer's cycle waits for the window's turn
    std::unique_ptr<wxFileSystemWatcher> m_pWatcher;
    // Declared after the engine and the disk, so that it ends before them.
    CCycleWorker m_cycleWorker;
    bool m_bCycleTells = false;   // the running cycle's changes are told in message boxes
    bool m_bCycleAgain = false;   // a save was asked for while a cycle ran: the next one runs at its end
    bool m_bTellAgain = false;
    bool m_bCycleFollows = false;  // the next cycle waits for the window's turn

    wxDECLARE_EVENT_TABLE();
};
