// CEntryFile over CTextFile (loading), the safe replacement (saving) and the merge.
#include "storage/EntryFile.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <utility>
#include <vector>

#include "storage/EntryFormat.h"
#include "storage/EntryParser.h"
#include "storage/LossyLoad.h"
#include "storage/SafeFile.h"
#include "storage/TextFile.h"

namespace
{
// File times come from a coarse clock and some file systems keep them to the second or two, so a
// write within that span of the stamp could leave it as it was: such a stamp proves nothing, and
// the bytes are compared instead.
const long long STAMP_SETTLE_NS = 2000000000LL;

timespec Now()
{
    timespec now = {0, 0};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

long long Nanoseconds(const timespec& time)
{
    return static_cast<long long>(time.tv_sec) * 1000000000LL + time.tv_nsec;
}

// The save of the rows as the loader hands them on (oldest first), held against the file's bytes:
// while it repeats them nothing more is kept; from the first difference on it is kept, and matched
// line by line to tell whether the load passed anything over. The file's bytes must outlive it.
class CLoadedTableBytes
{
public:
    explicit CLoadedTableBytes(const std::string& strFileBytes) : m_file(strFileBytes), m_lossCheck(strFileBytes) {}

    void Add(const EntryRow& row)
    {
        m_strRecord.clear();
        AppendEntryRecord(m_strRecord, row, m_bFirst);
        m_bFirst = false;
        if (!m_bDiffer && m_file.compare(m_nSame, m_strRecord.size(), m_strRecord) == 0)
        {
            m_nSame += m_strRecord.size();
            return;
        }
        if (!m_bDiffer)
            BeginToDiffer();
        m_strTable += m_strRecord;
        m_lossCheck.AddSaved(m_strRecord);
    }
    // After the last row: a save shorter than the file differs too.
    void Finish()
    {
        if (!m_bDiffer && m_nSame != m_file.size())
            BeginToDiffer();
    }
    bool Differ() const { return m_bDiffer; }
    bool IsLossy() const { return m_bDiffer && m_lossCheck.IsLossy(); }
    std::string Take() { return std::move(m_strTable); }

private:
    void BeginToDiffer()
    {
        m_bDiffer = true;
        m_strTable.assign(m_file, 0, m_nSame);
        m_lossCheck.AddSaved(m_strTable);
    }

    const std::string& m_file;
    CLossyLoadCheck m_lossCheck;
    std::string m_strRecord;
    std::string m_strTable;  // the save so far, once it differs
    size_t m_nSame = 0;      // bytes of the file that the save so far repeats
    bool m_bFirst = true;
    bool m_bDiffer = false;
};

bool IsSettled(const FileStamp& stamp, const timespec& takenAt)
{
    const long long nLatest = std::max(Nanoseconds(stamp.ctime), Nanoseconds(stamp.mtime));
    return Nanoseconds(takenAt) - nLatest > STAMP_SETTLE_NS;
}
}  // namespace

CEntryFile::CEntryFile(std::string strFileName) : m_strFileName(std::move(strFileName))
{
}

bool CEntryFile::Load(const std::function<void(EntryRow&&)>& onRow)
{
    RemoveStaleTempFiles(m_strFileName);
    RemoveStaleTempFiles(GetBackupName());
    CTextFile file;
    if (!file.OpenForReading(m_strFileName))
    {
        m_bDiskKnown = false;
        m_bUnreadPending = true;
        return false;
    }
    // The exact bytes are kept, to see later whether someone else wrote the file meanwhile; the
    // stamp is taken before the read, so a write during the read shows as a later change.
    FileStamp stamp;
    const timespec takenAt = Now();
    if (StatFile(m_strFileName, stamp) != EReadResult::Read)
        stamp = FileStamp();
    std::string strDiskBytes;
    file.CopyBytesTo(&strDiskBytes);
    const bool bReadWhole = file.Close();
    CLoadedTableBytes tableBytes(strDiskBytes);
    ParseEntryBytes(strDiskBytes, [&](EntryRow&& row) {
        tableBytes.Add(row);
        onRow(std::move(row));
    });
    tableBytes.Finish();
    const bool bLossy = tableBytes.IsLossy();
    RememberDisk(std::move(strDiskBytes), stamp, takenAt);
    if (tableBytes.Differ())
    {
        m_bTableBytesDiffer = true;
        m_strTableBytes = tableBytes.Take();
    }
    m_bUnreadPending = bLossy || !bReadWhole;
    return true;
}

void CEntryFile::RememberDisk(std::string strDiskBytes, const FileStamp& stamp, const timespec& takenAt)
{
    m_strDiskBytes = std::move(strDiskBytes);
    m_diskStamp = stamp;
    m_stampTakenAt = takenAt;
    m_strTableBytes.clear();
    m_bTableBytesDiffer = false;
    m_bUnreadPending = false;
    m_bDiskKnown = true;
}

CEntryFile::EDiskState CEntryFile::LookAtDisk(std::string& strNow)
{
    // A file gone or unreadable is told as such, whichever look finds it.
    auto failed = [](EReadResult eResult) {
        return eResult == EReadResult::Missing ? EDiskState::Gone : EDiskState::Unreadable;
    };
    FileStamp stamp;
    const EReadResult eStat = StatFile(m_strFileName, stamp);
    if (eStat != EReadResult::Read)
        return failed(eStat);
    if (stamp == m_diskStamp && IsSettled(m_diskStamp, m_stampTakenAt))
        return EDiskState::AsKnown;
    const timespec takenAt = Now();
    const EReadResult eRead = ReadFileBytes(m_strFileName, strNow, &stamp);
    if (eRead != EReadResult::Read)
        return failed(eRead);
    if (strNow != m_strDiskBytes)
        return EDiskState::Changed;
    m_diskStamp = stamp;
    m_stampTakenAt = takenAt;
    return EDiskState::AsKnown;
}

bool CEntryFile::IsUnchanged(const std::string& strText) const
{
    return m_bDiskKnown && strText == (m_bTableBytesDiffer ? m_strTableBytes : m_strDiskBytes);
}

std::string CEntryFile::GetUnreadCopyStem() const
{
    const std::time_t nNow = std::time(nullptr);
    std::tm local = {};
    char szStamp[32] = "";
    if (localtime_r(&nNow, &local))
        std::strftime(szStamp, sizeof szStamp, "%Y%m%d-%H%M%S", &local);
    return m_strFileName + ".unread-" + szStamp;
}

// The file as it stands, under a name nothing else uses, as private as the file itself. It is the
// file as the save finds it rather than as loaded: whatever is on disk now is what it would replace.
bool CEntryFile::KeepUnreadCopy(EReadResult eRead, const std::string& strBytes)
{
    switch (eRead)
    {
    case EReadResult::Missing:
        m_bUnreadPending = false;
        return true;
    case EReadResult::Failed:
        return false;
    case EReadResult::Read:
        break;
    }
    if (strBytes.empty())
    {
        m_bUnreadPending = false;
        return true;
    }
    ReplaceTarget target;
    if (!ResolveReplaceTarget(m_strFileName, target))
        return false;
    const std::string strStem = GetUnreadCopyStem();
    for (int nTry = 1; nTry <= 100; ++nTry)
    {
        const std::string strName = nTry == 1 ? strStem : strStem + "-" + std::to_string(nTry);
        if (WriteNewFile(strName, strBytes, &target))
        {
            m_notes.strKeptCopy = strName;
            m_bUnreadPending = false;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// The former file as it stands, so that the run before this one can still be recovered; the copy
// is no more open to others than the file it keeps. False only when a backup was due and failed.
bool CEntryFile::KeepBackup(EReadResult eRead, const std::string& strBytes)
{
    ReplaceTarget target;
    // A data file that cannot be replaced fails the save itself; no backup is missing then.
    if (!ResolveReplaceTarget(m_strFileName, target) || !target.bExists || eRead == EReadResult::Missing)
        return true;
    if (eRead == EReadResult::Failed)
        return false;
    return strBytes.empty() || ReplaceFileContents(GetBackupName(), strBytes, &target);
}

bool CEntryFile::Save(size_t nRows, const std::function<const EntryRow&(size_t)>& rowAt,
                      EntrySaveReport* pReport)
{
    EntrySaveReport report;
    std::string strText;
    std::string strNow;
    bool bAsKnown = false;
    if (m_bDiskKnown)
    {
        switch (LookAtDisk(strNow))
        {
        case EDiskState::Unreadable:
            return false;  // what the file holds now is unknown, so it is not written over
        case EDiskState::Changed:
        {
            std::vector<EntryRow> ours;
            ours.reserve(nRows);
            for (size_t i = 0; i < nRows; ++i)
                ours.push_back(rowAt(i));
            std::vector<EntryRow> theirs = ParseEntryTable(strNow);
            // The file about to be replaced is the other writer's now; what it holds beyond its
            // entries is kept as a copy, as for a file loaded at the start.
            m_bUnreadPending = IsLossyLoad(strNow, FormatEntryTable(theirs));
            report.merge = MergeEntryTables(ParseEntryTable(m_strDiskBytes), ours, theirs);
            report.bMerged = true;
            strText = FormatEntryTable(report.merge.rows);
            break;
        }
        case EDiskState::AsKnown:
            bAsKnown = true;
            break;
        case EDiskState::Gone:  // removed, not emptied: nobody's entries to take over
            break;
        }
    }
    if (!report.bMerged)
    {
        strText = FormatEntryText(nRows, rowAt);
        if (bAsKnown && IsUnchanged(strText))
            return true;
    }
    // The copies kept before the file is replaced hold it as it stands: as the look at the disk just
    // found it (the known bytes, or the other writer's that were merged), or else read once here.
    std::string strRead;
    EReadResult eOnDisk = EReadResult::Read;
    const std::string& strOnDisk = bAsKnown ? m_strDiskBytes : report.bMerged ? strNow : strRead;
    if (&strOnDisk == &strRead && (m_bUnreadPending || !m_bReplacedOnce))
        eOnDisk = ReadFileBytes(m_strFileName, strRead);
    // What the loader passed over exists only in the file; the file is kept before it is replaced.
    if (m_bUnreadPending && !KeepUnreadCopy(eOnDisk, strOnDisk))
        return false;
    // The backup protects the former file; it never stands in the way of saving the table.
    const bool bBackupKept = m_bReplacedOnce || KeepBackup(eOnDisk, strOnDisk);
    if (!ReplaceFileContents(m_strFileName, strText, nullptr, &report.bWroteInPlace))
        return false;
    m_bReplacedOnce = true;
    if (!bBackupKept && !m_bBackupNoted)
    {
        m_notes.strBackupNotKept = GetBackupName();
        m_bBackupNoted = true;
    }
    // A stamp that cannot be taken matches none, so the next save compares the bytes.
    FileStamp stamp;
    const timespec takenAt = Now();
    if (StatFile(m_strFileName, stamp) != EReadResult::Read)
        stamp = FileStamp();
    RememberDisk(std::move(strText), stamp, takenAt);
    if (pReport)
        *pReport = std::move(report);
    return true;
}

CEntryFile::SSaveNotes CEntryFile::TakeSaveNotes()
{
    return std::exchange(m_notes, SSaveNotes());
}
