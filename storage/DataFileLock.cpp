// The data file's lock: a POSIX record lock (fcntl), which the system drops with the process and
// which network file systems carry between machines. The data file itself cannot hold it: every save
// replaces it by a rename, so each save would make a new file that nobody has locked.
#include "storage/DataFileLock.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "storage/FilePath.h"

namespace
{
// The whole file, as a lock that conflicts with any other.
struct flock WholeFile(short nType)
{
    struct flock lock = {};
    lock.l_type = nType;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return lock;
}

std::string ExecutableOf(const std::string& strProcess)
{
    std::string strTarget;
    return ReadLink("/proc/" + strProcess + "/exe", strTarget) ? strTarget : std::string();
}

// Whether the process has this file open; false when its descriptors cannot be seen.
bool HasFileOpen(const std::string& strProcess, dev_t nDevice, ino_t nInode)
{
    const std::string strFolder = "/proc/" + strProcess + "/fd";
    DIR* pDir = opendir(strFolder.c_str());
    if (!pDir)
        return false;
    bool bFound = false;
    while (const dirent* pEntry = readdir(pDir))
    {
        struct stat st;
        if (pEntry->d_name[0] != '.' && stat((strFolder + "/" + pEntry->d_name).c_str(), &st) == 0 &&
            st.st_dev == nDevice && st.st_ino == nInode)
        {
            bFound = true;
            break;
        }
    }
    closedir(pDir);
    return bFound;
}

// A real folder (not a link) of this user's that nobody else may write.
bool IsOwnPrivateFolder(const std::string& strPath)
{
    struct stat st;
    return !strPath.empty() && strPath[0] == '/' && lstat(strPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == geteuid() && (st.st_mode & 022) == 0;
}

// The same for every build and every run (FNV-1a), unlike std::hash.
unsigned long long NameHash(const std::string& strName)
{
    unsigned long long nHash = 14695981039346656037ULL;
    for (unsigned char c : strName)
        nHash = (nHash ^ c) * 1099511628211ULL;
    return nHash;
}

// The data file's inode changes with every save (a rename), its folder's does not.
std::string OwnLockName(const struct stat& folder, const std::string& strBase)
{
    return "vantrell-" + std::to_string(static_cast<unsigned long long>(folder.st_dev)) + "-" +
           std::to_string(static_cast<unsigned long long>(folder.st_ino)) + "-" + std::to_string(NameHash(strBase)) +
           ".lock";
}
}  // namespace

std::string OwnLockFolder()
{
    const char* pszRuntime = std::getenv("XDG_RUNTIME_DIR");
    if (pszRuntime && IsOwnPrivateFolder(pszRuntime))
        return pszRuntime;
    // Someone else may have taken this name in /tmp first: then it is not used.
    const std::string strFolder = "/tmp/vantrell-" + std::to_string(geteuid());
    if (mkdir(strFolder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::string();
    return IsOwnPrivateFolder(strFolder) ? strFolder : std::string();
}

std::string ResolveDataPath(const std::string& strName)
{
    CResolvedName data;
    if (!data.Resolve(strName))
        return std::string();
    const std::string& strBase = data.GetBaseName();
    if (strBase.empty() || strBase == "." || strBase == "..")
        return std::string();
    return data.GetPath();
}

std::string LockPathFor(const std::string& strDataPath)
{
    const std::string strFolder = DirectoryOf(strDataPath);
    return (strFolder == "/" ? "" : strFolder) + "/." + BaseNameOf(strDataPath) + ".lock";
}

bool IsLocalHolderOfThisProgram(const LockHolder& holder)
{
    if (holder.nPid <= 0 || holder.nPid == getpid())
        return false;
    const std::string strProcess = std::to_string(holder.nPid);
    const std::string strOwn = ExecutableOf("self");
    if (strOwn.empty() || ExecutableOf(strProcess) != strOwn)
        return false;
    return HasFileOpen(strProcess, holder.nDevice, holder.nInode);
}

CDataFileLock::~CDataFileLock()
{
    Release();
}

void CDataFileLock::Release()
{
    if (m_nOwnFd >= 0)
    {
        // Removed while still locked: a start that opened it meanwhile sees the name gone and retries.
        unlink(m_strOwnPath.c_str());
        close(m_nOwnFd);
        m_nOwnFd = -1;
        m_strOwnPath.clear();
    }
    if (m_nFd < 0)
        return;
    close(m_nFd);  // the lock goes with it
    m_nFd = -1;
}

ELockResult CDataFileLock::AcquireOwn(const struct stat& folder, const std::string& strBase)
{
    const std::string strFolder = OwnLockFolder();
    if (strFolder.empty())
        return ELockResult::Unavailable;
    // Checked again as opened: the name could have been swapped since.
    const int nFolder = open(strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat own;
    if (nFolder < 0 || fstat(nFolder, &own) != 0 || own.st_uid != geteuid() || (own.st_mode & 022) != 0)
    {
        if (nFolder >= 0)
            close(nFolder);
        return ELockResult::Unavailable;
    }
    const std::string strName = OwnLockName(folder, strBase);
    ELockResult eResult = ELockResult::Unavailable;
    for (int nTry = 0; nTry < 5; ++nTry)
    {
        const int nFd = openat(nFolder, strName.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        struct stat st;
        if (nFd < 0 || fstat(nFd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid())
        {
            if (nFd >= 0)
                close(nFd);
            eResult = ELockResult::Unavailable;
            break;
        }
        struct flock lock = WholeFile(F_WRLCK);
        if (fcntl(nFd, F_SETLK, &lock) == 0)
        {
            // The holder before may have removed the name between our open and our lock.
            struct stat named;
            if (fstatat(nFolder, strName.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == st.st_dev &&
                named.st_ino == st.st_ino)
            {
                m_nOwnFd = nFd;
                m_strOwnPath = strFolder + "/" + strName;
                eResult = ELockResult::Locked;
                break;
            }
            close(nFd);
            continue;
        }
        if (errno != EACCES && errno != EAGAIN && errno != EINTR)
        {
            close(nFd);
            eResult = ELockResult::Unavailable;
            break;
        }
        eResult = TestHeld(nFd);
        close(nFd);
        if (eResult == ELockResult::HeldElsewhere)
            break;
    }
    close(nFolder);
    return eResult;
}

ELockResult CDataFileLock::Acquire(const std::string& strDataFile)
{
    Release();
    const ELockResult eResult = AcquireBoth(strDataFile);
    if (eResult == ELockResult::HeldElsewhere)
        Release();
    return eResult;
}

ELockResult CDataFileLock::AcquireBoth(const std::string& strDataFile)
{
    m_holder = LockHolder();
    m_strDataPath.clear();
    m_strLockPath.clear();
    CResolvedName data;
    if (!data.Resolve(strDataFile))
        return ELockResult::Unavailable;
    const std::string& strBase = data.GetBaseName();
    if (strBase.empty() || strBase == "." || strBase == "..")
        return ELockResult::Unavailable;
    m_strDataPath = data.GetPath();
    m_strLockPath = LockPathFor(m_strDataPath);
    // Such a data file is refused when it is opened; a lock beside it would be a file created in a
    // place that is not the log's (beside a link to /dev/zero: in /dev).
    if (data.Exists() && !S_ISREG(data.GetStat().st_mode))
        return ELockResult::Unavailable;
    // This user's own lock first: what stands beside the log cannot keep it from finding a window.
    struct stat folder;
    if (fstat(data.GetFolder(), &folder) == 0 && AcquireOwn(folder, strBase) == ELockResult::HeldElsewhere)
        return ELockResult::HeldElsewhere;

    // Never through a link, and whatever is created is new (O_EXCL): the lock file may lie in a
    // shared folder, where a planted link could lead anywhere.
    const int nFolder = data.GetFolder();
    const std::string strLockName = "." + strBase + ".lock";
    const int nFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int nFd = -1;
    bool bWritable = false;
    for (int nTry = 0; nTry < 3 && nFd < 0; ++nTry)
    {
        nFd = openat(nFolder, strLockName.c_str(), O_RDWR | nFlags);
        if (nFd < 0 && errno == ENOENT)
        {
            nFd = openat(nFolder, strLockName.c_str(), O_RDWR | O_CREAT | O_EXCL | nFlags, 0666);
            if (nFd < 0 && errno == EEXIST)
                continue;  // someone made it just now: open theirs
            // Whoever may write the log may lock it: a shared log's lock must not be this user's alone.
            if (nFd >= 0 && data.Exists())
                fchmod(nFd, data.GetStat().st_mode & 0666);
        }
        bWritable = nFd >= 0;
        if (nFd < 0 && errno == ELOOP)
            return ELockResult::Unsafe;
        // Someone else's lock file, or a read-only folder: it can still tell whether the log is open.
        if (nFd < 0)
            nFd = openat(nFolder, strLockName.c_str(), O_RDONLY | nFlags);
        if (nFd < 0)
            return errno == ELOOP ? ELockResult::Unsafe : ELockResult::Unavailable;
    }
    if (nFd < 0)
        return ELockResult::Unavailable;
    struct stat st;
    if (fstat(nFd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        close(nFd);
        return ELockResult::Unsafe;
    }
    fcntl(nFd, F_SETFL, fcntl(nFd, F_GETFL) & ~O_NONBLOCK);

    ELockResult eResult = ELockResult::HeldElsewhere;
    if (!bWritable)
    {
        eResult = TestHeld(nFd);
        // Free, but not for this user to take: another user's lock file (perhaps planted to let two
        // windows open the log) is said in the window; a read-only folder is no one's doing.
        if (eResult == ELockResult::Locked)
            eResult = st.st_uid != geteuid() ? ELockResult::Foreign : ELockResult::Unavailable;
        close(nFd);
        return eResult;
    }
    // A holder may end between the failed attempt and the question who holds it: then try again.
    for (int nTry = 0; nTry < 5; ++nTry)
    {
        struct flock lock = WholeFile(F_WRLCK);
        if (fcntl(nFd, F_SETLK, &lock) == 0)
        {
            m_nFd = nFd;
            return ELockResult::Locked;
        }
        if (errno == EINTR)
            continue;
        if (errno != EACCES && errno != EAGAIN)
        {
            eResult = ELockResult::Unavailable;  // no locks on this file system
            break;
        }
        eResult = TestHeld(nFd);
        if (eResult != ELockResult::Locked)
            break;
        eResult = ELockResult::HeldElsewhere;
    }
    close(nFd);
    return eResult;
}

// Locked here means: nobody holds it.
ELockResult CDataFileLock::TestHeld(int nFd)
{
    struct flock lock = WholeFile(F_WRLCK);
    if (fcntl(nFd, F_GETLK, &lock) != 0)
        return ELockResult::Unavailable;
    if (lock.l_type == F_UNLCK)
        return ELockResult::Locked;
    struct stat st;
    m_holder = LockHolder();
    if (fstat(nFd, &st) == 0)
    {
        m_holder.nDevice = st.st_dev;
        m_holder.nInode = st.st_ino;
    }
    m_holder.nPid = lock.l_pid > 0 ? lock.l_pid : 0;
    return ELockResult::HeldElsewhere;
}
