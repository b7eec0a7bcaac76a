// The in-memory folder: names to inodes, stamps from the machine's clock, and what a crash keeps.
#include "MemoryDisk.h"

#include <algorithm>

// The clock is shared by reference, so advancing the world time moves every disk's NowNs at once,
// each shifted by its own skew; nDevice is what every DiskFileId from this disk reports.
CMemoryDisk::CMemoryDisk(SimClock& clock, unsigned long long nDevice, long long nSkewNs)
    : m_clock(clock), m_nDevice(nDevice), m_nSkewNs(nSkewNs)
{
}

// Splits at the first slash only, so "sub/kvl.dat" gives "sub" and "a/b/c" gives "a"; a top-level
// name has no folder and returns false.
bool CMemoryDisk::FolderOf(const std::string& strName, std::string& strFolder)
{
    size_t nSlash = strName.find('/');
    if (nSlash == std::string::npos)
        return false;
    strFolder = strName.substr(0, nSlash);
    return true;
}

// A top-level name always passes; a nested name passes only if its first folder was made by
// MakeFolder and is in the given set.
bool CMemoryDisk::FolderExists(const std::set<std::string>& folders, const std::string& strName) const
{
    std::string strFolder;
    return !FolderOf(strName, strFolder) || folders.count(strFolder) != 0;
}

// The identity is read fresh from the inode each time, so size and stamps reflect the latest
// write; at() throws for an inode that was never made.
DiskFileId CMemoryDisk::IdOf(uint64_t nInode) const
{
    const SimInode& inode = m_inodes.at(nInode);
    DiskFileId id;
    id.nDevice = m_nDevice;
    id.nInode = nInode;
    id.nSize = inode.Size();
    id.nModifiedNs = inode.nModifiedNs;
    id.nChangedNs = inode.nChangedNs;
    return id;
}

// Both stamps move on a content change. With coarse stamps, a clock at 5,300,000,000 ns gives
// 5,300,000,000 / 2,000,000,000 = 2, times 2,000,000,000 = 4,000,000,000 for both times.
void CMemoryDisk::Touch(SimInode& inode)
{
    ++m_nChanges;
    long long nNow = NowNs();
    // FAT keeps modification times in two-second steps and no change time of its own.
    inode.nModifiedNs = m_bCoarseStamps ? nNow / 2000000000LL * 2000000000LL : nNow;
    inode.nChangedNs = m_bCoarseStamps ? inode.nModifiedNs : nNow;
}

// Used for name changes (rename, link, exchange): only the change time moves, and with coarse
// stamps nothing moves at all, though the change count still rises.
void CMemoryDisk::Changed(SimInode& inode)
{
    ++m_nChanges;
    if (!m_bCoarseStamps)
        inode.nChangedNs = NowNs();
}

void CMemoryDisk::TouchInode(uint64_t nInode)
{
    Touch(m_inodes.at(nInode));
}

// Inode numbers start at 100 and only grow, so 0 is never an inode and InodeOf can use it for a
// missing name.
uint64_t CMemoryDisk::NewInode(const std::string& strBytes)
{
    uint64_t nInode = m_nNextInode++;
    SimInode& inode = m_inodes[nInode];
    inode.strBytes = strBytes;
    Touch(inode);
    return nInode;
}

uint64_t CMemoryDisk::InodeOf(const std::string& strName) const
{
    auto it = m_names.find(strName);
    return it == m_names.end() ? 0 : it->second;
}

// Each inode reached by a current or a durable name counts once, so a linked file or one renamed
// since the last sync is not counted twice; removed inodes count nothing, and hole bytes are not
// counted.
long long CMemoryDisk::UsedBytes() const
{
    std::set<uint64_t> live;
    for (const auto& name : m_names)
        live.insert(name.second);
    for (const auto& name : m_durableNames)
        live.insert(name.second);
    long long nUsed = 0;
    for (uint64_t nInode : live)
        nUsed += static_cast<long long>(m_inodes.at(nInode).strBytes.size());
    return nUsed;
}

// The read is instant here, so before and after are the same identity; a missing file leaves both
// at their defaults.
DiskRead CMemoryDisk::ReadNow(const std::string& strName, long long nMaxBytes) const
{
    DiskRead read;
    uint64_t nInode = InodeOf(strName);
    if (nInode == 0)
    {
        read.eResult = EDiskResult::Missing;
        return read;
    }
    const SimInode& inode = m_inodes.at(nInode);
    read.before = read.after = IdOf(nInode);
    read.bWriterHoldsOpen = inode.nWriters > 0;
    read.bStampsCoarse = m_bCoarseStamps;
    // The limit is checked against Size, which includes hole bytes, so a sparse file can be
    // TooLarge while its stored bytes are few.
    if (inode.Size() > nMaxBytes)
    {
        read.eResult = EDiskResult::TooLarge;
        return read;
    }
    read.strBytes = inode.strBytes;
    read.eResult = EDiskResult::Ok;
    return read;
}

EDiskResult CMemoryDisk::Stat(const std::string& strName, DiskFileId& id) const
{
    uint64_t nInode = InodeOf(strName);
    if (nInode == 0)
        return EDiskResult::Missing;
    id = IdOf(nInode);
    return EDiskResult::Ok;
}

EDiskResult CMemoryDisk::WriteNew(const std::string& strName, const std::string& strBytes, bool bDurable)
{
    if (m_names.count(strName))
        return EDiskResult::Exists;
    if (!FolderExists(m_folders, strName))
        return EDiskResult::Missing;
    // A capacity of -1 skips the check. With capacity 100 and 90 bytes used, 20 new bytes make 110
    // > 100, so NoSpace.
    if (m_nCapacity >= 0 && UsedBytes() + static_cast<long long>(strBytes.size()) > m_nCapacity)
        return EDiskResult::NoSpace;
    uint64_t nInode = NewInode(strBytes);
    m_names[strName] = nInode;
    // The sync snapshots every name and folder, not only this one, so earlier unsynced renames
    // become durable too.
    if (bDurable)
        SyncFolder();
    return EDiskResult::Ok;
}

EDiskResult CMemoryDisk::WriteInPlace(const std::string& strName, const std::string& strBytes)
{
    uint64_t nInode = InodeOf(strName);
    if (nInode == 0)
        return EDiskResult::Missing;
    SimInode& inode = m_inodes.at(nInode);
    // The old bytes are replaced, so they come off the total: 90 used with a 30-byte file, written
    // as 35 bytes, gives 90 - 30 + 35 = 95.
    if (m_nCapacity >= 0 &&
        UsedBytes() - static_cast<long long>(inode.strBytes.size()) + static_cast<long long>(strBytes.size()) >
            m_nCapacity)
        return EDiskResult::NoSpace;
    inode.strBytes = strBytes;
    Touch(inode);
    return EDiskResult::Ok;
}

EDiskResult CMemoryDisk::Append(const std::string& strName, const std::string& strBytes)
{
    uint64_t nInode = InodeOf(strName);
    if (nInode == 0)
        return EDiskResult::Missing;
    if (m_nCapacity >= 0 && UsedBytes() + static_cast<long long>(strBytes.size()) > m_nCapacity)
        return EDiskResult::NoSpace;
    SimInode& inode = m_inodes.at(nInode);
    inode.strBytes += strBytes;
    Touch(inode);
    return EDiskResult::Ok;
}

// Only the stored bytes are emptied; hole bytes stay, so Size can remain above zero.
EDiskResult CMemoryDisk::Truncate(const std::string& strName)
{
    uint64_t nInode = InodeOf(strName);
    if (nInode == 0)
        return EDiskResult::Missing;
    SimInode& inode = m_inodes.at(nInode);
    inode.strBytes.clear();
    Touch(inode);
    return EDiskResult::Ok;
}

EDiskResult CMemoryDisk::Exchange(const std::string& strA, const std::string& strB, bool bDurable)
{
    if (m_bNoExchange)
        return EDiskResult::NotSupported;
    auto itA = m_names.find(strA);
    auto itB = m_names.find(strB);
    if (itA == m_names.end() || itB == m_names.end())
        return EDiskResult::Missing;
    // The names trade inodes; each file keeps its own bytes and modified time, and only the change
    // times move.
    std::swap(itA->second, itB->second);
    Changed(m_inodes.at(itA->second));
    Changed(m_inodes.at(itB->second));
    if (bDurable)
        SyncFolder();
    return EDiskResult::Ok;
}

EDiskResult CMemoryDisk::Rename(const std::string& strFrom, const std::string& strTo, bool bOver, bool bDurable)
{
    auto itFrom = m_names.find(strFrom);
    if (itFrom == m_names.end() || !FolderExists(m_folders, strTo))
        return EDiskResult::Missing;
    // A rename onto itself succeeds without stamping or counting a change.
    if (strFrom == strTo)
        return EDiskResult::Ok;
    if (!bOver && m_names.count(strTo))
        return EDiskResult::Exists;
    uint64_t nInode = itFrom->second;
    // With bOver, the assignment drops the old target's name; its inode stays in the map with
    // whatever bytes it had.
    m_names.erase(itFrom);
    m_names[strTo] = nInode;
    Changed(m_inodes.at(nInode));
    if (bDurable)
        SyncFolder();
    return EDiskResult::Ok;
}

EDiskResult CMemoryDisk::Link(const std::string& strFrom, const std::string& strTo, bool bDurable)
{
    auto itFrom = m_names.find(strFrom);
    if (itFrom == m_names.end() || !FolderExists(m_folders, strTo))
        return EDiskResult::Missing;
    if (m_names.count(strTo))
        return EDiskResult::Exists;
    // Both names now reach one inode, so a write through either is seen through both, and HasName
    // holds while either remains.
    m_names[strTo] = itFrom->second;
    Changed(m_inodes.at(itFrom->second));
    if (bDurable)
        SyncFolder();
    return EDiskResult::Ok;
}

EDiskResult CMemoryDisk::Remove(const std::string& strName, bool bDurable)
{
    // The change count rises even when the name is missing; the removed inode stays in the map, so
    // a holder following it can still reach it.
    ++m_nChanges;
    if (!m_names.erase(strName))
        return EDiskResult::Missing;
    if (bDurable)
        SyncFolder();
    return EDiskResult::Ok;
}

EDiskResult CMemoryDisk::MakeFolder(const std::string& strName, bool bDurable)
{
    ++m_nChanges;
    // Parent folders are not checked, and a folder cannot take a name a file already has.
    if (m_folders.count(strName) || m_names.count(strName))
        return EDiskResult::Exists;
    m_folders.insert(strName);
    if (bDurable)
        SyncFolder();
    return EDiskResult::Ok;
}

// A later Crash returns names and folders to exactly this snapshot.
void CMemoryDisk::SyncFolder()
{
    m_durableNames = m_names;
    m_durableFolders = m_folders;
}

// Names come back without the prefix and in sorted order; for names "a", "sub/b" and "sub/c/d",
// List("sub") gives only "b", and List("") only "a". Folders with no files do not show.
std::vector<std::string> CMemoryDisk::List(const std::string& strSubfolder) const
{
    std::vector<std::string> names;
    std::string strPrefix = strSubfolder.empty() ? std::string() : strSubfolder + "/";
    for (const auto& name : m_names)
    {
        if (name.first.compare(0, strPrefix.size(), strPrefix) != 0)
            continue;
        std::string strRest = name.first.substr(strPrefix.size());
        if (strRest.find('/') == std::string::npos)
            names.push_back(strRest);
    }
    return names;
}

// The count sits on the inode, not the name, so it follows the file through a rename; a missing
// name counts nothing and returns 0.
uint64_t CMemoryDisk::OpenForWriting(const std::string& strName)
{
    uint64_t nInode = InodeOf(strName);
    if (nInode != 0)
        m_inodes.at(nInode).nWriters++;
    return nInode;
}

void CMemoryDisk::CloseForWriting(uint64_t nInode)
{
    SimInode& inode = m_inodes.at(nInode);
    // The count stops at zero, so an extra close does no harm.
    if (inode.nWriters > 0)
        inode.nWriters--;
}

void CMemoryDisk::Crash()
{
    ++m_nChanges;
    // Before restoring, each current name the crash will undo is recorded: 0 if it was never
    // durable (it vanishes), else the inode it returns to. Durable names removed since simply come
    // back, unrecorded; bytes written into inodes are not undone.
    for (const auto& name : m_names)
    {
        auto itDurable = m_durableNames.find(name.first);
        if (itDurable == m_durableNames.end())
            m_rolledBack[name.first] = 0;
        else if (itDurable->second != name.second)
            m_rolledBack[name.first] = itDurable->second;
    }
    m_names = m_durableNames;
    m_folders = m_durableFolders;
}

bool CMemoryDisk::IsRolledBack(const std::string& strName) const
{
    auto it = m_rolledBack.find(strName);
    // For a name recorded as 0, InodeOf also gives 0 while it stays absent, so it counts as rolled
    // back until something recreates it.
    return it != m_rolledBack.end() && it->second == InodeOf(strName);
}

std::map<std::string, std::string> CMemoryDisk::Files() const
{
    std::map<std::string, std::string> files;
    // A linked inode appears once under each of its names.
    for (const auto& name : m_names)
        files[name.first] = m_inodes.at(name.second).strBytes;
    return files;
}

// The door: the scheduler comes in first, then the call is done on the folder.

bool CMemoryDisk::HasName(uint64_t nInode) const
{
    // A linear scan over all names; it finds the inode under any name, so a renamed file still
    // counts as named.
    for (const auto& name : m_names)
        if (name.second == nInode)
            return true;
    return false;
}

bool CMemoryDoor::Enter(const char* pszOp, const std::string& strName)
{
    // The check runs both before and after the hook, since the hook may run other actors that kill
    // this process; the hook may also throw SimKill through here.
    if (m_bDead)
        return false;
    m_hook.OnDiskCall(pszOp, strName);
    return !m_bDead;
}

DiskRead CMemoryDoor::Read(const std::string& strName, long long nMaxBytes)
{
    DiskRead failed;
    // Every failure from a dead process returns this same result, with nErrno 5 and the default
    // result.
    failed.nErrno = 5;
    if (!Enter("Read", strName))
        return failed;
    // The inode is taken before the read so the middle step compares the same file, even if a
    // rename moves the name in between.
    uint64_t nInode = m_disk.InodeOf(strName);
    DiskRead read = m_disk.ReadNow(strName, nMaxBytes);
    if (read.eResult != EDiskResult::Ok)
        return read;
    // The read takes time: others may write while it runs, and the bytes it gets are then the start
    // of the old and the rest of the new, as a read(2) in pieces would.
    std::string strOld = read.strBytes;
    if (!Enter("Read(middle)", strName))
        return failed;
    const SimInode& inode = m_disk.GetInode(nInode);
    if (inode.strBytes != strOld)
    {
        // The hook picks the cut among old size plus one positions. Old "ABCDE", new "ABXYZW", cut
        // 4: "ABCD" + "ZW" gives "ABCDZW"; with new "AB" and cut 3, only "ABC" remains.
        size_t nCut = static_cast<size_t>(m_hook.Choose(strOld.size() + 1));
        read.strBytes = strOld.substr(0, nCut) + (nCut < inode.strBytes.size() ? inode.strBytes.substr(nCut) : "");
    }
    // After reflects the file once the read ends, so the caller can see a change by comparing it
    // with before.
    read.after.nSize = inode.Size();
    read.after.nModifiedNs = inode.nModifiedNs;
    read.after.nChangedNs = inode.nChangedNs;
    read.bWriterHoldsOpen = read.bWriterHoldsOpen || inode.nWriters > 0;
    return read;
}

EDiskResult CMemoryDoor::Stat(const std::string& strName, DiskFileId& id)
{
    if (!Enter("Stat", strName))
        return EDiskResult::Failed;
    return m_disk.Stat(strName, id);
}

void CMemoryDoor::Follow(const std::string& strName, const DiskFileId& id)
{
    // Cleared first, so a failed or mismatched Follow leaves nothing followed; only device and
    // inode are compared, not size or stamps.
    m_nFollowed = 0;
    if (!Enter("Follow", strName))
        return;
    const uint64_t nInode = m_disk.InodeOf(strName);
    if (nInode != 0 && nInode == id.nInode && m_disk.GetDevice() == id.nDevice)
        m_nFollowed = nInode;
}

EFollowedFile CMemoryDoor::FollowedFile()
{
    // Short-circuit order matters: with nothing followed the hook is not entered; a killed process
    // or a disk without link counts gives Unknown.
    if (m_nFollowed == 0 || !Enter("FollowedFile", std::string()) || m_disk.m_bNoLinkCounts)
        return EFollowedFile::Unknown;
    return m_disk.HasName(m_nFollowed) ? EFollowedFile::Named : EFollowedFile::Gone;
}

bool CMemoryDoor::IsHeldForWriting(const std::string& strName)
{
    if (!Enter("IsHeldForWriting", strName))
        return false;
    const uint64_t nInode = m_disk.InodeOf(strName);
    return nInode != 0 && m_disk.GetInode(nInode).nWriters > 0;
}

EDiskResult CMemoryDoor::WriteNew(const std::string& strName, const std::string& strBytes, const std::string&)
{
    if (!Enter("WriteNew", strName))
        return EDiskResult::Failed;
    // The mode argument is ignored, and engine writes are never durable on their own: a crash
    // before SyncFolder takes the name back.
    return m_disk.WriteNew(strName, strBytes, false);
}

EDiskResult CMemoryDoor::WriteInPlace(const std::string& strName, const std::string& strBytes)
{
    if (!Enter("WriteInPlace", strName))
        return EDiskResult::Failed;
    return m_disk.WriteInPlace(strName, strBytes);
}

EDiskResult CMemoryDoor::Exchange(const std::string& strA, const std::string& strB)
{
    if (!Enter("Exchange", strA + " " + strB))
        return EDiskResult::Failed;
    return m_disk.Exchange(strA, strB, false);
}

EDiskResult CMemoryDoor::Rename(const std::string& strFrom, const std::string& strTo)
{
    if (!Enter("Rename", strFrom + " " + strTo))
        return EDiskResult::Failed;
    // The engine's rename never replaces an existing name, so a taken target gives Exists.
    return m_disk.Rename(strFrom, strTo, false, false);
}

EDiskResult CMemoryDoor::Link(const std::string& strFrom, const std::string& strTo)
{
    if (!Enter("Link", strFrom + " " + strTo))
        return EDiskResult::Failed;
    return m_disk.Link(strFrom, strTo, false);
}

EDiskResult CMemoryDoor::Remove(const std::string& strName)
{
    if (!Enter("Remove", strName))
        return EDiskResult::Failed;
    return m_disk.Remove(strName, false);
}

EDiskResult CMemoryDoor::SyncFolder()
{
    if (!Enter("SyncFolder", std::string()))
        return EDiskResult::Failed;
    m_disk.SyncFolder();
    return EDiskResult::Ok;
}

std::vector<std::string> CMemoryDoor::List(const std::string& strSubfolder)
{
    // A dead process gets an empty list, which looks the same as an empty folder.
    if (!Enter("List", strSubfolder))
        return {};
    return m_disk.List(strSubfolder);
}

EDiskResult CMemoryDoor::MakeFolder(const std::string& strName)
{
    if (!Enter("MakeFolder", strName))
        return EDiskResult::Failed;
    return m_disk.MakeFolder(strName, false);
}

long long CMemoryDoor::NowNs()
{
    // The clock is read often; it lets others in too, since time passing is what they wait for.
    if (!m_bDead)
        m_hook.OnDiskCall("NowNs", std::string());
    return m_disk.NowNs();
}
