// One machine's log folder held in memory, with its clock: what the engine's door and the other
// writers' models work on. The door (CMemoryDoor) lets the scheduler in before every call.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "storage/LogDisk.h"

struct SimInode
{
    std::string strBytes;
    long long nModifiedNs = 0;
    long long nChangedNs = 0;
    int nWriters = 0;  // holders of the file open for writing
    long long nHoleBytes = 0;  // a sparse file's size beyond its bytes: it takes no room, reads as zeros
    long long Size() const { return static_cast<long long>(strBytes.size()) + nHoleBytes; }
};

// Both machines' clocks run from one world time; each machine may be off by its own skew.
struct SimClock
{
    long long nWorldNs = 0;
};

class CMemoryDisk
{
public:
    CMemoryDisk(SimClock& clock, unsigned long long nDevice, long long nSkewNs = 0);

    // What the file system can do.
    bool m_bCoarseStamps = false;  // FAT: modification times in 2 s steps, no change time of its own
    bool m_bNoExchange = false;
    bool m_bNoLinkCounts = false;  // a share that cannot tell whether a file it holds open lost its name
    long long m_nCapacity = -1;    // bytes all files may hold; -1 without limit

    long long NowNs() const { return m_clock.nWorldNs + m_nSkewNs; }
    unsigned long long GetDevice() const { return m_nDevice; }

    // The operations, done at once. bDurable: the change survives a crash at once (other programs'
    // writes are taken as synced; the engine's renames wait for SyncFolder). As on a journalling file
    // system, the sync takes every change of names made before it along: none survives out of order.
    DiskRead ReadNow(const std::string& strName, long long nMaxBytes) const;
    EDiskResult Stat(const std::string& strName, DiskFileId& id) const;
    EDiskResult WriteNew(const std::string& strName, const std::string& strBytes, bool bDurable);
    EDiskResult WriteInPlace(const std::string& strName, const std::string& strBytes);
    EDiskResult Append(const std::string& strName, const std::string& strBytes);
    EDiskResult Truncate(const std::string& strName);
    EDiskResult Exchange(const std::string& strA, const std::string& strB, bool bDurable);
    // bOver: replaces an existing name, as rename(2) does; the engine's door never does.
    EDiskResult Rename(const std::string& strFrom, const std::string& strTo, bool bOver, bool bDurable);
    EDiskResult Link(const std::string& strFrom, const std::string& strTo, bool bDurable);
    EDiskResult Remove(const std::string& strName, bool bDurable);
    EDiskResult MakeFolder(const std::string& strName, bool bDurable);
    void SyncFolder();
    std::vector<std::string> List(const std::string& strSubfolder) const;

    // Holders open for writing, by the inode a name reaches now.
    uint64_t OpenForWriting(const std::string& strName);  // 0 when missing
    void CloseForWriting(uint64_t nInode);
    bool HasInode(uint64_t nInode) const { return m_inodes.count(nInode) != 0; }
    SimInode& GetInode(uint64_t nInode) { return m_inodes.at(nInode); }
    uint64_t InodeOf(const std::string& strName) const;  // 0 when missing
    bool HasName(uint64_t nInode) const;
    void TouchInode(uint64_t nInode);

    // A power cut, as far as the engine's work goes: names go back to what the last folder sync (and
    // the other writers, whose writes are durable) left. It comes between the other writers' writes.
    void Crash();
    // Whether the name reaches the file a power cut brought back in place of a later one: a sync tool
    // that saw the later one takes this older one for a new change.
    bool IsRolledBack(const std::string& strName) const;
    // Another writer's fsync of a file it wrote: as on a journalling file system, the changes of names
    // made before it (a rename that moved the file under the name the writer opened) go with it.
    void SyncWrittenFile() { SyncFolder(); }
    // Every file's name and bytes, top folder and subfolders.
    std::map<std::string, std::string> Files() const;
    long long UsedBytes() const;
    // Counts every change, so a check can skip a folder that stood still.
    uint64_t GetChangeCount() const { return m_nChanges; }

private:
    using NameMap = std::map<std::string, uint64_t>;

    static bool FolderOf(const std::string& strName, std::string& strFolder);
    bool FolderExists(const std::set<std::string>& folders, const std::string& strName) const;
    DiskFileId IdOf(uint64_t nInode) const;
    uint64_t NewInode(const std::string& strBytes);
    void Touch(SimInode& inode);
    void Changed(SimInode& inode);

    SimClock& m_clock;
    unsigned long long m_nDevice;
    long long m_nSkewNs;
    uint64_t m_nNextInode = 100;
    uint64_t m_nChanges = 0;
    std::map<uint64_t, SimInode> m_inodes;
    NameMap m_names;
    NameMap m_durableNames;
    NameMap m_rolledBack;  // names a power cut took back, and the file each came back to
    std::set<std::string> m_folders;
    std::set<std::string> m_durableFolders;
};

// What the scheduler does at each call the engine makes: let others take steps, or end the engine.
class ISimHook
{
public:
    virtual ~ISimHook() = default;
    // May throw SimKill: the engine's process ends at this call.
    virtual void OnDiskCall(const char* pszOp, const std::string& strName) = 0;
    virtual uint64_t Choose(uint64_t nCount) = 0;
    virtual bool IsProcessAlive(long nPid) = 0;
};

// Thrown through the engine when its process is killed; no std::exception, so that no handler of
// the engine's own takes it for an error.
struct SimKill
{
};

// One engine process's door to a machine's folder. After Kill, every call fails and lets nobody in:
// a dead process's destructors do not run on a real machine.
class CMemoryDoor : public ILogDisk
{
public:
    CMemoryDoor(CMemoryDisk& disk, ISimHook& hook, long nPid = 1) : m_disk(disk), m_hook(hook), m_nPid(nPid) {}
    void Kill() { m_bDead = true; }
    bool IsDead() const { return m_bDead; }

    DiskRead Read(const std::string& strName, long long nMaxBytes) override;
    EDiskResult Stat(const std::string& strName, DiskFileId& id) override;
    bool IsHeldForWriting(const std::string& strName) override;
    EDiskResult WriteNew(const std::string& strName, const std::string& strBytes,
                         const std::string& strModeLike = std::string()) override;
    EDiskResult WriteInPlace(const std::string& strName, const std::string& strBytes) override;
    EDiskResult Exchange(const std::string& strA, const std::string& strB) override;
    EDiskResult Rename(const std::string& strFrom, const std::string& strTo) override;
    EDiskResult Link(const std::string& strFrom, const std::string& strTo) override;
    EDiskResult Remove(const std::string& strName) override;
    EDiskResult SyncFolder() override;
    std::vector<std::string> List(const std::string& strSubfolder) override;
    EDiskResult MakeFolder(const std::string& strName) override;
    void Follow(const std::string& strName, const DiskFileId& id) override;
    EFollowedFile FollowedFile() override;
    long long NowNs() override;
    long ProcessId() override { return m_nPid; }
    bool IsProcessAlive(long nPid) override { return m_hook.IsProcessAlive(nPid); }

private:
    bool Enter(const char* pszOp, const std::string& strName);

    CMemoryDisk& m_disk;
    ISimHook& m_hook;
    long m_nPid;
    bool m_bDead = false;
    uint64_t m_nFollowed = 0;
};
