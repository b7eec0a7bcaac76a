// CLogEngine: loading, and the bookkeeping around the save cycle (its own saves, copies, backup,
// files left behind by a run that ended half-way through a save).
#include "storage/LogEngine.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <tuple>

#include "storage/ConflictNames.h"
#include "storage/EntryFormat.h"
#include "storage/EntryParser.h"
#include "storage/LogTiming.h"
#include "storage/LossyLoad.h"
#include "storage/SaveMerge.h"

namespace
{
// ".<name>.<pid>-<hex>.tmp", as the safe replacement names its files: the process number tells
// whose file it is once that process has gone.
bool ParseTempName(const std::string& strEntry, const std::string& strData, long& nPid)
{
    const std::string strPrefix = "." + strData + ".";
    const std::string strSuffix = ".tmp";
    if (strEntry.size() <= strPrefix.size() + strSuffix.size() || strEntry.compare(0, strPrefix.size(), strPrefix) != 0 ||
        strEntry.compare(strEntry.size() - strSuffix.size(), strSuffix.size(), strSuffix) != 0)
        return false;
    const std::string strId = strEntry.substr(strPrefix.size(), strEntry.size() - strPrefix.size() - strSuffix.size());
    const size_t nDash = strId.find('-');
    if (nDash == 0 || nDash == std::string::npos || nDash >= 10 ||
        strId.find_first_not_of("0123456789") != nDash ||
        strId.find_first_not_of("0123456789abcdef", nDash + 1) != std::string::npos || nDash + 1 == strId.size())
        return false;
    nPid = std::strtol(strId.substr(0, nDash).c_str(), nullptr, 10);
    return true;
}
}  // namespace

CLogEngine::CLogEngine(ILogDisk& disk, std::string strDataName)
    : m_disk(disk), m_strDataName(std::move(strDataName)),
      m_pCopyNames(std::make_unique<CConflictNamePattern>(m_strDataName))
{
}

CLogEngine::~CLogEngine() = default;

LogLoad CLogEngine::Load()
{
    LogLoad load;
    SObserved data = Observe(m_strDataName, false);
    if (data.eResult == EDiskResult::Missing)
    {
        // A missing log is created empty, so that the user finds it where the window said.
        const EDiskResult eCreate = m_disk.WriteNew(m_strDataName, std::string());
        if (eCreate != EDiskResult::Ok && eCreate != EDiskResult::Exists)
        {
            load.eResult = eCreate;
            return load;
        }
        // Its name made durable too: others may write into it before our first save.
        m_disk.SyncFolder();
        data = Observe(m_strDataName, false);
    }
    if (!data.Exists())
    {
        load.eResult = data.eResult;
        load.nErrno = data.nErrno;
        return load;
    }
    // A file that a writer holds open, or that changed during the read, is loaded without its last
    // record, which the next cycle brings. One that is merely recent is taken whole: if it was still
    // growing, the next cycle's merge over it takes the rest in.
    data.bSettled = data.bSettled || data.bStill;
    m_strKnown = data.bSettled ? std::move(data.strBytes) : CompleteRecordsOf(data.strBytes);
    const std::string& strWhole = m_strKnown;
    load.rows = ParseEntryTable(strWhole);
    // A log in our own form holds nothing more than its entries; only another form is written out
    // to find what the load passed over.
    m_bKnownTable = !IsEntryTableText(strWhole, load.rows);
    if (m_bKnownTable)
    {
        std::string strTable = FormatEntryTable(load.rows);
        m_bUnreadPending = IsLossyLoad(strWhole, strTable);
        m_bKnownTable = strTable != strWhole;
        if (m_bKnownTable)
            m_strKnownTable = std::move(strTable);
    }
    else
        m_bUnreadPending = false;
    m_bKnown = true;
    KnowFile(data.id, data.IsTextAtStamps());
    m_nKnownStampNs = data.bSettled && data.bStampsHold ? m_disk.NowNs() : 0;
    m_bKnownCoarse = data.bCoarse;
    m_strShared = strWhole;
    if (!data.bSettled)
        load.nRunAgainAtNs = data.nSettledAtNs;

    // A run that ended between its write and its exchange, or before the file that came out was
    // looked at, left files under our temporary names: what they hold that the log lacks comes in.
    for (const std::string& strName : m_disk.List(std::string()))
    {
        if (!IsLeftBehindTemp(strName))
            continue;
        const SObserved left = Observe(strName, false);
        if (!left.Exists())
            continue;
        EntryMergeResult merge = MergeTakingNothingAway(ParseEntryTable(strWhole), load.rows, ParseEntryTable(left.Whole()));
        load.nRecovered += merge.cameIn.size();
        load.rows = std::move(merge.rows);
        // One that another program still writes (it held the log open when the name moved) is
        // carried as a file that came out of a commit: looked at again until it stands still.
        if (left.bStill)
            m_leftBehind.emplace_back(strName, left.id);
        else
        {
            m_carried.push_back({strName, left.Whole(), left.id, false});
            if (load.nRunAgainAtNs == 0 || left.nSettledAtNs < load.nRunAgainAtNs)
                load.nRunAgainAtNs = left.nSettledAtNs;
        }
    }
    m_bLeftBehindLooked = true;
    // They go only once the log holds what they hold: the log read above may already be older than
    // the file at the name (another window's save that took their place).
    load.bNeedsSave = load.nRecovered > 0 || !m_leftBehind.empty() || !m_carried.empty();
    return load;
}

// Where the load could not look (no log, no room to create it), the files a dead run left behind
// come in through the cycle, as files that came out of a commit.
void CLogEngine::CarryLeftBehind()
{
    m_bLeftBehindLooked = true;
    for (const std::string& strName : m_disk.List(std::string()))
        if (IsLeftBehindTemp(strName))
            m_carried.push_back({strName, std::string(), DiskFileId(), false});
}

bool CLogEngine::LooksChanged()
{
    if (!m_carried.empty() || !FindCopyNames().empty())
        return true;
    DiskFileId id;
    if (!m_bKnown || m_disk.Stat(m_strDataName, id) != EDiskResult::Ok || id != m_knownId)
        return true;
    // The file still as this engine left it, and now old enough that its stamp shows every change:
    // from here on a look at the stamp is enough. Not where the known text was read while the file
    // changed: its stamps are those of a later text.
    const long long nNow = m_disk.NowNs();
    if (m_bKnownStill && m_nKnownStampNs < SettledAt(m_knownId, m_bKnownCoarse) &&
        nNow >= SettledAt(m_knownId, m_bKnownCoarse))
        m_nKnownStampNs = nNow;
    return false;
}

long long CLogEngine::SettledAt(const DiskFileId& id, bool bCoarse)
{
    // The bytes changed at the modification time; a rename since changes nothing in them. A
    // modification time ahead of the clock comes from another machine's clock: the change time,
    // always this machine's, stands in for it.
    const long long nNow = m_disk.NowNs();
    const long long nLatest = id.nModifiedNs <= nNow ? id.nModifiedNs : id.nChangedNs;
    return nLatest + std::max(kLogSettleNs, StampTick(bCoarse));
}

std::shared_ptr<const std::vector<EntryRow>> CLogEngine::ParsedTable(const std::string& strBytes)
{
    for (const SParsed& parsed : m_parsed)
        if (parsed.strBytes == strBytes)
            return parsed.pRows;
    // A file that another program appended to: only its new records are read. One that is a text
    // parsed before without its last records (a file whose writer has not finished it) is what
    // that text's entries are without theirs.
    std::shared_ptr<const std::vector<EntryRow>> pRows;
    for (auto it = m_parsed.rbegin(); it != m_parsed.rend() && !pRows; ++it)
    {
        std::vector<EntryRow> rows;
        if (ParseEntriesAfter(it->strBytes, strBytes, rows))
        {
            rows.insert(rows.end(), it->pRows->begin(), it->pRows->end());
            pRows = std::make_shared<const std::vector<EntryRow>>(std::move(rows));
        }
        else if (ParseEntriesAfter(strBytes, it->strBytes, rows))
            pRows = std::make_shared<const std::vector<EntryRow>>(it->pRows->begin() + static_cast<long>(rows.size()),
                                                                  it->pRows->end());
    }
    if (!pRows)
        pRows = std::make_shared<const std::vector<EntryRow>>(ParseEntryTable(strBytes));
    m_parsed.push_back({strBytes, pRows});
    while (m_parsed.size() > kLogParsedKept)
        m_parsed.pop_front();
    return pRows;
}

std::string CLogEngine::NewTempName()
{
    // Unguessable enough that a planted name is unlikely; a name that exists is simply skipped.
    ++m_nTempCounter;
    const unsigned long long nTag =
        (static_cast<unsigned long long>(m_disk.NowNs()) * 0x9E3779B97F4A7C15ULL) ^ (m_nTempCounter * 0xBF58476D1CE4E5B9ULL);
    char szTag[17];
    std::snprintf(szTag, sizeof szTag, "%016llx", nTag);
    return "." + m_strDataName + "." + std::to_string(m_disk.ProcessId()) + "-" + szTag + ".tmp";
}

bool CLogEngine::IsLeftBehindTemp(const std::string& strName)
{
    long nPid = 0;
    if (!ParseTempName(strName, m_strDataName, nPid))
        return false;
    // Our own process has none at load; another process's only once that process is gone.
    return nPid == m_disk.ProcessId() || !m_disk.IsProcessAlive(nPid);
}

void CLogEngine::RemoveLeftBehind()
{
    for (const auto& left : m_leftBehind)
    {
        DiskFileId id;
        if (m_disk.Stat(left.first, id) == EDiskResult::Ok && id == left.second)
            m_disk.Remove(left.first);
    }
    m_leftBehind.clear();
}

std::vector<std::string> CLogEngine::FindCopyNames()
{
    std::vector<std::string> names;
    for (std::string& strName : m_disk.List(std::string()))
        if (m_pCopyNames->Matches(strName))
            names.push_back(std::move(strName));
    std::sort(names.begin(), names.end());
    return names;
}

bool CLogEngine::IsOwnSaveFile(const DiskFileId& id) const
{
    return std::any_of(m_ownSaves.begin(), m_ownSaves.end(),
                       [&](const SOwnSave& own) { return own.id.IsSameFile(id) && own.id.nInode != 0; });
}

// How many saves of ours came after the one with this very text: 0 for the last, -1 for none.
int CLogEngine::OwnSaveAge(const std::string& strBytes) const
{
    const size_t nHash = std::hash<std::string>()(strBytes);
    for (size_t i = m_ownSaves.size(); i-- > 0;)
        if (m_ownSaves[i].nHash == nHash && m_ownSaves[i].nSize == strBytes.size())
            return static_cast<int>(m_ownSaves.size() - 1 - i);
    return -1;
}

void CLogEngine::RememberOwnSave(const DiskFileId& id, const std::string& strBytes)
{
    m_ownSaves.push_back({id, std::hash<std::string>()(strBytes), strBytes.size()});
    while (m_ownSaves.size() > kLogOwnSavesKept)
        m_ownSaves.pop_front();
}

std::string CLogEngine::CopyStem(const char* pszKind)
{
    const std::time_t nNow = static_cast<std::time_t>(m_disk.NowNs() / 1000000000LL);
    std::tm local = {};
    char szStamp[32] = "";
    if (localtime_r(&nNow, &local))
        std::strftime(szStamp, sizeof szStamp, "%Y%m%d-%H%M%S", &local);
    return m_strDataName + "." + pszKind + "-" + szStamp;
}

std::string CLogEngine::KeepCopy(const std::string& strStem, const std::string& strBytes)
{
    for (int nTry = 1; nTry <= kLogNameTries; ++nTry)
    {
        const std::string strName = nTry == 1 ? strStem : strStem + "-" + std::to_string(nTry);
        const EDiskResult eResult = m_disk.WriteNew(strName, strBytes, m_strDataName);
        if (eResult == EDiskResult::Ok)
            return strName;
        if (eResult != EDiskResult::Exists)
            return std::string();
    }
    return std::string();
}

void CLogEngine::PruneMergeCopies()
{
    const std::string strPrefix = m_strDataName + ".before-merge-";
    std::vector<std::string> copies;
    for (std::string& strName : m_disk.List(std::string()))
        if (strName.compare(0, strPrefix.size(), strPrefix) == 0)
            copies.push_back(std::move(strName));
    if (copies.size() <= kLogMergeCopiesKept)
        return;
    // The stamp in the name orders them, then the number after it: "-2" ... "-10" are later copies
    // of the same second, and the copy without a number is the first.
    constexpr size_t nStampLength = 15;  // YYYYMMDD-HHMMSS
    const auto order = [&strPrefix](const std::string& strName) {
        const std::string strStamp = strName.substr(strPrefix.size(), nStampLength);
        const std::string strRest = strName.substr(strPrefix.size() + strStamp.size());
        const bool bNumbered = strRest.size() > 1 && strRest[0] == '-' &&
                               strRest.find_first_not_of("0123456789", 1) == std::string::npos;
        return std::make_tuple(strStamp, bNumbered ? std::strtoul(strRest.c_str() + 1, nullptr, 10) : 1ul, strRest);
    };
    std::sort(copies.begin(), copies.end(),
              [&order](const std::string& a, const std::string& b) { return order(a) < order(b); });
    for (size_t i = 0; i + kLogMergeCopiesKept < copies.size(); ++i)
        m_disk.Remove(copies[i]);
}

void CLogEngine::RetireFormer(const std::string& strFormer, LogOutcome& out, const std::string* pBytes)
{
    if (m_bBackupDone)
    {
        m_disk.Remove(strFormer);
        return;
    }
    m_bBackupDone = true;
    DiskFileId id;
    const std::string strBackup = m_strDataName + ".bak";
    // An empty former file is no backup worth keeping.
    if (m_disk.Stat(strFormer, id) != EDiskResult::Ok || id.nSize == 0)
    {
        m_disk.Remove(strFormer);
        return;
    }
    std::string strName = strFormer;
    if (pBytes)
    {
        const std::string strCopy = NewTempName();
        if (m_disk.WriteNew(strCopy, *pBytes, m_strDataName) == EDiskResult::Ok)
        {
            m_disk.Remove(strFormer);
            strName = strCopy;
        }
    }
    EDiskResult eResult = m_disk.Rename(strName, strBackup);
    if (eResult == EDiskResult::Exists)
    {
        DiskFileId backup;
        eResult = m_disk.Stat(strBackup, backup);
        if (eResult == EDiskResult::Ok)
            eResult = m_disk.Exchange(strName, strBackup);
        // A link or another user's file at the name: the name itself is replaced where this user
        // may remove it, never what it leads to.
        if (eResult != EDiskResult::Ok && m_disk.Remove(strBackup) == EDiskResult::Ok)
            eResult = m_disk.Rename(strName, strBackup);
    }
    if (eResult != EDiskResult::Ok && !m_bBackupNoted)
    {
        out.strBackupNotKept = strBackup;
        m_bBackupNoted = true;
    }
    if (eResult != EDiskResult::Ok || m_disk.Stat(strName, id) == EDiskResult::Ok)
        m_disk.Remove(strName);
    m_disk.SyncFolder();
}

void CLogEngine::MoveCopyAside(const std::string& strName, const DiskFileId& id, LogCopyNote& note)
{
    note.strFolder = m_strDataName + ".conflicts";
    DiskFileId now;
    if (m_disk.Stat(strName, now) != EDiskResult::Ok || now != id)
    {
        note.eFate = ECopyFate::Waiting;  // changed or gone meanwhile: looked at again
        return;
    }
    const EDiskResult eFolder = m_disk.MakeFolder(note.strFolder);
    if (eFolder == EDiskResult::Refused)
    {
        note.eFate = ECopyFate::FolderRefused;
        return;
    }
    if (eFolder != EDiskResult::Ok && eFolder != EDiskResult::Exists)
    {
        note.eFate = ECopyFate::FolderUnavailable;
        note.nError = eFolder == EDiskResult::NoSpace ? ENOSPC : EIO;
        return;
    }
    for (int nTry = 1; nTry <= kLogNameTries; ++nTry)
    {
        const std::string strTo = note.strFolder + "/" + NumberedCopyName(strName, nTry);
        const EDiskResult eMove = m_disk.Rename(strName, strTo);
        if (eMove == EDiskResult::Exists)
            continue;
        // A new copy may have taken the name since the look above (a sync tool names copies by the
        // second), or its writer written on in it: what was not read goes back beside the log, to be
        // taken in. (The move itself changes only the change time.)
        DiskFileId moved;
        if (eMove == EDiskResult::Ok && m_disk.Stat(strTo, moved) == EDiskResult::Ok &&
            (!moved.IsSameFile(id) || moved.nSize != id.nSize || moved.nModifiedNs != id.nModifiedNs))
        {
            m_disk.Rename(strTo, strName);
            note.eFate = ECopyFate::Waiting;
        }
        else if (eMove == EDiskResult::Ok)
        {
            note.eFate = ECopyFate::MovedAside;
            note.strMovedTo = strTo;
            m_disk.SyncFolder();
        }
        else
        {
            note.eFate = ECopyFate::NotMoved;
            note.nError = eMove == EDiskResult::Refused ? EPERM : EIO;
        }
        return;
    }
    note.eFate = ECopyFate::NotMoved;
    note.nError = EEXIST;
}
