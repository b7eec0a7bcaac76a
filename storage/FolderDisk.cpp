// CFolderDisk: the log engine's calls as system calls on the log's folder held open.
#include "storage/FolderDisk.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "storage/FileLook.h"
#include "storage/FileOps.h"
#include "storage/SafeFile.h"

namespace
{
DiskFileId IdOf(const struct stat& st)
{
    DiskFileId id;
    id.nDevice = st.st_dev;
    id.nInode = st.st_ino;
    id.nSize = st.st_size;
    id.nModifiedNs = Nanoseconds(st.st_mtim);
    id.nChangedNs = Nanoseconds(st.st_ctim);
    return id;
}

EDiskResult ResultOf(int nError)
{
    switch (nError)
    {
    case 0:
        return EDiskResult::Ok;
    case ENOENT:
        return EDiskResult::Missing;
    case EEXIST:
    case ENOTEMPTY:
        return EDiskResult::Exists;
    case ELOOP:
    case ENXIO:
    case EISDIR:
    case ENOTDIR:
        return EDiskResult::Refused;
    case EINVAL:
    case ENOSYS:
    case ENOTSUP:
        return EDiskResult::NotSupported;
    case ENOSPC:
    case EDQUOT:
        return EDiskResult::NoSpace;
    case EFBIG:
        return EDiskResult::TooLarge;
    default:
        return EDiskResult::Failed;
    }
}

bool WriteAllBytes(int nFd, const std::string& strBytes)
{
    size_t nDone = 0;
    while (nDone < strBytes.size())
    {
        const ssize_t nWritten = CurrentFileOps().pfnWrite(nFd, strBytes.data() + nDone, strBytes.size() - nDone);
        if (nWritten < 0 && errno == EINTR)
            continue;
        if (nWritten <= 0)
            return false;
        nDone += static_cast<size_t>(nWritten);
    }
    return true;
}

// In a sticky folder (a shared one such as /tmp) only a file of this user or of the folder's owner
// counts, as for the kernel's protected files there.
bool IsTrusted(const struct stat& st, const struct stat& folder)
{
    return !(folder.st_mode & S_ISVTX) || st.st_uid == geteuid() || st.st_uid == folder.st_uid;
}
}  // namespace

class CFolderDisk::CPlace
{
public:
    CPlace(int nFolder, const std::string& strName) : m_nFolder(nFolder), m_strName(strName)
    {
        const size_t nSlash = strName.find('/');
        if (nSlash == std::string::npos)
            return;
        m_nOwn = openat(nFolder, strName.substr(0, nSlash).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        m_nError = m_nOwn < 0 ? errno : 0;
        m_nFolder = m_nOwn;
        m_strName = strName.substr(nSlash + 1);
        if (m_strName.empty() || m_strName.find('/') != std::string::npos)
            m_nError = EINVAL;
    }
    ~CPlace()
    {
        if (m_nOwn >= 0)
            close(m_nOwn);
    }
    CPlace(const CPlace&) = delete;
    CPlace& operator=(const CPlace&) = delete;

    int Error() const { return m_nFolder < 0 && m_nError == 0 ? EBADF : m_nError; }
    int Folder() const { return m_nFolder; }
    const char* Name() const { return m_strName.c_str(); }

private:
    int m_nFolder;
    int m_nOwn = -1;
    int m_nError = 0;
    std::string m_strName;
};

CFolderDisk::CFolderDisk(const std::string& strDataFile)
{
    m_where.Resolve(strDataFile);
}

CFolderDisk::~CFolderDisk()
{
    if (m_nFollowed >= 0)
        close(m_nFollowed);
}

// An open descriptor keeps the file's link count in sight: a rename over it drops the count to 0,
// a rename aside keeps it.
void CFolderDisk::Follow(const std::string& strName, const DiskFileId& id)
{
    if (m_nFollowed >= 0)
        close(m_nFollowed);
    m_nFollowed = -1;
    CPlace place(m_where.GetFolder(), strName);
    if (place.Error() != 0)
        return;
    const int nFd = openat(place.Folder(), place.Name(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (nFd < 0)
        return;
    struct stat st;
    if (fstat(nFd, &st) == 0 && S_ISREG(st.st_mode) && IdOf(st).IsSameFile(id))
        m_nFollowed = nFd;
    else
        close(nFd);
}

EFollowedFile CFolderDisk::FollowedFile()
{
    struct stat st;
    if (m_nFollowed < 0 || fstat(m_nFollowed, &st) != 0)
        return EFollowedFile::Unknown;
    return st.st_nlink == 0 ? EFollowedFile::Gone : EFollowedFile::Named;
}

DiskRead CFolderDisk::Read(const std::string& strName, long long nMaxBytes)
{
    DiskRead read;
    CPlace place(m_where.GetFolder(), strName);
    if (place.Error() != 0)
    {
        read.nErrno = place.Error();
        read.eResult = ResultOf(read.nErrno);
        return read;
    }
    // Non-blocking, so that a pipe planted at the name cannot hold the window.
    const int nFd = openat(place.Folder(), place.Name(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (nFd < 0)
    {
        read.nErrno = errno;
        read.eResult = ResultOf(read.nErrno);
        return read;
    }
    struct stat st;
    if (fstat(nFd, &st) != 0)
        read.nErrno = errno;
    else if (!S_ISREG(st.st_mode))
        read.eResult = EDiskResult::Refused;
    else
    {
        read.before = IdOf(st);
        read.bStampsCoarse = !AreStampsTrusted(nFd);
        read.bWriterHoldsOpen = ::IsHeldForWriting(nFd);
        if (st.st_size > nMaxBytes)
            read.eResult = EDiskResult::TooLarge;
        else
        {
            try
            {
                if (!ReadWholeFile(nFd, read.strBytes))
                    read.nErrno = errno;
                else if (static_cast<long long>(read.strBytes.size()) > nMaxBytes)
                {
                    read.strBytes = std::string();
                    read.eResult = EDiskResult::TooLarge;
                }
                else if (fstat(nFd, &st) == 0)
                {
                    read.after = IdOf(st);
                    read.eResult = EDiskResult::Ok;
                }
                else
                    read.nErrno = errno;
            }
            catch (const std::bad_alloc&)
            {
                read.strBytes = std::string();
                read.nErrno = ENOMEM;
            }
        }
    }
    close(nFd);
    if (read.eResult != EDiskResult::Ok && read.eResult != EDiskResult::TooLarge && read.eResult != EDiskResult::Refused)
        read.eResult = EDiskResult::Failed;
    return read;
}

EDiskResult CFolderDisk::Stat(const std::string& strName, DiskFileId& id)
{
    CPlace place(m_where.GetFolder(), strName);
    if (place.Error() != 0)
        return ResultOf(place.Error());
    struct stat st;
    if (fstatat(place.Folder(), place.Name(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return ResultOf(errno);
    if (!S_ISREG(st.st_mode))
        return EDiskResult::Refused;
    id = IdOf(st);
    return EDiskResult::Ok;
}

bool CFolderDisk::IsHeldForWriting(const std::string& strName)
{
    CPlace place(m_where.GetFolder(), strName);
    if (place.Error() != 0)
        return false;
    const int nFd = openat(place.Folder(), place.Name(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (nFd < 0)
        return false;
    const bool bHeld = ::IsHeldForWriting(nFd);
    close(nFd);
    return bHeld;
}

EDiskResult CFolderDisk::WriteNew(const std::string& strName, const std::string& strBytes, const std::string& strModeLike)
{
    CPlace place(m_where.GetFolder(), strName);
    if (place.Error() != 0)
        return ResultOf(place.Error());
    ReplaceTarget like;
    struct stat st;
    const bool bLike = !strModeLike.empty() && fstatat(m_where.GetFolder(), strModeLike.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                       S_ISREG(st.st_mode);
    if (bLike)
    {
        like.bExists = true;
        like.nMode = st.st_mode;
        like.nOwner = st.st_uid;
        like.nGroup = st.st_gid;
    }
    const int nFd = CurrentFileOps().pfnOpenAt(place.Folder(), place.Name(),
                                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, bLike ? 0600 : 0666);
    // A folder that takes no new file from this user: the log may still be written in place.
    if (nFd < 0 && (errno == EACCES || errno == EPERM))
        return EDiskResult::Refused;
    if (nFd < 0)
        return ResultOf(errno);
    bool bOk = (!bLike || SetCopyAttributes(nFd, like)) && WriteAllBytes(nFd, strBytes) &&
               CurrentFileOps().pfnFsync(nFd) == 0;
    int nError = bOk ? 0 : errno;
    if (CurrentFileOps().pfnClose(nFd) != 0 && bOk)
    {
        bOk = false;
        nError = errno;
    }
    if (bOk)
        return EDiskResult::Ok;
    unlinkat(place.Folder(), place.Name(), 0);
    const EDiskResult eResult = ResultOf(nError);
    // A name that was ours a moment ago is no newcomer's.
    return eResult == EDiskResult::Exists ? EDiskResult::Failed : eResult;
}

EDiskResult CFolderDisk::WriteInPlace(const std::string& strName, const std::string& strBytes)
{
    CPlace place(m_where.GetFolder(), strName);
    if (place.Error() != 0)
        return ResultOf(place.Error());
    const int nFd = CurrentFileOps().pfnOpenAt(place.Folder(), place.Name(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
    if (nFd < 0)
        return ResultOf(errno);
    struct stat st;
    // A file with more than one name is never written in place: the other names would change too.
    bool bOk = fstat(nFd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
    int nError = bOk ? 0 : EPERM;
    // The growth goes first: a disk that fills up then leaves every old byte as it was.
    const size_t nOld = bOk ? static_cast<size_t>(st.st_size) : 0;
    if (bOk && strBytes.size() > nOld)
    {
        bOk = lseek(nFd, st.st_size, SEEK_SET) == st.st_size && WriteAllBytes(nFd, strBytes.substr(nOld));
        nError = bOk ? 0 : errno;
        if (!bOk && ftruncate(nFd, st.st_size) != 0)
            nError = errno;
    }
    if (bOk)
    {
        bOk = lseek(nFd, 0, SEEK_SET) == 0 && WriteAllBytes(nFd, strBytes.substr(0, std::min(nOld, strBytes.size()))) &&
              ftruncate(nFd, static_cast<off_t>(strBytes.size())) == 0 && CurrentFileOps().pfnFsync(nFd) == 0;
        nError = bOk ? 0 : errno;
    }
    if (CurrentFileOps().pfnClose(nFd) != 0 && bOk)
    {
        bOk = false;
        nError = errno;
    }
    return bOk ? EDiskResult::Ok : ResultOf(nError);
}

EDiskResult CFolderDisk::Exchange(const std::string& strA, const std::string& strB)
{
    CPlace a(m_where.GetFolder(), strA);
    CPlace b(m_where.GetFolder(), strB);
    if (a.Error() != 0 || b.Error() != 0)
        return ResultOf(a.Error() != 0 ? a.Error() : b.Error());
    // A file without any write bit is not replaced, not by root either; one this user may not write
    // is not replaced by a file this user may. No file is handed to another user: another user's
    // file is not replaced (Refused: it may be written in place).
    struct stat st;
    if (fstatat(b.Folder(), b.Name(), &st, AT_SYMLINK_NOFOLLOW) == 0)
    {
        if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0 || faccessat(b.Folder(), b.Name(), W_OK, AT_EACCESS) != 0)
            return EDiskResult::Failed;
        if (st.st_uid != geteuid())
            return EDiskResult::Refused;
        // A group this user is not in could not be given to the new file: the file keeps it.
        struct stat stNew;
        if (fstatat(a.Folder(), a.Name(), &stNew, AT_SYMLINK_NOFOLLOW) == 0 && stNew.st_gid != st.st_gid)
            return EDiskResult::Refused;
    }
    if (renameat2(a.Folder(), a.Name(), b.Folder(), b.Name(), RENAME_EXCHANGE) == 0)
        return EDiskResult::Ok;
    return ResultOf(errno);
}

EDiskResult CFolderDisk::Rename(const std::string& strFrom, const std::string& strTo)
{
    CPlace from(m_where.GetFolder(), strFrom);
    CPlace to(m_where.GetFolder(), strTo);
    if (from.Error() != 0 || to.Error() != 0)
        return ResultOf(from.Error() != 0 ? from.Error() : to.Error());
    if (renameat2(from.Folder(), from.Name(), to.Folder(), to.Name(), RENAME_NOREPLACE) == 0)
        return EDiskResult::Ok;
    if (errno != EINVAL && errno != ENOSYS)
        return ResultOf(errno);
    // No rename that refuses to replace: a second name and the first one's removal never replace either.
    if (linkat(from.Folder(), from.Name(), to.Folder(), to.Name(), 0) != 0)
        return ResultOf(errno);
    unlinkat(from.Folder(), from.Name(), 0);
    return EDiskResult::Ok;
}

EDiskResult CFolderDisk::Link(const std::string& strFrom, const std::string& strTo)
{
    CPlace from(m_where.GetFolder(), strFrom);
    CPlace to(m_where.GetFolder(), strTo);
    if (from.Error() != 0 || to.Error() != 0)
        return ResultOf(from.Error() != 0 ? from.Error() : to.Error());
    if (linkat(from.Folder(), from.Name(), to.Folder(), to.Name(), 0) == 0)
        return EDiskResult::Ok;
    return errno == EPERM || errno == EOPNOTSUPP ? EDiskResult::NotSupported : ResultOf(errno);
}

EDiskResult CFolderDisk::Remove(const std::string& strName)
{
    CPlace place(m_where.GetFolder(), strName);
    if (place.Error() != 0)
        return ResultOf(place.Error());
    return unlinkat(place.Folder(), place.Name(), 0) == 0 ? EDiskResult::Ok : ResultOf(errno);
}

EDiskResult CFolderDisk::SyncFolder()
{
    return fsync(m_where.GetFolder()) == 0 ? EDiskResult::Ok : ResultOf(errno);
}

std::vector<std::string> CFolderDisk::List(const std::string& strSubfolder)
{
    std::vector<std::string> names;
    const int nList = openat(m_where.GetFolder(), strSubfolder.empty() ? "." : strSubfolder.c_str(),
                             O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (nList < 0)
        return names;
    DIR* pDir = fdopendir(nList);
    if (!pDir)
    {
        close(nList);
        return names;
    }
    struct stat folder;
    const bool bFolder = fstat(dirfd(pDir), &folder) == 0;
    while (dirent* pEntry = readdir(pDir))
    {
        if (pEntry->d_type != DT_REG && pEntry->d_type != DT_UNKNOWN)
            continue;
        // Only regular files of one name, that may be trusted where others may write too.
        struct stat st;
        if (bFolder && fstatat(dirfd(pDir), pEntry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_nlink == 1 && IsTrusted(st, folder))
            names.emplace_back(pEntry->d_name);
    }
    closedir(pDir);
    return names;
}

EDiskResult CFolderDisk::MakeFolder(const std::string& strName)
{
    if (mkdirat(m_where.GetFolder(), strName.c_str(), 0700) == 0)
        return EDiskResult::Ok;
    if (errno != EEXIST)
        return ResultOf(errno);
    struct stat st;
    if (fstatat(m_where.GetFolder(), strName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return ResultOf(errno);
    // A link, a file, or another user's folder under that name is not where copies go.
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return EDiskResult::Refused;
    return EDiskResult::Exists;
}

long long CFolderDisk::NowNs()
{
    return ::NowNs();
}

long CFolderDisk::ProcessId()
{
    return static_cast<long>(getpid());
}

bool CFolderDisk::IsProcessAlive(long nPid)
{
    // EPERM: another user's process, alive.
    return kill(static_cast<pid_t>(nPid), 0) == 0 || errno != ESRCH;
}
