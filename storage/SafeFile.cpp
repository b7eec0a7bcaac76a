// Safe replacement over POSIX calls in a folder held open: temporary file, fsync, close, rename,
// folder fsync; and the plain reads beside it.
#include "storage/SafeFile.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "storage/FileOps.h"

namespace
{
// Best effort: some file systems cannot sync a folder (nor can a folder opened only to pass through),
// and the rename has already happened.
void SyncFolder(int nFolder)
{
    fsync(nFolder);
}

// Read without changing it, as /proc tells it: setting it to read it back would race with threads.
mode_t CurrentUmask()
{
    mode_t nMask = 022;
    if (FILE* pStatus = std::fopen("/proc/self/status", "re"))
    {
        char szLine[256];
        unsigned nRead = 0;
        while (std::fgets(szLine, sizeof szLine, pStatus))
            if (std::sscanf(szLine, "Umask: %o", &nRead) == 1)
            {
                nMask = static_cast<mode_t>(nRead) & 0777;
                break;
            }
        std::fclose(pStatus);
    }
    return nMask;
}

// Where the file system cannot set permission bits (FAT, some FUSE file systems), the file keeps
// what it has; that is fine as long as it is no more open than wanted.
bool SetModeBits(int nFd, mode_t nWanted)
{
    struct stat st;
    if (fstat(nFd, &st) != 0)
        return false;
    if ((st.st_mode & 0777) == nWanted || CurrentFileOps().pfnFchmod(nFd, nWanted) == 0)
        return true;
    if (errno != ENOSYS && errno != EPERM && errno != EOPNOTSUPP && errno != ENOTSUP && errno != EROFS)
        return false;
    return fstat(nFd, &st) == 0 && (st.st_mode & 0666 & ~nWanted) == 0;
}

// A copy of pLike's file (a backup, a kept copy): see WriteNewFile in the header.
// Names nobody can guess, so that names planted in the folder cannot stand in the way: the process
// number (which tells whose file it is once the process has gone) and 64 random bits.
std::string TempFileName(const std::string& strBaseName)
{
    unsigned char bytes[8];
    if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes))
    {
        std::random_device device;
        for (unsigned char& c : bytes)
            c = static_cast<unsigned char>(device());
    }
    char szRandom[2 * sizeof bytes + 1];
    for (size_t i = 0; i < sizeof bytes; ++i)
        std::snprintf(szRandom + 2 * i, 3, "%02x", bytes[i]);
    return "." + strBaseName + "." + std::to_string(getpid()) + "-" + szRandom + ".tmp";
}

// O_EXCL and O_NOFOLLOW: a name someone else holds, a link included, is never opened; another
// name is tried instead.
int CreateTempFile(int nFolder, const std::string& strBaseName, mode_t nMode, std::string& strTempName)
{
    for (int nTry = 0; nTry < 100; ++nTry)
    {
        strTempName = TempFileName(strBaseName);
        int nFd = CurrentFileOps().pfnOpenAt(nFolder, strTempName.c_str(),
                                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, nMode);
        if (nFd >= 0 || errno != EEXIST)
            return nFd;
    }
    return -1;
}

// A link at the final name that another user made, taken as it stands: the name is then written
// anew, and the rename replaces the link itself. A refused link further up the way stays refused.
bool ResolveForeignLinkItself(const std::string& strName, CResolvedName& where)
{
    if (where.GetRefusal() != ENameRefusal::ForeignLink || !where.Resolve(strName, false) || !where.Exists())
        return false;
    const struct stat& st = where.GetStat();
    return S_ISLNK(st.st_mode) && !MayFollowLink(st);
}

// Resolves the name with the link rule and checks what a replacement needs; where keeps the folder.
// With bReplaceForeignLink a final name that is another user's link counts as a new file.
bool ResolveTarget(const std::string& strName, CResolvedName& where, ReplaceTarget& target,
                   bool bReplaceForeignLink = false)
{
    target = ReplaceTarget();
    if (!where.Resolve(strName))
    {
        if (!bReplaceForeignLink || !ResolveForeignLinkItself(strName, where))
            return false;
        target.strPath = where.GetPath();
        return true;
    }
    target.strPath = where.GetPath();
    // A link that points nowhere is refused, so that nothing is ever created in a place the link
    // was meant for but no longer reaches.
    if (!where.Exists())
        return !where.CameThroughLink();
    // The mode bits count for root too; for everyone else what the system lets this user do.
    const struct stat& st = where.GetStat();
    if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0 ||
        faccessat(where.GetFolder(), where.GetBaseName().c_str(), W_OK, AT_EACCESS) != 0)
        return false;
    target.bExists = true;
    target.nMode = st.st_mode & 0777;
    target.nOwner = st.st_uid;
    target.nGroup = st.st_gid;
    return true;
}

// "<pid>-<random>" of a temporary file's name: the pid, 0 when it is not one of ours.
long TempIdOwner(const std::string& strId)
{
    const size_t nDash = strId.find('-');
    if (nDash == std::string::npos)
        return 0;
    const std::string strPid = strId.substr(0, nDash);
    const std::string strTag = strId.substr(nDash + 1);
    if (strPid.empty() || strPid.size() >= 10 || strPid.find_first_not_of("0123456789") != std::string::npos ||
        strTag.empty() || strTag.size() > 16 || strTag.find_first_not_of("0123456789abcdef") != std::string::npos)
        return 0;
    return std::strtol(strPid.c_str(), nullptr, 10);
}

// Our temporary files are ".<name>.<pid>-<random>.tmp", also for names that begin with this one
// (".kvl.dat.bak.<pid>-<random>.tmp"); the pid is returned, 0 for any other name. Files of earlier
// versions, which counted instead of drawing at random, match as well.
long TempFileOwner(const std::string& strEntry, const std::string& strBaseName)
{
    const std::string strPrefix = "." + strBaseName;
    const std::string strSuffix = ".tmp";
    if (strEntry.size() <= strPrefix.size() + strSuffix.size() || strEntry.compare(0, strPrefix.size(), strPrefix) != 0 ||
        strEntry.compare(strEntry.size() - strSuffix.size(), strSuffix.size(), strSuffix) != 0)
        return 0;
    const std::string strStem = strEntry.substr(0, strEntry.size() - strSuffix.size());
    const size_t nDot = strStem.rfind('.');
    if (nDot < strPrefix.size() || (nDot > strPrefix.size() && strStem[strPrefix.size()] != '.'))
        return 0;
    return TempIdOwner(strStem.substr(nDot + 1));
}

// The same for a temporary file of any name: its pid, and in strTarget the name it was to replace.
long AnyTempFileOwner(const std::string& strEntry, std::string& strTarget)
{
    const std::string strSuffix = ".tmp";
    if (strEntry.size() <= 1 + strSuffix.size() || strEntry[0] != '.' ||
        strEntry.compare(strEntry.size() - strSuffix.size(), strSuffix.size(), strSuffix) != 0)
        return 0;
    const std::string strStem = strEntry.substr(0, strEntry.size() - strSuffix.size());
    const size_t nDot = strStem.rfind('.');
    if (nDot < 2)
        return 0;
    strTarget = strStem.substr(1, nDot - 1);
    return TempIdOwner(strStem.substr(nDot + 1));
}

void RemoveStaleTempFilesIn(int nFolder, const std::function<long(const std::string&)>& ownerOf)
{
    const int nList = openat(nFolder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (nList < 0)
        return;
    DIR* pDir = fdopendir(nList);
    if (!pDir)
    {
        close(nList);
        return;
    }
    while (dirent* pEntry = readdir(pDir))
    {
        const long nPid = ownerOf(pEntry->d_name);
        // Only a process that no longer exists has given up its file; EPERM means another user's.
        if (nPid <= 0 || nPid == getpid() || kill(static_cast<pid_t>(nPid), 0) == 0 || errno != ESRCH)
            continue;
        // Only this user's own plain files: a link, or a file someone else put there, stays.
        struct stat st;
        if (fstatat(dirfd(pDir), pEntry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == geteuid())
            unlinkat(dirfd(pDir), pEntry->d_name, 0);
    }
    closedir(pDir);
}

bool IsSameFolder(int nOne, int nOther)
{
    struct stat one;
    struct stat other;
    return fstat(nOne, &one) == 0 && fstat(nOther, &other) == 0 && one.st_dev == other.st_dev &&
           one.st_ino == other.st_ino;
}
// A regular file opened for reading (blocking reads), reached only through links that may be followed;
// -1 with eResult Missing or Failed otherwise. A pipe or a device is never opened.
int OpenFileForReading(const std::string& strName, EReadResult& eResult)
{
    eResult = EReadResult::Failed;
    CResolvedName where;
    if (!where.Resolve(strName))
        return -1;
    if (!where.Exists())
    {
        eResult = EReadResult::Missing;
        return -1;
    }
    // A pipe or a device is never opened: opening one can block or have effects of its own.
    if (!S_ISREG(where.GetStat().st_mode))
        return -1;
    const int nFd = openat(where.GetFolder(), where.GetBaseName().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (nFd < 0)
    {
        if (errno == ENOENT)
            eResult = EReadResult::Missing;
        return -1;
    }
    struct stat st;
    if (fstat(nFd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        close(nFd);
        return -1;
    }
    fcntl(nFd, F_SETFL, fcntl(nFd, F_GETFL) & ~O_NONBLOCK);
    eResult = EReadResult::Read;
    return nFd;
}
}  // namespace

bool SetCopyAttributes(int nFd, const ReplaceTarget& like)
{
    mode_t nWanted = like.nMode & 0777;
    if (like.nOwner == geteuid())
    {
        // Only a group of this user's own is given, never an owner.
        if (like.nGroup != getegid() && fchown(nFd, static_cast<uid_t>(-1), like.nGroup) != 0)
        {
            // stays in this user's group; its bits are cut below
        }
    }
    else
        nWanted &= 0666 & ~CurrentUmask();
    struct stat st;
    if (fstat(nFd, &st) != 0)
        return false;
    if (st.st_gid != like.nGroup)
        nWanted = (nWanted & ~070) | (nWanted & 070 & ((like.nMode & 07) << 3));
    return SetModeBits(nFd, nWanted);
}

long long NowNs()
{
    timespec now = {0, 0};
    clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now);
}

long long Nanoseconds(const timespec& time)
{
    return static_cast<long long>(time.tv_sec) * 1000000000LL + time.tv_nsec;
}

EReadResult ReadFileBytes(const std::string& strName, std::string& strBytes)
{
    strBytes.clear();
    EReadResult eResult;
    const int nFd = OpenFileForReading(strName, eResult);
    if (nFd < 0)
        return eResult;
    const bool bRead = ReadWholeFile(nFd, strBytes);
    close(nFd);
    return bRead ? EReadResult::Read : EReadResult::Failed;
}

bool ReadWholeFile(int nFd, std::string& strBytes)
{
    strBytes.clear();
    struct stat st;
    if (fstat(nFd, &st) == 0 && st.st_size > 0)
        strBytes.reserve(static_cast<size_t>(st.st_size));
    char buffer[64 * 1024];
    for (off_t nOffset = 0;;)
    {
        const ssize_t nRead = pread(nFd, buffer, sizeof buffer, nOffset);
        if (nRead < 0 && errno == EINTR)
            continue;
        if (nRead < 0)
        {
            strBytes.clear();
            return false;
        }
        if (nRead == 0)
            return true;
        strBytes.append(buffer, static_cast<size_t>(nRead));
        nOffset += nRead;
    }
}

void RemoveStaleTempFiles(const std::string& strName)
{
    CResolvedName here;
    if (!here.Resolve(strName, false))
        return;
    RemoveStaleTempFilesIn(here.GetFolder(), [&here](const std::string& strEntry) {
        return TempFileOwner(strEntry, here.GetBaseName());
    });
    // A link's target is replaced in its own folder, so its temporary files are there.
    CResolvedName there;
    if (there.Resolve(strName) && there.CameThroughLink() &&
        (!IsSameFolder(here.GetFolder(), there.GetFolder()) || here.GetBaseName() != there.GetBaseName()))
        RemoveStaleTempFilesIn(there.GetFolder(), [&there](const std::string& strEntry) {
            return TempFileOwner(strEntry, there.GetBaseName());
        });
}

void RemoveStaleTempFilesOf(const std::string& strFolder, const std::function<bool(const std::string&)>& isWanted)
{
    const int nFolder = open(strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (nFolder < 0)
        return;
    RemoveStaleTempFilesIn(nFolder, [&isWanted](const std::string& strEntry) {
        std::string strTarget;
        const long nPid = AnyTempFileOwner(strEntry, strTarget);
        return nPid > 0 && isWanted(strTarget) ? nPid : 0;
    });
    close(nFolder);
}

CFileReplacement::~CFileReplacement()
{
    Abandon();
}

int CFileReplacement::Begin(const std::string& strName)
{
    Abandon();
    if (!ResolveTarget(strName, m_where, m_target, true))
        return -1;
    // Only a target of this user's own passes its bits on.
    const bool bKeep = m_target.bExists && m_target.nOwner == geteuid();
    m_nFd = CreateTempFile(m_where.GetFolder(), m_where.GetBaseName(), bKeep ? 0600 : 0666, m_strTempName);
    if (m_nFd < 0)
    {
        m_strTempName.clear();
        return -1;
    }
    if (bKeep && m_target.nGroup != getegid() && fchown(m_nFd, static_cast<uid_t>(-1), m_target.nGroup) != 0)
    {
        // stays in this user's group
    }
    if (bKeep && !SetModeBits(m_nFd, m_target.nMode))
        Abandon();
    return m_nFd;
}

bool CFileReplacement::Commit()
{
    if (m_nFd < 0)
        return false;
    bool bOk = CurrentFileOps().pfnFsync(m_nFd) == 0;
    // Closed exactly once, whatever close() returns.
    if (CurrentFileOps().pfnClose(m_nFd) != 0)
        bOk = false;
    m_nFd = -1;
    const int nFolder = m_where.GetFolder();
    if (bOk && CurrentFileOps().pfnRenameAt(nFolder, m_strTempName.c_str(), nFolder, m_where.GetBaseName().c_str()) != 0)
        bOk = false;
    if (!bOk)
    {
        unlinkat(nFolder, m_strTempName.c_str(), 0);
        m_strTempName.clear();
        return false;
    }
    m_strTempName.clear();
    SyncFolder(nFolder);
    return true;
}

void CFileReplacement::Abandon()
{
    if (m_nFd >= 0)
    {
        CurrentFileOps().pfnClose(m_nFd);
        m_nFd = -1;
    }
    if (!m_strTempName.empty())
    {
        unlinkat(m_where.GetFolder(), m_strTempName.c_str(), 0);
        m_strTempName.clear();
    }
}
