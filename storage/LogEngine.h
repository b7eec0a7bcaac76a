// CLogEngine: the entries' life on disk, without any window. It loads the log, runs the save cycle
// (SaveCycle.cpp), takes in the conflict copies that sync tools leave, and keeps the base that merges
// start from. It is given the table's rows and hands back plain outcomes, which the window (or a
// command line) presents. It never waits: where it must, it asks to be run again at a given time.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "entries/EntryRow.h"
#include "storage/LogDisk.h"

class CConflictNamePattern;

// What became of one conflict copy that the cycle found.
enum class ECopyFate
{
    MovedAside,         // its entries are in the log, and it went into the folder for copies
    Unreadable,         // it could not be read (nError); it stays where it is
    Lossy,              // part of it did not read as entries: it stays, unchanged, for the user to look at
    FolderUnavailable,  // the folder for copies could not be created (nError)
    FolderRefused,      // the folder's name is taken by something that is no folder of ours
    NotMoved,           // the rename failed (nError); it stays where it is
    Waiting             // the log could not be saved: it stays until it is
};

struct LogCopyNote
{
    std::string strName;
    ECopyFate eFate = ECopyFate::Waiting;
    size_t nCameIn = 0;       // entries that only the copy held
    size_t nWentOut = 0;      // entries deleted on the copy's side, gone from the table too
    bool bOwnSave = false;    // the copy is this engine's last save, turned aside by a sync tool
    bool bToldBefore = false; // a copy that waited for a save, found again: told once is enough
    std::string strFolder;    // the folder for copies, beside the log
    std::string strMovedTo;   // MovedAside: its path from the log's folder
    int nError = 0;
};

// What one run of the cycle did.
struct LogOutcome
{
    // The table (as returned in rows, or as given) is in the file. False: the file is as it was, or
    // (bPending) other writers kept coming between and the cycle goes on at nRunAgainAtNs.
    bool bSaved = true;
    bool bPending = false;
    EDiskResult eFailure = EDiskResult::Ok;
    std::string strFailedName;
    int nErrno = 0;

    // The table changed: rows is the table now (top first), oursToRows maps each row of the table
    // given to its index in rows (-1: it went out).
    bool bTableChanged = false;
    std::vector<EntryRow> rows;
    std::vector<long> oursToRows;
    // Entries that came in from the log file, and went out because another program deleted them.
    std::vector<EntryRow> cameIn;
    std::vector<EntryRow> wentOut;
    // The file that came in did not grow from this engine's save (a sync tool kept both machines'
    // files, or another program saved at the same moment): nothing it lacked was taken as deleted.
    bool bNotGrown = false;
    // Entries that both sides changed differently: both versions are kept.
    size_t nChangedBothWays = 0;
    // Another program was still writing the file: nothing it lacked was taken as deleted, and what it
    // has not finished yet comes in at the run asked for in nRunAgainAtNs.
    bool bWriterBusy = false;
    // Another program deleted many entries: they are still in the list and the file until the user
    // agrees (DeleteAsked). strMergeCopy keeps the file as this side knew it.
    std::vector<EntryRow> deletionsToAsk;
    size_t nDeletionBaseRows = 0;
    std::string strMergeCopy;

    // Conflict copies taken in during this run, and their entries.
    std::vector<LogCopyNote> copies;
    size_t nCopyCameIn = 0;
    // Where the copies only added: their entries, on top of the table, top first.
    std::vector<EntryRow> copyRows;

    bool bWroteInPlace = false;
    std::string strKeptCopy;        // the file as it was, kept because its load passed over content
    std::string strBackupNotKept;   // the backup that could not be kept (told once)

    // Run the cycle again at this time (NowNs of the disk); 0: only at the next change.
    long long nRunAgainAtNs = 0;
};

struct LogLoad
{
    EDiskResult eResult = EDiskResult::Ok;  // Ok: rows hold the log
    int nErrno = 0;
    std::vector<EntryRow> rows;             // top first, the newest entry
    // Entries taken from files that an earlier run left half-way through a save.
    size_t nRecovered = 0;
    bool bNeedsSave = false;                // rows differ from the file: run the cycle
    long long nRunAgainAtNs = 0;
};

class CLogEngine
{
public:
    using RowAt = std::function<const EntryRow&(size_t)>;

    // strDataName: the log's name in the disk's folder.
    CLogEngine(ILogDisk& disk, std::string strDataName);
    ~CLogEngine();
    CLogEngine(const CLogEngine&) = delete;
    CLogEngine& operator=(const CLogEngine&) = delete;

    // Reads the log. A missing file is created empty.
    LogLoad Load();
    // The save cycle with the table as the caller holds it (rowAt(0) the top row): what another
    // program wrote meanwhile is merged in, conflict copies are taken in, and the result is saved.
    LogOutcome Cycle(size_t nRows, const RowAt& rowAt);
    LogOutcome Cycle(const std::vector<EntryRow>& rows);
    // Whether the folder looks changed since this engine last left it (no whole read): the file
    // monitor's call runs the cycle only then.
    bool LooksChanged();

    const std::string& GetDataName() const { return m_strDataName; }

private:
    // One look at a file: its bytes, its identity, and whether it stood still.
    struct SObserved
    {
        EDiskResult eResult = EDiskResult::Failed;
        int nErrno = 0;
        std::string strBytes;
        DiskFileId id;
        bool bSettled = false;
        bool bStill = false;   // nobody holds it open for writing, and it did not change during the read
        bool bCoarse = false;
        // Unchanged during the read, which began a stamp tick after its last modification: a later
        // write moves its modification time (one in the same tick of the kernel's clock would not).
        bool bStampsHold = false;
        // The same, a tick after its last change of any kind, and the stamps are fine.
        bool bStampsTell = false;
        long long nSettledAtNs = 0;

        bool Exists() const { return eResult == EDiskResult::Ok; }
        // The text read is the file as its stamps show it, and a later write would move them.
        bool IsTextAtStamps() const { return bStill && bStampsHold; }
        std::string Whole() const;
    };
    struct SCommit;
    struct SCopy;
    class CTable;

    // The cycle's steps (SaveCycle.cpp).
    SObserved Observe(const std::string& strName, bool bMayUseKnown);
    void TakeInCopies(CTable& table, std::vector<SCopy>& copies, LogOutcome& out);
    void TakeInCarried(CTable& table, LogOutcome& out);
    void MergeLog(const SObserved& data, CTable& table, LogOutcome& out);
    SCommit Commit(const std::string& strText, const SObserved& data, LogOutcome& out);
    bool Check(SCommit& commit, const SObserved& data, CTable& table, LogOutcome& out);
    void MakeDurable(SCommit& commit, LogOutcome& out);
    void SettleCopies(std::vector<SCopy>& copies, bool bSaved, LogOutcome& out);
    // The file a commit took out of the log: the first one becomes the backup, the others go. With
    // its bytes known, the backup is a new file and the former one goes too: a file this engine
    // replaced never keeps a name, so one that does was moved aside by someone else.
    void RetireFormer(const std::string& strName, LogOutcome& out, const std::string* pBytes = nullptr);
    void KeepBackupBeforeInPlace(const SObserved& data, LogOutcome& out);
    void MoveCopyAside(const std::string& strName, const DiskFileId& id, LogCopyNote& note);
    void RemoveLeftBehind();
    void CarryLeftBehind();
    bool IsKnownFileReplaced();
    // bStill: the known text was read (or written) as the file stood at id, nobody writing between.
    void KnowFile(const DiskFileId& id, bool bStill);

    // Helpers (LogEngine.cpp).
    std::string NewTempName();
    std::vector<std::string> FindCopyNames();
    // One of this engine's recent saves: the file (perhaps written on since by another program), or
    // its very text (how many saves ago).
    bool IsOwnSaveFile(const DiskFileId& id) const;
    int OwnSaveAge(const std::string& strBytes) const;
    void RememberOwnSave(const DiskFileId& id, const std::string& strBytes);
    std::string KeepCopy(const std::string& strStem, const std::string& strBytes);
    std::string CopyStem(const char* pszKind);
    void PruneMergeCopies();
    bool IsLeftBehindTemp(const std::string& strName);
    // When a file with this stamp counts as standing still.
    long long SettledAt(const DiskFileId& id, bool bCoarse);
    // The entries of a text, parsed once for the few texts a cycle reads again and again (the file
    // as known, the one just read): 100,000 entries take a while.
    std::shared_ptr<const std::vector<EntryRow>> ParsedTable(const std::string& strBytes);

    ILogDisk& m_disk;
    std::string m_strDataName;
    std::unique_ptr<CConflictNamePattern> m_pCopyNames;

    // The file as this engine last left it (read, or committed), and when its stamp was taken.
    bool m_bKnown = false;
    std::string m_strKnown;
    // The save of the table as loaded, where it differs from the file (a file in another layout):
    // while the table stays so, there is nothing to write.
    std::string m_strKnownTable;
    bool m_bKnownTable = false;
    DiskFileId m_knownId;
    bool m_bKnownStill = false;  // the known text is the file as it stood at m_knownId
    bool m_bFollowing = false;  // the disk follows the known file
    long long m_nKnownStampNs = 0;
    bool m_bKnownCoarse = false;

    // The last file another writer left that this engine merged: the base for its copies and forks,
    // which take nothing away. m_bForked: a sync tool has turned one of this engine's saves aside,
    // so the file that stands now did not grow from this engine's saves.
    std::string m_strShared;
    bool m_bForked = false;

    // This engine's recent saves, to know them again as conflict copies.
    struct SOwnSave
    {
        DiskFileId id;
        size_t nHash;
        size_t nSize;
    };
    std::deque<SOwnSave> m_ownSaves;

    // A file that came out of a commit while another program still wrote it: looked at again until
    // it stands still, and only then removed.
    struct SCarried
    {
        std::string strName;
        std::string strMerged;  // what of it has come in
        DiskFileId id;
        bool bDone;             // stood still and came in: goes once the table is saved
        bool bStampsTell = false;  // id was taken a stamp tick after its last change
    };
    std::vector<SCarried> m_carried;
    // Files that a run ended half-way through a save left behind: their entries are in the table,
    // and they go once it is saved.
    std::vector<std::pair<std::string, DiskFileId>> m_leftBehind;
    bool m_bLeftBehindLooked = false;

    // Copies that stay where they are (lossy, unreadable, not movable), not taken in again as they are.
    std::vector<std::pair<std::string, DiskFileId>> m_copiesLeft;
    // Copies that wait for the save that holds their entries, as they were when told.
    std::vector<std::pair<std::string, DiskFileId>> m_copiesWaiting;

    struct SParsed
    {
        std::string strBytes;
        std::shared_ptr<const std::vector<EntryRow>> pRows;
    };
    std::deque<SParsed> m_parsed;

    bool m_bUnreadPending = false;  // the file holds what the table does not: keep a copy first
    bool m_bBackupDone = false;     // the backup is made of the file the first commit replaces
    bool m_bBackupNoted = false;
    unsigned long long m_nTempCounter = 0;
};
