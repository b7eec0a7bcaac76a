// The log as the commands reach it: read whole, or one entry added through the save cycle, which
// merges what another writer (a window open on the same log) saved meanwhile. The only file of the
// commands that touches the data file.
#pragma once

#include "entries/EntryRow.h"

#include <memory>
#include <string>
#include <vector>

class CCommandLog
{
public:
    explicit CCommandLog(std::string strFileName = "kvl.dat");
    ~CCommandLog();

    // Commands that change the log take turns: each holds this from before its load until its save is
    // in place, so two at once cannot both write over the same file. The window's own lock, held for
    // as long as it is open, is another and is not waited for: its saves merge what the commands wrote.
    // Waits for another command; goes on without when no lock can be kept here.
    void TakeTurn();

    // Reads the data file as the window does when it opens. A missing one is an empty log, created
    // only for a change: a command that only reads leaves no file behind.
    // False, with GetFailure() telling why, when it cannot be read.
    enum class EUse { Read, Change };
    bool Load(EUse eUse);
    // Newest (the window's top row) first.
    const std::vector<EntryRow>& GetRows() const { return m_rows; }

    // Puts the row at the top of the table as loaded and saves it; an entry another writer saved
    // since the load is merged in, not overwritten. False, with GetFailure() telling why, when the
    // file stays as it was. After Load(EUse::Change).
    bool AddTop(const EntryRow& row);

    // One line, translated.
    const std::string& GetFailure() const { return m_strFailure; }
    // What the load or save had to tell besides: copies of the file kept, a backup that could not be.
    std::vector<std::string> TakeNotes();

private:
    void NoteWhy(const std::string& strFormat, int nError);

    std::string m_strFileName;
    std::vector<EntryRow> m_rows;
    std::string m_strFailure;
    std::vector<std::string> m_notes;
    struct SImpl;
    std::unique_ptr<SImpl> m_pImpl;
};
