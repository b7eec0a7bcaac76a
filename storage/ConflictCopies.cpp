// Finding, reading and moving aside the conflict copies of the data file, through the folder's
// descriptor: no name is followed as a link and nothing but a regular file is read.
#include "storage/ConflictCopies.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "storage/DataFileLock.h"
#include "storage/FilePath.h"
#include "storage/SafeFile.h"

namespace
{
// A copy changed this recently (or this little ahead of the clock) may still be in the writing.
const long long COPY_SETTLE_NS = 2000000000LL;
const int MAX_NAME_TRIES = 100;

bool SameTime(const timespec& left, const timespec& right)
{
    return left.tv_sec == right.tv_sec && left.tv_nsec == right.tv_nsec;
}

bool SameFile(const struct stat& st, const ConflictCopy& copy)
{
    return st.st_dev == copy.nDevice && st.st_ino == copy.nInode && st.st_size == copy.nSize &&
           SameTime(st.st_mtim, copy.mtime) && SameTime(st.st_ctim, copy.ctime);
}

void TakeStamp(const struct stat& st, ConflictCopy& copy)
{
    copy.nDevice = st.st_dev;
    copy.nInode = st.st_ino;
    copy.nSize = st.st_size;
    copy.mtime = st.st_mtim;
    copy.ctime = st.st_ctim;
}

bool IsSettled(const timespec& mtime)
{
    const long long nAge = NowNs() - Nanoseconds(mtime);
    return nAge > COPY_SETTLE_NS || nAge < -COPY_SETTLE_NS;
}

enum class ERead { Read, PassedOver, Failed };

// In a sticky folder (a shared one such as /tmp) others may leave files they could not write into
// the log itself: as for the kernel's protected files there, only a copy of the user's own or of the
// folder's owner counts.
bool IsTrusted(const struct stat& st, const struct stat& folder)
{
    return !(folder.st_mode & S_ISVTX) || st.st_uid == geteuid() || st.st_uid == folder.st_uid;
}

// Whether what the name shows may be read as a copy at all.
bool MayBeACopy(const struct stat& st, const struct stat& folder)
{
    return S_ISREG(st.st_mode) && st.st_nlink == 1 && IsTrusted(st, folder);
}

// Reads one copy through the folder's descriptor: never through a link, never a pipe or a device,
// only a file of one link whose stamps stay the same across the read.
ERead ReadCopy(int nFolder, const struct stat& folder, ConflictCopy& copy)
{
    struct stat st;
    if (fstatat(nFolder, copy.strName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return ERead::PassedOver;  // gone meanwhile
    if (!MayBeACopy(st, folder))
        return ERead::PassedOver;
    const int nFd = openat(nFolder, copy.strName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (nFd < 0)
    {
        if (errno == ENOENT || errno == ELOOP)
            return ERead::PassedOver;
        copy.nReadError = errno;
        TakeStamp(st, copy);
        return ERead::Failed;
    }
    // What counts is the file that is open, not what the name showed a moment earlier.
    ERead eResult = ERead::Read;
    if (fstat(nFd, &st) != 0 || !MayBeACopy(st, folder))
        eResult = ERead::PassedOver;
    else if (!IsSettled(st.st_mtim))
        eResult = ERead::PassedOver;
    if (eResult == ERead::Read)
    {
        TakeStamp(st, copy);
        if (!ReadWholeFile(nFd, copy.strBytes))
        {
            copy.nReadError = errno;
            eResult = ERead::Failed;
        }
        // A writer still at work shows in the stamps; the copy is taken at a later look.
        if (eResult == ERead::Read && (fstat(nFd, &st) != 0 || !SameFile(st, copy)))
            eResult = ERead::PassedOver;
    }
    close(nFd);
    return eResult;
}

// Renames without replacing: where the file system cannot promise that, the folder is this user's
// alone, so a look first is enough.
int RenameNoReplace(int nFromFolder, const std::string& strFrom, int nToFolder, const std::string& strTo)
{
    if (renameat2(nFromFolder, strFrom.c_str(), nToFolder, strTo.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    struct stat st;
    if (fstatat(nToFolder, strTo.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    return renameat(nFromFolder, strFrom.c_str(), nToFolder, strTo.c_str()) == 0 ? 0 : errno;
}
}  // namespace

CConflictCopies::CConflictCopies(std::string strDataFile) : m_strDataFile(std::move(strDataFile))
{
}

int CConflictCopies::OpenDataFolder(std::string& strDataName) const
{
    // The copies lie beside the file that the data file's name reaches, as the lock does: the folder
    // the resolution holds open, never the path again (a folder on it could be swapped for a link).
    CResolvedName data;
    if (!data.Resolve(m_strDataFile))
        return -1;
    const std::string& strBase = data.GetBaseName();
    if (strBase.empty() || strBase == "." || strBase == "..")
        return -1;
    strDataName = strBase;
    return fcntl(data.GetFolder(), F_DUPFD_CLOEXEC, 0);
}

bool CConflictCopies::IsKept(const ConflictCopy& copy) const
{
    return std::any_of(m_kept.begin(), m_kept.end(), [&copy](const SKept& kept) {
        return kept.strName == copy.strName && kept.nDevice == copy.nDevice && kept.nInode == copy.nInode &&
               kept.nSize == copy.nSize && SameTime(kept.mtime, copy.mtime) && SameTime(kept.ctime, copy.ctime);
    });
}

void CConflictCopies::Keep(const ConflictCopy& copy)
{
    if (!IsKept(copy))
        m_kept.push_back({copy.strName, copy.nDevice, copy.nInode, copy.nSize, copy.mtime, copy.ctime});
}

std::vector<ConflictCopy> CConflictCopies::Find()
{
    std::vector<ConflictCopy> copies;
    std::string strDataName;
    const int nFolder = OpenDataFolder(strDataName);
    struct stat folder;
    if (nFolder < 0 || fstat(nFolder, &folder) != 0)
    {
        if (nFolder >= 0)
            close(nFolder);
        return copies;
    }
    if (!m_pPattern || m_strPatternName != strDataName)
    {
        m_pPattern = std::make_unique<CConflictNamePattern>(strDataName);
        m_strPatternName = strDataName;
    }
    std::vector<std::string> names;
    const int nListFd = dup(nFolder);
    if (DIR* pDir = nListFd >= 0 ? fdopendir(nListFd) : nullptr)
    {
        while (const dirent* pEntry = readdir(pDir))
            if (m_pPattern->Matches(pEntry->d_name))
                names.push_back(pEntry->d_name);
        closedir(pDir);
    }
    else if (nListFd >= 0)
        close(nListFd);
    std::vector<SKept> stillKept;
    for (const std::string& strName : names)
    {
        ConflictCopy copy;
        copy.strName = strName;
        // A copy kept as it is is not read again.
        struct stat st;
        if (fstatat(nFolder, strName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        {
            TakeStamp(st, copy);
            if (IsKept(copy))
            {
                stillKept.push_back({copy.strName, copy.nDevice, copy.nInode, copy.nSize, copy.mtime, copy.ctime});
                continue;
            }
        }
        if (ReadCopy(nFolder, folder, copy) != ERead::PassedOver)
            copies.push_back(std::move(copy));
    }
    close(nFolder);
    // Copies kept that are gone or changed are forgotten: a changed one is a new copy.
    m_kept = std::move(stillKept);
    std::sort(copies.begin(), copies.end(), [](const ConflictCopy& left, const ConflictCopy& right) {
        const long long nLeft = Nanoseconds(left.mtime);
        const long long nRight = Nanoseconds(right.mtime);
        return nLeft != nRight ? nLeft < nRight : left.strName < right.strName;
    });
    return copies;
}

CConflictCopies::SMoved CConflictCopies::MoveAside(const ConflictCopy& copy)
{
    SMoved moved;
    std::string strDataName;
    const int nFolder = OpenDataFolder(strDataName);
    if (nFolder < 0)
    {
        moved.eResult = EMoveAside::Changed;
        return moved;
    }
    moved.strFolder = strDataName + ".conflicts";
    struct stat st;
    if (fstatat(nFolder, copy.strName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(st, copy))
    {
        close(nFolder);
        moved.eResult = EMoveAside::Changed;
        return moved;
    }
    // Created private; one that is there already must be a real folder of this user's.
    if (mkdirat(nFolder, moved.strFolder.c_str(), 0700) != 0 && errno != EEXIST)
    {
        moved.nError = errno;
        close(nFolder);
        moved.eResult = EMoveAside::FolderUnavailable;
        return moved;
    }
    const int nCopies = openat(nFolder, moved.strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (nCopies < 0 || fstat(nCopies, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
    {
        moved.nError = nCopies < 0 ? errno : 0;
        if (nCopies >= 0)
            close(nCopies);
        close(nFolder);
        moved.eResult = EMoveAside::FolderRefused;
        return moved;
    }
    for (int nTry = 1; nTry <= MAX_NAME_TRIES; ++nTry)
    {
        const std::string strTarget = NumberedCopyName(copy.strName, nTry);
        moved.nError = RenameNoReplace(nFolder, copy.strName, nCopies, strTarget);
        if (moved.nError == 0)
        {
            moved.eResult = EMoveAside::Moved;
            moved.strMovedTo = moved.strFolder + "/" + strTarget;
            break;
        }
        if (moved.nError != EEXIST)
            break;
    }
    if (moved.eResult != EMoveAside::Moved && moved.nError == 0)
        moved.nError = EEXIST;
    close(nCopies);
    close(nFolder);
    if (moved.eResult == EMoveAside::Moved)
        m_kept.erase(std::remove_if(m_kept.begin(), m_kept.end(),
                                    [&copy](const SKept& kept) { return kept.strName == copy.strName; }),
                     m_kept.end());
    return moved;
}
