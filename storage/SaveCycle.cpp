// The save cycle, top to bottom.
//
// The one invariant every step keeps: no entry that anyone added and nobody deleted is ever lost.
//
//   observe  one read of the log: its bytes, its identity, whether it has stood still (a file still
//            being written gives only its whole records; the rest is carried to the next run)
//   merge    a pure function of base, ours and theirs. The base is the last version both sides are
//            known to share; where that cannot be known, nothing is taken away (a deletion that comes
//            back is better than an entry lost)
//   commit   a new file, written and synced beside the log, exchanged with it in one step
//            (RENAME_EXCHANGE): whatever stood at the name a moment before comes out under the new
//            file's name, never destroyed
//   check    the file that came out: if it is not the one observed, or it changed, its records come
//            in and the cycle runs again
//   durable  the folder synced; the file that came out goes (the first one becomes the backup), or
//            stays watched while another program still writes it
//
// Where the file system has no exchange the old file is renamed aside and the new one linked in:
// link() never replaces, so a file that another program put at the name in between stays there and
// is merged at the next turn. For a moment the name is then empty; a crash in that moment leaves both
// files under names that the next load takes in. Without links either, the new file is renamed in,
// never over a name that exists.
#include "storage/LogEngine.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

#include "storage/ConflictNames.h"
#include "storage/EntryFormat.h"
#include "storage/EntryMerge.h"
#include "storage/EntryParser.h"
#include "storage/LogTiming.h"
#include "storage/LossyLoad.h"
#include "storage/SaveMerge.h"

// The table of one cycle: the caller's rows until a merge changes them, then the chain of merges.
class CLogEngine::CTable
{
public:
    CTable(size_t nRows, const RowAt& rowAt) : m_nRows(nRows), m_rowAt(rowAt) {}

    const std::vector<EntryRow>& Rows()
    {
        if (!m_pChain)
        {
            std::vector<EntryRow> rows;
            rows.reserve(m_nRows);
            for (size_t i = 0; i < m_nRows; ++i)
                rows.push_back(m_rowAt(i));
            m_pChain = std::make_unique<CMergeChain>(std::move(rows));
        }
        return m_pChain->GetRows();
    }
    void Apply(EntryMergeResult merge)
    {
        Rows();
        m_pChain->Apply(std::move(merge));
        m_bText = false;
    }
    // The file's bytes for the table, made once for each state of it: 100,000 entries take a while.
    const std::string& Text()
    {
        if (!m_bText)
        {
            m_strText = m_pChain ? FormatEntryTable(m_pChain->GetRows()) : FormatEntryText(m_nRows, m_rowAt);
            m_bText = true;
        }
        return m_strText;
    }
    // Whether the table's text would be just these bytes, told without writing it: a cycle that
    // writes nothing formats nothing.
    bool IsText(const std::string& strBytes)
    {
        if (m_bText)
            return m_strText == strBytes;
        return m_pChain ? IsEntryTableText(strBytes, m_pChain->GetRows()) : IsEntryText(strBytes, m_nRows, m_rowAt);
    }
    // What the merges did to the caller's table, into the outcome.
    void Tell(LogOutcome& out)
    {
        if (!m_pChain || m_pChain->IsUnchanged())
            return;
        out.bTableChanged = true;
        out.oursToRows = m_pChain->GetOriginalToRows();
        out.rows = m_pChain->TakeRows();
        m_pChain.reset();
    }

private:
    size_t m_nRows;
    const RowAt& m_rowAt;
    std::unique_ptr<CMergeChain> m_pChain;
    std::string m_strText;
    bool m_bText = false;
};

// What of an observed file may be merged now: a file still being written ends in a record that may
// be unfinished.
std::string CLogEngine::SObserved::Whole() const
{
    return bSettled ? strBytes : CompleteRecordsOf(strBytes);
}

struct CLogEngine::SCommit
{
    EDiskResult eResult = EDiskResult::Ok;
    int nErrno = 0;
    bool bOvertaken = false;     // a newcomer took the name first: observe again
    std::string strCameOut;      // the name the former file now has, if any
    // Its bytes, where they are known and the backup is still to be made of it.
    std::optional<std::string> cameOutBytes;
};

struct CLogEngine::SCopy
{
    std::string strName;
    DiskFileId id;
    LogCopyNote note;
    bool bMoves = false;         // taken in whole: goes aside once the table is saved
};

namespace
{
long long Later(long long nOne, long long nOther)
{
    if (nOne == 0)
        return nOther;
    if (nOther == 0)
        return nOne;
    return std::min(nOne, nOther);
}

// What one merge with theirs does to the table, told in the outcome. bWhole: theirs is a whole,
// settled version that grew from strBase; otherwise what it lacks is not taken as deleted.
void MergeTheirs(const std::vector<EntryRow>& base, const std::vector<EntryRow>& ours,
                 const std::vector<EntryRow>& theirs, bool bWhole, EntryMergeResult& merge, LogOutcome& out)
{
    if (!bWhole)
    {
        merge = MergeTakingNothingAway(base, ours, theirs);
        return;
    }
    merge = MergeEntryTables(base, ours, theirs);
    out.nChangedBothWays += CountChangedBothWays(base, ours, theirs);
    // Deletions in large numbers wait for the user: the table is saved with them still in it first.
    if (IsMassDeletion(merge.wentOut.size(), base.size()))
    {
        out.deletionsToAsk.insert(out.deletionsToAsk.end(), merge.wentOut.begin(), merge.wentOut.end());
        out.nDeletionBaseRows = std::max(out.nDeletionBaseRows, base.size());
        merge = MergeTakingNothingAway(base, ours, theirs);
    }
}
}  // namespace

LogOutcome CLogEngine::Cycle(const std::vector<EntryRow>& rows)
{
    return Cycle(rows.size(), [&rows](size_t i) -> const EntryRow& { return rows[i]; });
}

LogOutcome CLogEngine::Cycle(size_t nRows, const RowAt& rowAt)
{
    LogOutcome out;
    CTable table(nRows, rowAt);
    std::vector<SCopy> copies;
    if (!m_bLeftBehindLooked)
        CarryLeftBehind();
    TakeInCarried(table, out);
    TakeInCopies(table, copies, out);
    bool bTableInFile = false;
    for (int nCommit = 0;; ++nCommit)
    {
        if (nCommit == kLogMaxCommitsPerCycle)
        {
            // What came in since the last commit is in no file of ours yet: the files it came from
            // are looked at again next time, and stay until a save holds them.
            for (SCarried& carried : m_carried)
                carried.bDone = false;
            out.bSaved = false;
            out.bPending = true;
            out.nRunAgainAtNs = m_disk.NowNs();
            break;
        }
        // Observe.
        const SObserved data = Observe(m_strDataName, true);
        if (!data.Exists() && data.eResult != EDiskResult::Missing)
        {
            out.bSaved = false;
            out.eFailure = data.eResult;
            out.nErrno = data.nErrno;
            out.strFailedName = m_strDataName;
            break;
        }
        // A file in the writing is left to its writer while the table holds nothing the log lacks:
        // the caller's change, what came in from files that go once it is saved, or a save of ours
        // that the file at the name did not grow from.
        const bool bOursChanged =
            !m_bKnown || (!table.IsText(m_strKnown) && !(m_bKnownTable && table.IsText(m_strKnownTable)));
        const bool bGrowsFromKnown = m_bKnown && !m_bForked && data.id.IsSameFile(m_knownId);
        if (data.Exists() && !data.bSettled && !bOursChanged && bGrowsFromKnown && data.strBytes != m_strKnown)
        {
            out.bWriterBusy = true;
            out.nRunAgainAtNs = Later(out.nRunAgainAtNs, data.nSettledAtNs);
            break;
        }
        // Merge.
        MergeLog(data, table, out);
        // Nothing to write: the file holds the table, or still holds what loaded as this table.
        if (data.Exists() && m_bKnown && data.strBytes == m_strKnown && m_bKnownTable && table.IsText(m_strKnownTable))
        {
            bTableInFile = true;
            break;
        }
        if (data.Exists() && table.IsText(data.strBytes))
        {
            bTableInFile = true;
            m_bKnown = true;
            m_strKnown = data.strBytes;
            m_bKnownTable = false;
            KnowFile(data.id, data.IsTextAtStamps());
            m_nKnownStampNs = data.bSettled && data.bStampsHold ? m_disk.NowNs() : 0;
            m_bKnownCoarse = data.bCoarse;
            break;
        }
        // Commit.
        SCommit commit = Commit(table.Text(), data, out);
        // A newcomer took the name: it grew from whatever its writer had seen, not from what was
        // observed, so what it lacks is not taken as deleted.
        if (commit.bOvertaken)
            m_bKnown = false;
        if (commit.bOvertaken && commit.strCameOut.empty())
            continue;
        if (commit.eResult != EDiskResult::Ok)
        {
            out.bSaved = false;
            out.eFailure = commit.eResult;
            out.nErrno = commit.nErrno;
            out.strFailedName = m_strDataName;
            break;
        }
        // Check.
        const bool bCameIn = Check(commit, data, table, out);
        // Without exchange, a newcomer may take the name between the move aside and the link: then
        // no file holds the table yet, and the file moved aside stays until a commit does.
        if (commit.bOvertaken && !commit.strCameOut.empty())
        {
            m_carried.push_back({commit.strCameOut, data.Whole(), data.id, true});
            commit.strCameOut.clear();
        }
        // Durable.
        MakeDurable(commit, out);
        if (!bCameIn && !commit.bOvertaken)
        {
            bTableInFile = true;
            break;
        }
    }
    // Copies, and files that came out, go only once a file holds what they brought.
    SettleCopies(copies, out.bSaved && bTableInFile, out);
    // The deletions asked about are still in the file; a copy of it keeps them once the user agrees.
    if (!out.deletionsToAsk.empty() && out.bSaved)
    {
        out.strMergeCopy = KeepCopy(CopyStem("before-merge"), m_strKnown);
        PruneMergeCopies();
    }
    table.Tell(out);
    if (out.bWriterBusy && out.nRunAgainAtNs == 0)
        out.nRunAgainAtNs = m_disk.NowNs() + kLogSettleNs;
    return out;
}

// One read, or none where the stamp proves the file is as this engine left it.
CLogEngine::SObserved CLogEngine::Observe(const std::string& strName, bool bMayUseKnown)
{
    SObserved seen;
    const long long nNow = m_disk.NowNs();
    if (bMayUseKnown && m_bKnown && m_nKnownStampNs >= SettledAt(m_knownId, m_bKnownCoarse))
    {
        DiskFileId id;
        if (m_disk.Stat(strName, id) == EDiskResult::Ok && id == m_knownId)
        {
            seen.eResult = EDiskResult::Ok;
            seen.strBytes = m_strKnown;
            seen.id = id;
            seen.bSettled = true;
            seen.bStampsHold = true;
            seen.bStampsTell = !m_bKnownCoarse;
            seen.bCoarse = m_bKnownCoarse;
            return seen;
        }
    }
    DiskRead read = m_disk.Read(strName, kLogMaxFileBytes);
    seen.eResult = read.eResult;
    seen.nErrno = read.nErrno;
    seen.id = read.after;
    seen.bCoarse = read.bStampsCoarse;
    if (read.eResult != EDiskResult::Ok)
        return seen;
    seen.strBytes = std::move(read.strBytes);
    seen.nSettledAtNs = SettledAt(read.after, read.bStampsCoarse);
    // Still, and either old enough or ending in a whole record: nothing looks unfinished.
    seen.bStill = read.before == read.after && !read.bWriterHoldsOpen;
    const long long nLastChange = std::max(read.after.nModifiedNs, read.after.nChangedNs);
    seen.bStampsTell = read.before == read.after && !read.bStampsCoarse && nNow >= nLastChange + kLogStampTickNs;
    seen.bStampsHold = read.before == read.after && nNow >= read.after.nModifiedNs + StampTick(read.bStampsCoarse);
    seen.bSettled = seen.bStill && (nNow >= seen.nSettledAtNs || EndsInWholeRecord(seen.strBytes));
    if (!seen.bSettled && seen.nSettledAtNs <= nNow)
        seen.nSettledAtNs = nNow + kLogSettleNs;
    return seen;
}

// Files that came out of earlier commits while another program still wrote them.
void CLogEngine::TakeInCarried(CTable& table, LogOutcome& out)
{
    for (SCarried& carried : m_carried)
    {
        if (carried.bDone)
            continue;
        // Unchanged since it was read whole, by a writer that still only holds it open: not read again
        // until it lets go or writes.
        DiskFileId now;
        if (carried.bStampsTell && m_disk.Stat(carried.strName, now) == EDiskResult::Ok && now == carried.id &&
            m_disk.IsHeldForWriting(carried.strName))
        {
            out.bWriterBusy = true;
            out.nRunAgainAtNs = Later(out.nRunAgainAtNs, m_disk.NowNs() + kLogSettleNs);
            continue;
        }
        const SObserved seen = Observe(carried.strName, false);
        if (!seen.Exists())
        {
            carried.bDone = true;
            continue;
        }
        // No longer the log: what it lacks was not deleted from the log.
        const std::string strWhole = seen.Whole();
        if (strWhole != carried.strMerged)
        {
            EntryMergeResult merge = MergeTakingNothingAway(*ParsedTable(carried.strMerged), table.Rows(),
                                                            *ParsedTable(strWhole));
            out.cameIn.insert(out.cameIn.end(), merge.cameIn.begin(), merge.cameIn.end());
            table.Apply(std::move(merge));
            carried.strMerged = strWhole;
        }
        carried.id = seen.id;
        carried.bStampsTell = seen.bStampsTell;
        if (seen.bSettled)
            carried.bDone = true;
        else
        {
            out.bWriterBusy = true;
            out.nRunAgainAtNs = Later(out.nRunAgainAtNs, seen.nSettledAtNs);
        }
    }
}

// The conflict copies beside the log pass the same observe step; a copy that is this engine's own
// save, turned aside by a sync tool, brings nothing, but tells that the log no longer grew from it.
void CLogEngine::TakeInCopies(CTable& table, std::vector<SCopy>& copies, LogOutcome& out)
{
    // Oldest copy first, so that the newest copy's entries end up on top.
    std::vector<std::pair<DiskFileId, std::string>> found;
    for (std::string& strName : FindCopyNames())
    {
        DiskFileId id;
        if (m_disk.Stat(strName, id) == EDiskResult::Ok)
            found.emplace_back(id, std::move(strName));
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first.nModifiedNs < b.first.nModifiedNs;
    });
    for (const auto& [id, strName] : found)
    {
        SCopy copy;
        copy.strName = strName;
        copy.note.strName = strName;
        const auto itLeft = std::find(m_copiesLeft.begin(), m_copiesLeft.end(), std::make_pair(strName, id));
        if (itLeft != m_copiesLeft.end())
            continue;
        const SObserved seen = Observe(strName, false);
        if (seen.eResult == EDiskResult::Missing)
            continue;
        copy.id = seen.id;
        if (!seen.Exists())
        {
            copy.note.eFate = ECopyFate::Unreadable;
            copy.note.nError = seen.eResult == EDiskResult::TooLarge ? EFBIG : (seen.nErrno ? seen.nErrno : EIO);
            m_copiesLeft.emplace_back(strName, seen.id);
            out.copies.push_back(copy.note);
            continue;
        }
        // It goes aside by its stamps: they must show any later write.
        if (!seen.bSettled || !seen.bStampsHold)
        {
            out.nRunAgainAtNs = Later(out.nRunAgainAtNs, seen.nSettledAtNs);
            continue;
        }
        // A save of ours turned aside: the log no longer grows from it. Only the very text of the
        // last one brings nothing; another program may have written on in it since, and an older one
        // may hold entries that a file from elsewhere took out here since.
        const int nOwnAge = OwnSaveAge(seen.strBytes);
        copy.note.bOwnSave = nOwnAge == 0;
        if (nOwnAge >= 0 || IsOwnSaveFile(seen.id))
            m_bForked = true;
        if (!copy.note.bOwnSave)
        {
            const std::vector<EntryRow> theirs = ParseEntryTable(seen.strBytes);
            if (IsLossyLoad(seen.strBytes, FormatEntryTable(theirs)))
                copy.note.eFate = ECopyFate::Lossy;
            // What another machine's copy grew from is not known: its stamp tells when it was
            // written, not what its writer had seen (a copy is, by its nature, made beside the
            // newer version). What it lacks is not taken as deleted.
            EntryMergeResult merge;
            MergeTheirs(ParseEntryTable(m_strShared), table.Rows(), theirs, false, merge, out);
            copy.note.nCameIn = merge.cameIn.size();
            copy.note.nWentOut = merge.wentOut.size();
            out.nCopyCameIn += merge.cameIn.size();
            out.wentOut.insert(out.wentOut.end(), merge.wentOut.begin(), merge.wentOut.end());
            // A copy that only adds puts its entries on top, the newest copy's topmost.
            if (merge.wentOut.empty() && !merge.cameIn.empty())
            {
                const size_t nOurs = table.Rows().size();
                merge.rows = merge.cameIn;
                merge.rows.insert(merge.rows.end(), table.Rows().begin(), table.Rows().end());
                merge.oursToMerged.resize(nOurs);
                for (size_t i = 0; i < nOurs; ++i)
                    merge.oursToMerged[i] = static_cast<long>(merge.cameIn.size() + i);
                out.copyRows.insert(out.copyRows.begin(), merge.cameIn.begin(), merge.cameIn.end());
            }
            table.Apply(std::move(merge));
        }
        copy.bMoves = copy.note.eFate != ECopyFate::Lossy;
        copies.push_back(std::move(copy));
    }
}

// The log as observed, merged into the table over the version both sides share.
void CLogEngine::MergeLog(const SObserved& data, CTable& table, LogOutcome& out)
{
    if (!data.Exists())
        return;  // removed, not emptied: nobody's entries to take over
    if (m_bKnown && data.strBytes == m_strKnown)
        return;  // as this engine left it
    const std::string strTheirs = data.Whole();
    if (m_bKnown && strTheirs == m_strKnown)
    {
        out.bWriterBusy = out.bWriterBusy || !data.bSettled;
        return;
    }
    // A file that took the place of the one this engine knew grew from it only if that one is gone:
    // a sync tool that turns this engine's save into a conflict copy keeps it under another name, and
    // may do so before the copy can be seen beside the log.
    if (m_bKnown && !data.id.IsSameFile(m_knownId) && !IsKnownFileReplaced())
        m_bForked = true;
    // The file grew from this engine's last save, unless a sync tool turned that save aside.
    const std::string& strBase = !m_bKnown ? std::string() : m_bForked ? m_strShared : m_strKnown;
    const std::shared_ptr<const std::vector<EntryRow>> pTheirs = ParsedTable(strTheirs);
    const std::vector<EntryRow>& theirs = *pTheirs;
    // What the file holds beyond its entries is kept as a copy before it is replaced.
    if (data.bSettled)
        m_bUnreadPending = m_bUnreadPending || (!IsEntryTableText(strTheirs, theirs) && IsLossyLoad(strTheirs, FormatEntryTable(theirs)));
    if (!data.bSettled)
    {
        out.bWriterBusy = true;
        out.nRunAgainAtNs = Later(out.nRunAgainAtNs, data.nSettledAtNs);
    }
    // After a fork, what the other machine's file grew from is not known: the last version that
    // another writer left here may hold entries that never reached that machine (another program's
    // here, or a save of ours before a restart). What it lacks is not taken as deleted.
    // Nor while files that came out of commits, or that a run left behind, still wait for a save that
    // holds them: the file at the name may have grown from a read that missed the record their writer
    // was adding (another engine's save, while a program appended), and they hold it.
    const bool bCarrying = !m_carried.empty() || !m_leftBehind.empty();
    EntryMergeResult merge;
    out.bNotGrown = out.bNotGrown || (m_bKnown && m_bForked);
    MergeTheirs(*ParsedTable(strBase), table.Rows(), theirs, data.bSettled && !m_bForked && !bCarrying, merge, out);
    out.cameIn.insert(out.cameIn.end(), merge.cameIn.begin(), merge.cameIn.end());
    out.wentOut.insert(out.wentOut.end(), merge.wentOut.begin(), merge.wentOut.end());
    table.Apply(std::move(merge));
    // The same entries in another order (two machines that each merged a conflict their own way):
    // the file's order is taken, or each side would write its own order back without end.
    EntryMergeResult reorder;
    if (data.bSettled && ReorderAs(table.Rows(), theirs, reorder))
        table.Apply(std::move(reorder));
    // Another writer's file, now known to both sides.
    m_strShared = strTheirs;
    m_bForked = false;
    m_bKnown = true;
    m_strKnown = strTheirs;
    m_bKnownTable = false;
    KnowFile(data.id, data.IsTextAtStamps());
    m_nKnownStampNs = 0;
}

// Whether the file at the name now grew from the one this engine knew: that one is gone (no name
// reaches it any more), and no conflict copy lies beside the log. Files may have taken the name in
// between; one that a sync tool turned aside would have left its copy, made before the file that
// replaced it. Where that cannot be told, the file at the name did not grow from ours.
bool CLogEngine::IsKnownFileReplaced()
{
    if (m_disk.FollowedFile() != EFollowedFile::Gone)
        return false;
    for (const std::string& strName : FindCopyNames())
    {
        const bool bLeft = std::any_of(m_copiesLeft.begin(), m_copiesLeft.end(),
                                       [&](const auto& left) { return left.first == strName; });
        if (!bLeft)
            return false;
    }
    return true;
}

// The file at the name is the one this engine knows: followed from now on, to tell later whether
// what takes its place replaced it.
void CLogEngine::KnowFile(const DiskFileId& id, bool bStill)
{
    m_bKnownStill = bStill;
    if (!id.IsSameFile(m_knownId) || !m_bFollowing)
        m_disk.Follow(m_strDataName, id);
    m_bFollowing = true;
    m_knownId = id;
}

// A new file beside the log, exchanged with it; nothing that stood at the name is destroyed.
CLogEngine::SCommit CLogEngine::Commit(const std::string& strText, const SObserved& data, LogOutcome& out)
{
    SCommit commit;
    auto fail = [&commit](EDiskResult eResult) {
        commit.eResult = eResult == EDiskResult::Ok ? EDiskResult::Failed : eResult;
        return commit;
    };
    // What the loader passed over exists only in the file: the file is kept before it is replaced.
    if (m_bUnreadPending && data.Exists() && !data.strBytes.empty())
    {
        out.strKeptCopy = KeepCopy(CopyStem("unread"), data.strBytes);
        if (out.strKeptCopy.empty())
            return fail(EDiskResult::Failed);
    }
    m_bUnreadPending = false;

    std::string strTemp;
    EDiskResult eWrite = EDiskResult::Exists;
    for (int nTry = 0; nTry < kLogNameTries && eWrite == EDiskResult::Exists; ++nTry)
    {
        strTemp = NewTempName();
        eWrite = m_disk.WriteNew(strTemp, strText, data.Exists() ? m_strDataName : std::string());
    }
    // The backup of an earlier run is the one thing that may give way for the save.
    if (eWrite == EDiskResult::NoSpace && !m_bBackupDone && m_disk.Remove(m_strDataName + ".bak") == EDiskResult::Ok)
    {
        m_bBackupDone = true;
        m_bBackupNoted = true;
        out.strBackupNotKept = m_strDataName + ".bak";
        eWrite = m_disk.WriteNew(strTemp, strText, data.Exists() ? m_strDataName : std::string());
    }
    // The new file's identity, to know it again at the name (written in place: the file observed).
    DiskFileId newId = data.id;
    if (eWrite == EDiskResult::Ok && m_disk.Stat(strTemp, newId) != EDiskResult::Ok)
        newId = DiskFileId();
    long long nShownNs = 0;  // when the new file took the name
    if (eWrite != EDiskResult::Ok)
    {
        // A folder that takes no new file: the only way left is to write the log in place, which is
        // not atomic. Any other failure leaves the file as it was.
        if (!data.Exists() || eWrite != EDiskResult::Refused)
            return fail(eWrite);
        KeepBackupBeforeInPlace(data, out);
        const EDiskResult eInPlace = m_disk.WriteInPlace(m_strDataName, strText);
        if (eInPlace != EDiskResult::Ok)
            return fail(eInPlace);
        out.bWroteInPlace = true;
    }
    else if (!data.Exists())
    {
        nShownNs = m_disk.NowNs();
        const EDiskResult eRename = m_disk.Rename(strTemp, m_strDataName);
        if (eRename != EDiskResult::Ok)
        {
            m_disk.Remove(strTemp);
            if (eRename != EDiskResult::Exists)
                return fail(eRename);
            commit.bOvertaken = true;
            return commit;
        }
    }
    else
    {
        nShownNs = m_disk.NowNs();
        EDiskResult eSwap = m_disk.Exchange(strTemp, m_strDataName);
        if (eSwap == EDiskResult::Ok)
            commit.strCameOut = strTemp;
        else if (eSwap == EDiskResult::NotSupported)
        {
            // The old file aside, the new one linked in: link() never replaces a newcomer.
            const std::string strAside = NewTempName();
            const EDiskResult eAside = m_disk.Rename(m_strDataName, strAside);
            if (eAside == EDiskResult::Ok)
                commit.strCameOut = strAside;
            else if (eAside != EDiskResult::Missing)
            {
                m_disk.Remove(strTemp);
                return fail(eAside);
            }
            EDiskResult eIn = m_disk.Link(strTemp, m_strDataName);
            if (eIn == EDiskResult::Ok)
                m_disk.Remove(strTemp);
            else if (eIn == EDiskResult::NotSupported)
                eIn = m_disk.Rename(strTemp, m_strDataName);
            if (eIn == EDiskResult::Exists)
                commit.bOvertaken = true;
            else if (eIn != EDiskResult::Ok)
            {
                // The old file goes back where it was, unless someone took the name meanwhile.
                if (!commit.strCameOut.empty() && m_disk.Rename(commit.strCameOut, m_strDataName) == EDiskResult::Ok)
                    commit.strCameOut.clear();
                m_disk.Remove(strTemp);
                return fail(eIn);
            }
            if (commit.bOvertaken)
                m_disk.Remove(strTemp);
        }
        else if (eSwap == EDiskResult::Refused)
        {
            // Another user's file stays theirs: it is written over in place.
            m_disk.Remove(strTemp);
            newId = data.id;
            KeepBackupBeforeInPlace(data, out);
            const EDiskResult eInPlace = m_disk.WriteInPlace(m_strDataName, strText);
            if (eInPlace != EDiskResult::Ok)
                return fail(eInPlace);
            out.bWroteInPlace = true;
        }
        else
        {
            m_disk.Remove(strTemp);
            if (eSwap != EDiskResult::Missing)
                return fail(eSwap);
            commit.bOvertaken = true;  // the log went away meanwhile: observe again
            return commit;
        }
    }
    if (commit.bOvertaken)
        return commit;
    // The file at the name now, as the exchange left it (its change time moves), if it still holds
    // just what was written: a newcomer that took the name, or a writer that wrote on in it since,
    // is not taken for it, and the next look reads it.
    DiskFileId id;
    if (m_disk.Stat(m_strDataName, id) != EDiskResult::Ok || !id.IsSameFile(newId) || id.nSize != newId.nSize ||
        id.nModifiedNs != newId.nModifiedNs)
        id = newId;
    // A writer that wrote in it within the tick of our own last write left the stamps as they were:
    // they stand for the text written only where the file took the name a tick after that write.
    // Otherwise the next look reads the file.
    const bool bStampsTell = !out.bWroteInPlace && nShownNs >= newId.nModifiedNs + StampTick(data.bCoarse);
    m_bKnown = true;
    m_strKnown = strText;
    m_bKnownTable = false;
    KnowFile(id, bStampsTell);
    m_nKnownStampNs = bStampsTell ? m_disk.NowNs() : 0;
    m_bKnownCoarse = data.bCoarse;
    RememberOwnSave(id, strText);
    return commit;
}

// A file written over in place leaves no former file to keep: the backup is a copy of it.
void CLogEngine::KeepBackupBeforeInPlace(const SObserved& data, LogOutcome& out)
{
    if (m_bBackupDone || data.strBytes.empty())
        return;
    const std::string strCopy = NewTempName();
    if (m_disk.WriteNew(strCopy, data.strBytes, m_strDataName) == EDiskResult::Ok)
        RetireFormer(strCopy, out);
    else if (m_disk.WriteInPlace(m_strDataName + ".bak", data.strBytes) == EDiskResult::Ok)
        m_bBackupDone = true;  // a backup kept from the days the folder took new files
    else
    {
        m_bBackupDone = true;
        m_bBackupNoted = true;
        out.strBackupNotKept = m_strDataName + ".bak";
    }
}

// The file that came out should be the one observed, as observed; whatever else it holds comes in.
bool CLogEngine::Check(SCommit& commit, const SObserved& data, CTable& table, LogOutcome& out)
{
    if (commit.strCameOut.empty())
        return false;
    // Asked before the stamps are looked at: a writer that closes the file in between has changed
    // them, and once nobody holds the file, nobody writes it any more (its name is ours alone).
    const bool bHeld = m_disk.IsHeldForWriting(commit.strCameOut);
    DiskFileId id;
    if (m_disk.Stat(commit.strCameOut, id) != EDiskResult::Ok)
        return false;
    // The exchange itself changes the file's change time, nothing else.
    const bool bAsObserved = data.bSettled && data.bStampsTell && id.IsSameFile(data.id) && id.nSize == data.id.nSize &&
                             id.nModifiedNs == data.id.nModifiedNs && !data.bCoarse;
    // A file as observed brings nothing, unless a writer still holds it: what it writes later would
    // go into a file nobody reads.
    if (bAsObserved && !bHeld)
    {
        if (!m_bBackupDone)
            commit.cameOutBytes = data.strBytes;
        return false;
    }
    const SObserved cameOut = Observe(commit.strCameOut, false);
    if (!cameOut.Exists())
        return false;
    const std::string strBase = data.Whole();
    const std::string strTheirs = cameOut.Whole();
    bool bCameIn = false;
    if (strTheirs != strBase)
    {
        // Only the file observed, written on since, grew from what was observed; a newcomer that
        // took the name meanwhile grew from whatever its writer had seen, so what it lacks stays.
        const bool bGrewFromObserved = id.IsSameFile(data.id) && cameOut.bSettled && data.bSettled;
        EntryMergeResult merge;
        out.bNotGrown = out.bNotGrown || (!id.IsSameFile(data.id) && cameOut.bSettled);
        const std::shared_ptr<const std::vector<EntryRow>> pBase = ParsedTable(strBase);
        MergeTheirs(*pBase, table.Rows(), *ParsedTable(strTheirs), bGrewFromObserved, merge, out);
        bCameIn = !merge.cameIn.empty() || !merge.wentOut.empty();
        out.cameIn.insert(out.cameIn.end(), merge.cameIn.begin(), merge.cameIn.end());
        out.wentOut.insert(out.wentOut.end(), merge.wentOut.begin(), merge.wentOut.end());
        table.Apply(std::move(merge));
        m_strShared = strTheirs;
        m_bForked = false;
    }
    if (!cameOut.bSettled)
    {
        // Its writer may go on: it is looked at again until it stands still.
        m_carried.push_back({commit.strCameOut, strTheirs, cameOut.id, false});
        commit.strCameOut.clear();
        out.bWriterBusy = true;
        out.nRunAgainAtNs = Later(out.nRunAgainAtNs, cameOut.nSettledAtNs);
    }
    else if (!bCameIn && !m_bBackupDone)
    {
        commit.cameOutBytes = cameOut.strBytes;
    }
    else if (bCameIn)
    {
        // Its records are only in the table until the next commit holds them: it stays until then.
        m_carried.push_back({commit.strCameOut, strTheirs, cameOut.id, true});
        commit.strCameOut.clear();
    }
    return bCameIn;
}

// The folder synced; then the file that came out goes, the first one of this engine's life into
// the backup.
void CLogEngine::MakeDurable(SCommit& commit, LogOutcome& out)
{
    m_disk.SyncFolder();
    if (!commit.strCameOut.empty())
        RetireFormer(commit.strCameOut, out, commit.cameOutBytes ? &*commit.cameOutBytes : nullptr);
    commit.strCameOut.clear();
}

// Copies whose entries the saved table holds go into the folder for copies.
void CLogEngine::SettleCopies(std::vector<SCopy>& copies, bool bSaved, LogOutcome& out)
{
    if (bSaved)
    {
        for (SCarried& carried : m_carried)
            if (carried.bDone)
                RetireFormer(carried.strName, out);
        m_carried.erase(std::remove_if(m_carried.begin(), m_carried.end(), [](const SCarried& c) { return c.bDone; }),
                        m_carried.end());
        RemoveLeftBehind();
    }
    for (SCopy& copy : copies)
    {
        if (copy.bMoves && bSaved)
            MoveCopyAside(copy.strName, copy.id, copy.note);
        else if (copy.bMoves)
            copy.note.eFate = ECopyFate::Waiting;
        if (copy.note.eFate != ECopyFate::MovedAside && copy.note.eFate != ECopyFate::Waiting)
            m_copiesLeft.emplace_back(copy.strName, copy.id);
        const auto key = std::make_pair(copy.strName, copy.id);
        const auto itWaiting = std::find(m_copiesWaiting.begin(), m_copiesWaiting.end(), key);
        copy.note.bToldBefore = itWaiting != m_copiesWaiting.end();
        if (copy.note.eFate == ECopyFate::Waiting && !copy.note.bToldBefore)
            m_copiesWaiting.push_back(key);
        out.copies.push_back(std::move(copy.note));
    }
}
