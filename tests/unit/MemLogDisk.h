// A tiny folder in memory behind the log engine's door, with a clock that moves only when a test
// says so, and a hook that lets another writer act right before any of the engine's calls.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "storage/LogDisk.h"

// Files are kept in a map from name to a shared SFile, so several names can stand for one file, as
// Link makes them; a file's identity is its inode number, not its name.
class CMemLogDisk : public ILogDisk
{
public:
    // The contents and stamps of one file; all the names that link to it share it, and so does a
    // follower.
    struct SFile
    {
        std::string strBytes;
        // Taken from m_nInodes, which Put raises before each use, so the first file gets 1 and no
        // file made by Put gets 0.
        unsigned long long nInode = 0;
        long long nModifiedNs = 0;
        // Touch sets both stamps, while RenameOver and Exchange move only this one, as a rename
        // leaves the contents as they are.
        long long nChangedNs = 0;
        // Read reports this as bWriterHoldsOpen; nothing in this class sets it, so a test sets it
        // through File().
        bool bHeldOpen = false;
    };

    // 1.7e9 seconds in nanoseconds, about 1.7e18, which fits in a long long; only Wait or a direct
    // assignment moves it.
    long long nNow = 1700000000LL * 1000000000LL;
    // When false, Exchange returns NotSupported before it looks at either name, so the engine's
    // path for a disk that cannot exchange can be run.
    bool bExchange = true;
    // Counts every Read, including those that return Missing or TooLarge and those a hook makes.
    int nReads = 0;
    // The id that ProcessId returns; IsProcessAlive is true only for this id.
    long nProcess = 100;
    // Called with the call's name ("Exchange", "Link", ...) before the engine's call runs.
    std::function<void(const std::string&)> before;

    // Another writer: a new file at the name (as a careful save renames one in), or bytes added to the
    // file that stands there.
    void Put(const std::string& strName, const std::string& strBytes)
    {
        // Each Put makes a new SFile with a fresh inode and replaces what stood at the name; other
        // names linked to the old file keep it, and a follower of the old file finds it Gone once
        // no name is left for it.
        auto pFile = std::make_shared<SFile>();
        pFile->strBytes = strBytes;
        pFile->nInode = ++m_nInodes;
        Touch(*pFile);
        m_files[strName] = pFile;
    }
    void Append(const std::string& strName, const std::string& strBytes)
    {
        // at() throws std::out_of_range when no file stands at the name.
        SFile& file = *m_files.at(strName);
        // The inode stays the same, while the size and both stamps change.
        file.strBytes += strBytes;
        Touch(file);
    }
    void RenameOver(const std::string& strFrom, const std::string& strTo)
    {
        // Unlike Rename, this replaces any file at the target without returning Exists.
        m_files[strTo] = m_files.at(strFrom);
        m_files.erase(strFrom);
        m_files[strTo]->nChangedNs = nNow;
    }
    std::shared_ptr<SFile> File(const std::string& strName) const
    {
        const auto it = m_files.find(strName);
        // A shared pointer into the map, so a caller can change the file in place; nullptr when
        // the name is absent.
        return it == m_files.end() ? nullptr : it->second;
    }
    // The "<missing>" text lets an assertion compare a file that is absent as a plain string.
    std::string Bytes(const std::string& strName) const { return File(strName) ? File(strName)->strBytes : "<missing>"; }
    // std::map keeps its keys sorted, so the names come back in byte order.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& file : m_files)
            names.push_back(file.first);
        return names;
    }
    void Wait(long long nNs = 1000000000LL) { nNow += nNs; }

    // Runs the hook first, then counts the read and looks up the file; a file larger than
    // nMaxBytes comes back TooLarge with its ids but without its bytes, so a 10-byte file with
    // nMaxBytes 10 still reads Ok.
    DiskRead Read(const std::string& strName, long long nMaxBytes) override
    {
        Before("Read");
        ++nReads;
        DiskRead read;
        const auto pFile = File(strName);
        if (!pFile)
        {
            read.eResult = EDiskResult::Missing;
            return read;
        }
        // The two ids are equal because no other writer can act during the read; the hook runs
        // only before the call.
        read.before = read.after = IdOf(*pFile);
        read.bWriterHoldsOpen = pFile->bHeldOpen;
        if (static_cast<long long>(pFile->strBytes.size()) > nMaxBytes)
        {
            read.eResult = EDiskResult::TooLarge;
            return read;
        }
        read.strBytes = pFile->strBytes;
        read.eResult = EDiskResult::Ok;
        return read;
    }
    EDiskResult Stat(const std::string& strName, DiskFileId& id) override
    {
        Before("Stat");
        const auto pFile = File(strName);
        if (!pFile)
            return EDiskResult::Missing;
        id = IdOf(*pFile);
        return EDiskResult::Ok;
    }
    // The third argument is ignored; WriteNew fails with Exists if any file stands at the name.
    EDiskResult WriteNew(const std::string& strName, const std::string& strBytes, const std::string&) override
    {
        Before("WriteNew");
        if (File(strName))
            return EDiskResult::Exists;
        Put(strName, strBytes);
        return EDiskResult::Ok;
    }
    // Keeps the file's inode, so every name linked to it sees the new bytes.
    EDiskResult WriteInPlace(const std::string& strName, const std::string& strBytes) override
    {
        Before("WriteInPlace");
        if (!File(strName))
            return EDiskResult::Missing;
        File(strName)->strBytes = strBytes;
        Touch(*File(strName));
        return EDiskResult::Ok;
    }
    EDiskResult Exchange(const std::string& strA, const std::string& strB) override
    {
        Before("Exchange");
        if (!bExchange)
            return EDiskResult::NotSupported;
        if (!File(strA) || !File(strB))
            return EDiskResult::Missing;
        // Swaps the shared pointers, so each name takes the other's file together with its inode;
        // both names exist here because of the check above.
        std::swap(m_files[strA], m_files[strB]);
        m_files[strA]->nChangedNs = m_files[strB]->nChangedNs = nNow;
        return EDiskResult::Ok;
    }
    EDiskResult Rename(const std::string& strFrom, const std::string& strTo) override
    {
        Before("Rename");
        if (!File(strFrom))
            return EDiskResult::Missing;
        if (File(strTo))
            return EDiskResult::Exists;
        // The target was checked to be free above, so RenameOver cannot replace a file here.
        RenameOver(strFrom, strTo);
        return EDiskResult::Ok;
    }
    EDiskResult Link(const std::string& strFrom, const std::string& strTo) override
    {
        Before("Link");
        if (!File(strFrom))
            return EDiskResult::Missing;
        if (File(strTo))
            return EDiskResult::Exists;
        // Both names now share one SFile, so a write through either name is seen by both, and
        // removing one name leaves the other in place; no stamp moves.
        m_files[strTo] = m_files[strFrom];
        return EDiskResult::Ok;
    }
    // Remembers the file at the name only if its inode matches id; otherwise nothing is followed.
    // Follow and FollowedFile do not run the hook.
    void Follow(const std::string& strName, const DiskFileId& id) override
    {
        m_pFollowed = File(strName);
        if (m_pFollowed && m_pFollowed->nInode != id.nInode)
            m_pFollowed = nullptr;
    }
    // Unknown when nothing is followed, Named while any name still points at the followed file,
    // and Gone when no name does.
    EFollowedFile FollowedFile() override
    {
        if (!m_pFollowed)
            return EFollowedFile::Unknown;
        for (const auto& file : m_files)
            if (file.second == m_pFollowed)
                return EFollowedFile::Named;
        return EFollowedFile::Gone;
    }
    EDiskResult Remove(const std::string& strName) override
    {
        Before("Remove");
        // erase returns the number of entries it removed, which is 0 or 1.
        return m_files.erase(strName) ? EDiskResult::Ok : EDiskResult::Missing;
    }
    EDiskResult SyncFolder() override { return EDiskResult::Ok; }
    // Lists only the direct children: "logs/a" is listed for "logs" but "logs/x/b" is not, and an
    // empty subfolder lists the top-level names that have no slash.
    std::vector<std::string> List(const std::string& strSubfolder) override
    {
        Before("List");
        std::vector<std::string> names;
        const std::string strPrefix = strSubfolder.empty() ? std::string() : strSubfolder + "/";
        for (const auto& file : m_files)
            if (file.first.compare(0, strPrefix.size(), strPrefix) == 0 &&
                file.first.find('/', strPrefix.size()) == std::string::npos)
                names.push_back(file.first.substr(strPrefix.size()));
        return names;
    }
    // Folders are not stored, so making one always succeeds.
    EDiskResult MakeFolder(const std::string&) override { return EDiskResult::Ok; }
    long long NowNs() override { return nNow; }
    long ProcessId() override { return nProcess; }
    bool IsProcessAlive(long nPid) override { return nPid == nProcess; }

private:
    void Before(const std::string& strCall)
    {
        // A hook that calls back into the disk does not run itself again.
        if (!before || m_bInHook)
            return;
        m_bInHook = true;
        // Works on a copy, so the callable stays alive even if the hook assigns a new before.
        auto hook = before;
        hook(strCall);
        m_bInHook = false;
    }
    void Touch(SFile& file) { file.nModifiedNs = file.nChangedNs = nNow; }
    static DiskFileId IdOf(const SFile& file)
    {
        DiskFileId id;
        // Every file reports the same device, so files differ only by inode.
        id.nDevice = 1;
        id.nInode = file.nInode;
        id.nSize = static_cast<long long>(file.strBytes.size());
        id.nModifiedNs = file.nModifiedNs;
        id.nChangedNs = file.nChangedNs;
        return id;
    }

    std::map<std::string, std::shared_ptr<SFile>> m_files;
    unsigned long long m_nInodes = 0;
    bool m_bInHook = false;

public:
    // Public so that CMemLogDoor can load its own followed file into this slot and read it back.
    std::shared_ptr<SFile> m_pFollowed;  // a door keeps its own
};

// One process's way into a shared in-memory folder: what a process follows is its own.
class CMemLogDoor : public ILogDisk
{
public:
    // Forwards each call to the shared disk; the door holds a reference, so the disk must outlive
    // it.
    explicit CMemLogDoor(CMemLogDisk& disk) : m_disk(disk) {}

    DiskRead Read(const std::string& strName, long long nMaxBytes) override { return m_disk.Read(strName, nMaxBytes); }
    EDiskResult Stat(const std::string& strName, DiskFileId& id) override { return m_disk.Stat(strName, id); }
    EDiskResult WriteNew(const std::string& strName, const std::string& strBytes, const std::string& strLike) override
    {
        return m_disk.WriteNew(strName, strBytes, strLike);
    }
    EDiskResult WriteInPlace(const std::string& strName, const std::string& strBytes) override
    {
        return m_disk.WriteInPlace(strName, strBytes);
    }
    EDiskResult Exchange(const std::string& strA, const std::string& strB) override { return m_disk.Exchange(strA, strB); }
    EDiskResult Rename(const std::string& strFrom, const std::string& strTo) override { return m_disk.Rename(strFrom, strTo); }
    EDiskResult Link(const std::string& strFrom, const std::string& strTo) override { return m_disk.Link(strFrom, strTo); }
    void Follow(const std::string& strName, const DiskFileId& id) override
    {
        m_disk.Follow(strName, id);
        // Takes the disk's result into the door's own slot, so a later Follow through another door
        // does not change it.
        m_pFollowed = m_disk.m_pFollowed;
    }
    EFollowedFile FollowedFile() override
    {
        // Loads this door's followed file into the disk before asking, so doors that follow
        // different files do not mix; the disk's slot keeps this door's file afterwards.
        m_disk.m_pFollowed = m_pFollowed;
        return m_disk.FollowedFile();
    }
    EDiskResult Remove(const std::string& strName) override { return m_disk.Remove(strName); }
    EDiskResult SyncFolder() override { return m_disk.SyncFolder(); }
    std::vector<std::string> List(const std::string& strSubfolder) override { return m_disk.List(strSubfolder); }
    EDiskResult MakeFolder(const std::string& strName) override { return m_disk.MakeFolder(strName); }
    long long NowNs() override { return m_disk.NowNs(); }
    long ProcessId() override { return m_disk.ProcessId(); }
    bool IsProcessAlive(long nPid) override { return m_disk.IsProcessAlive(nPid); }

private:
    CMemLogDisk& m_disk;
    std::shared_ptr<CMemLogDisk::SFile> m_pFollowed;
};
