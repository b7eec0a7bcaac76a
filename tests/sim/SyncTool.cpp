// The sync tool's passes.
#include "SyncTool.h"

#include <cstdio>
#include <ctime>
#include <set>

namespace
{
const char* const DEVICES[2] = {"AAAAAAA", "BBBBBBB"};
// The sync tool takes a file only once it has stood still this long, and never one held open.
const long long SETTLED_NS = 1000000000LL;
}  // namespace

std::string SyncConflictName(long long nNowNs, const char* pszDevice)
{
    time_t nSeconds = static_cast<time_t>(nNowNs / 1000000000LL);
    struct tm parts = {};
    gmtime_r(&nSeconds, &parts);
    char szName[80];
    std::snprintf(szName, sizeof szName, "kvl.sync-conflict-%04d%02d%02d-%02d%02d%02d-%s.dat", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, pszDevice);
    return szName;
}

bool CSyncTool::IsSynced(const std::string& strName)
{
    return strName == "kvl.dat" || strName.compare(0, 18, "kvl.sync-conflict-") == 0;
}

bool CSyncTool::CopyAcross(CSimWorld& world, size_t nFrom, size_t nTo, const std::string& strName)
{
    CMemoryDisk& from = world.Disk(m_nMachines[nFrom]);
    CMemoryDisk& to = world.Disk(m_nMachines[nTo]);
    uint64_t nSource = from.InodeOf(strName);
    const std::string strTemp = ".syncthing." + strName + ".tmp";
    to.Remove(strTemp, true);
    if (to.WriteNew(strTemp, from.GetInode(nSource).strBytes, true) != EDiskResult::Ok)
        return false;
    uint64_t nCopy = to.InodeOf(strTemp);
    to.GetInode(nCopy).nModifiedNs = from.GetInode(nSource).nModifiedNs;
    to.GetInode(nCopy).nHoleBytes = from.GetInode(nSource).nHoleBytes;
    return to.Rename(strTemp, strName, true, true) == EDiskResult::Ok;
}

std::string CSyncTool::TakeRollback(CSimWorld& world, size_t nFrom, const std::string& strName,
                                    const std::optional<std::string>& base, const std::optional<std::string>& source)
{
    // A power cut took the source's file back to an older one after this tool had seen the later one,
    // as Syncthing would have scanned it: the older one spreads as a new change, and what it lacks is
    // deleted there, whoever wrote it. No program on the other machine can tell that from a deletion.
    if (!base || !world.Disk(m_nMachines[nFrom]).IsRolledBack(strName))
        return {};
    std::set<std::string> kept = source ? DescriptionsIn(*source) : std::set<std::string>();
    std::string strGone;
    for (const std::string& strDescription : DescriptionsIn(*base))
        if (!kept.count(strDescription) && world.Ledger().IsLive(strDescription))
        {
            world.Ledger().Delete(strDescription);
            strGone += (strGone.empty() ? "" : ", ") + strDescription;
        }
    return strGone.empty() ? std::string() : " (a power cut took it back: " + strGone + " deleted by it)";
}

std::string CSyncTool::SyncOne(CSimWorld& world, const std::string& strName)
{
    std::optional<std::string> sides[2];
    for (int i = 0; i < 2; ++i)
    {
        CMemoryDisk& disk = world.Disk(m_nMachines[i]);
        uint64_t nInode = disk.InodeOf(strName);
        if (nInode == 0)
            continue;
        const SimInode& inode = disk.GetInode(nInode);
        if (inode.nWriters > 0 || disk.NowNs() - inode.nModifiedNs < SETTLED_NS)
            return {};  // not yet: it may still be written
        sides[i] = inode.strBytes;
    }
    std::optional<std::string>& base = m_base[strName];
    if (sides[0] == sides[1])
    {
        base = sides[0];
        return {};
    }
    bool bChanged[2] = {sides[0] != base, sides[1] != base};
    if (!bChanged[0] || !bChanged[1])
    {
        int nFrom = bChanged[0] ? 0 : 1;
        int nTo = 1 - nFrom;
        if (sides[nFrom] && !CopyAcross(world, nFrom, nTo, strName))
            return {};
        if (!sides[nFrom])
            world.Disk(m_nMachines[nTo]).Remove(strName, true);
        const std::string strRollback = TakeRollback(world, nFrom, strName, base, sides[nFrom]);
        base = sides[nFrom];
        return std::string(sides[nFrom] ? "copies " : "removes ") + strName + (nFrom == 0 ? " A->B" : " B->A") +
               strRollback;
    }
    // Changed on both sides. A deletion loses against a change; otherwise the newer file wins and the
    // older becomes a conflict copy on its side.
    int nWinner;
    if (!sides[0] || !sides[1])
        nWinner = sides[0] ? 0 : 1;
    else
    {
        long long nTime[2];
        for (int i = 0; i < 2; ++i)
        {
            CMemoryDisk& disk = world.Disk(m_nMachines[i]);
            nTime[i] = disk.GetInode(disk.InodeOf(strName)).nModifiedNs;
        }
        nWinner = nTime[0] > nTime[1] ? 0 : 1;
    }
    int nLoser = 1 - nWinner;
    std::string strWhat;
    if (sides[nLoser])
    {
        CMemoryDisk& loser = world.Disk(m_nMachines[nLoser]);
        std::string strConflict = SyncConflictName(loser.NowNs(), DEVICES[nLoser]);
        if (loser.Rename(strName, strConflict, false, true) != EDiskResult::Ok)
            return {};
        strWhat = ", " + std::string(DEVICES[nLoser]) + "'s kept as " + strConflict;
    }
    // Where the copy fails the loser's side has no file of that name now, and the next pass brings it.
    if (!CopyAcross(world, nWinner, nLoser, strName))
        return "conflict on " + strName + strWhat + "; the copy waits for room";
    base = sides[nWinner];
    return "conflict on " + strName + ": keeps " + DEVICES[nWinner] + "'s" + strWhat;
}

std::string CSyncTool::Step(CSimWorld& world)
{
    if (!m_bOnline)
        return {};
    std::set<std::string> names;
    for (size_t nMachine : m_nMachines)
        for (const std::string& strName : world.Disk(nMachine).List(std::string()))
            if (IsSynced(strName))
                names.insert(strName);
    for (const auto& base : m_base)
        names.insert(base.first);
    std::string strDone;
    for (const std::string& strName : names)
    {
        std::string strOne = SyncOne(world, strName);
        if (!strOne.empty())
            strDone += (strDone.empty() ? "" : "; ") + strOne;
    }
    return strDone;
}

bool CSyncTool::IsInStep(CSimWorld& world) const
{
    std::map<std::string, std::string> sides[2];
    for (int i = 0; i < 2; ++i)
        for (const auto& file : world.Disk(m_nMachines[i]).Files())
            if (IsSynced(file.first))
                sides[i].insert(file);
    return sides[0] == sides[1];
}
