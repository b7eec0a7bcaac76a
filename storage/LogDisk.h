// The one door through which the log engine touches the log's folder and the clock. The real door
// (CFolderDisk) works through the folder held open; tests put an in-memory folder and clock behind it,
// so that any interleaving of other writers, and any crash, can be played without waiting.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// What fstat of an open file tells, enough to see that it was replaced or written since.
struct DiskFileId
{
    unsigned long long nDevice = 0;
    unsigned long long nInode = 0;
    long long nSize = 0;
    long long nModifiedNs = 0;
    long long nChangedNs = 0;

    bool operator==(const DiskFileId& other) const
    {
        return nDevice == other.nDevice && nInode == other.nInode && nSize == other.nSize &&
               nModifiedNs == other.nModifiedNs && nChangedNs == other.nChangedNs;
    }
    bool operator!=(const DiskFileId& other) const { return !(*this == other); }
    // The same file, whatever was written to it since.
    bool IsSameFile(const DiskFileId& other) const { return nDevice == other.nDevice && nInode == other.nInode; }
};

// What became of a file the engine follows (ILogDisk::Follow).
enum class EFollowedFile
{
    Unknown,  // nothing is followed, or the system cannot tell
    Gone,     // no name reaches it any more: whatever took its place replaced it
    Named     // it still has a name somewhere: something moved it aside (a sync tool's conflict copy)
};

enum class EDiskResult
{
    Ok,
    Missing,       // no file of that name
    Exists,        // a file of that name is there already, and was left alone
    Refused,       // a link that may not be followed, or something that is no regular file
    TooLarge,      // larger than the limit the caller gave; not read
    NotSupported,  // the file system cannot do this (an exchange on FAT, say)
    NoSpace,
    Failed         // any other error; nErrno tells
};

// One whole read of one open file: the bytes, and the file's identity taken right before and right
// after the read (a write during the read shows as a difference).
struct DiskRead
{
    EDiskResult eResult = EDiskResult::Failed;
    std::string strBytes;
    DiskFileId before;
    DiskFileId after;
    bool bWriterHoldsOpen = false;  // some process has the file open for writing
    bool bStampsCoarse = false;     // FAT, network shares: the stamps may not show every change
    int nErrno = 0;
};

class ILogDisk
{
public:
    virtual ~ILogDisk() = default;

    // Names are relative to the log's folder: "kvl.dat", or one subfolder and a name in it
    // ("kvl.dat.conflicts/x.dat"). No operation follows a link that may not be followed.

    // Opens the file, reads it whole from its start and closes it. A file larger than nMaxBytes is
    // not read (TooLarge, with before telling its size).
    virtual DiskRead Read(const std::string& strName, long long nMaxBytes) = 0;
    virtual EDiskResult Stat(const std::string& strName, DiskFileId& id) = 0;
    // Keeps the file now at the name open, if it is the file id tells (else follows nothing), so that
    // FollowedFile can tell later whether it was replaced or only moved aside.
    virtual void Follow(const std::string& strName, const DiskFileId& id) { (void)strName; (void)id; }
    virtual EFollowedFile FollowedFile() { return EFollowedFile::Unknown; }
    // Whether another process has the file open for writing, as far as the system tells (a lease
    // on a file of this user's); false where nobody is known to.
    virtual bool IsHeldForWriting(const std::string& strName) { (void)strName; return false; }

    // Creates a new file (never over an existing name, never through a link), writes the bytes,
    // syncs and closes it. With strModeLike, the new file gets that file's permission bits and
    // group where it may. On any failure no file of that name is left.
    virtual EDiskResult WriteNew(const std::string& strName, const std::string& strBytes,
                                 const std::string& strModeLike = std::string()) = 0;
    // Writes over an existing file in place, synced: only where the folder takes no new file.
    // Not atomic.
    virtual EDiskResult WriteInPlace(const std::string& strName, const std::string& strBytes) = 0;

    // Swaps two names atomically (both must exist). NotSupported where the file system cannot.
    virtual EDiskResult Exchange(const std::string& strA, const std::string& strB) = 0;
    // Renames, never over an existing name (Exists then).
    virtual EDiskResult Rename(const std::string& strFrom, const std::string& strTo) = 0;
    // Gives the file a second name, never over an existing name (Exists then).
    virtual EDiskResult Link(const std::string& strFrom, const std::string& strTo) = 0;
    virtual EDiskResult Remove(const std::string& strName) = 0;
    // Makes the renames, links and removals so far durable.
    virtual EDiskResult SyncFolder() = 0;

    // The names of the regular files in the log's folder ("") or in one subfolder of it.
    virtual std::vector<std::string> List(const std::string& strSubfolder) = 0;
    virtual EDiskResult MakeFolder(const std::string& strName) = 0;

    // The wall clock, in nanoseconds, on the same scale as the stamps.
    virtual long long NowNs() = 0;

    // This process, and whether another one still runs: temporary names carry the process that made
    // them, and a file of a process that has gone was left behind by a run that ended mid-save.
    virtual long ProcessId() = 0;
    virtual bool IsProcessAlive(long nPid) = 0;
};
