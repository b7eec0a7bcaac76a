// One window per data file: a record lock on a small file beside the data file, which the system
// drops when the holding process ends, however it ends. The lock file stays empty and is never
// written: in a synchronised folder a file that changes would travel, and a sync tool that replaces
// it would leave the lock on a file that nobody opens any more.
// Beside it a second lock in a folder of the user's own (the runtime folder), named after the data
// file's folder and name: another user who may write the log's folder can spoil the lock there
// (a link, a file of theirs), but not this one, so this user's second start always finds the first.
#pragma once

#include <string>
#include <sys/types.h>

enum class ELockResult
{
    Locked,         // this process holds the lock until the object is destroyed
    HeldElsewhere,  // another process holds it, on this machine or on another one
    Unavailable,    // no lock can be taken here (a read-only folder, a file system without locks, a
                    // data file that is refused: a link that may not be followed, a pipe, a device)
    Unsafe,         // the lock file's name holds something else (a link, a pipe, a folder): perhaps
                    // planted by another user; it is never followed nor written
    Foreign         // the lock file is another user's and this user may not lock it: nobody holds it
                    // now, but this window cannot keep the log to itself
};

// Who holds the lock, as far as this machine can tell.
struct LockHolder
{
    pid_t nPid = 0;      // the holding process as the system reports it; 0 when it cannot tell
    dev_t nDevice = 0;   // the lock file the question was asked about
    ino_t nInode = 0;
};

// A process holds a record lock once, whatever number of descriptors it opens: two objects in one
// process do not exclude each other, and the program keeps one.
class CDataFileLock
{
public:
    CDataFileLock() = default;
    ~CDataFileLock();
    CDataFileLock(const CDataFileLock&) = delete;
    CDataFileLock& operator=(const CDataFileLock&) = delete;

    // Locks the data file, reached by this name through the links that may be followed (see
    // MayFollowLink). Neither creates nor touches the data file itself; the lock file beside it is
    // created when missing, and only beside a regular file or a name that does not exist yet.
    ELockResult Acquire(const std::string& strDataFile);
    // Drops the lock. The lock file beside the log stays: removing it would race with a start that
    // just opened it. The user's own is removed (a start checks that the name it locked still holds).
    void Release();
    // Whether the lock in the user's own folder is held: then this user's second start on the log
    // finds this window, whatever the lock beside the log gave.
    bool HoldsOwnLock() const { return m_nOwnFd >= 0; }

    // The data file after every link is followed, and the lock file beside it.
    const std::string& GetDataPath() const { return m_strDataPath; }
    const std::string& GetLockPath() const { return m_strLockPath; }
    // Filled when Acquire found the lock held elsewhere.
    const LockHolder& GetHolder() const { return m_holder; }

private:
    ELockResult TestHeld(int nFd);
    ELockResult AcquireBoth(const std::string& strDataFile);
    ELockResult AcquireOwn(const struct stat& folder, const std::string& strBase);

    int m_nFd = -1;
    int m_nOwnFd = -1;
    std::string m_strOwnPath;
    std::string m_strDataPath;
    std::string m_strLockPath;
    LockHolder m_holder;
};

// The absolute path that a name reaches: links followed as they may be (also a dangling last one),
// the folder resolved; empty when it cannot be resolved (a refused link, a link loop, a folder that
// is gone).
std::string ResolveDataPath(const std::string& strName);

// The lock file that belongs to a resolved data file path: a hidden file beside it.
std::string LockPathFor(const std::string& strDataPath);

// The folder for this user's own locks: $XDG_RUNTIME_DIR, else /tmp/vantrell-<uid> (made 0700);
// either only when it is a real folder of this user's that nobody else may write. Empty when neither is.
std::string OwnLockFolder();

// True when the holder is another process of this same program on this machine that has the lock
// file open: only such a process may be sent a signal. (Over a network file system the number the
// system reports may belong to a process on another machine.)
bool IsLocalHolderOfThisProgram(const LockHolder& holder);
