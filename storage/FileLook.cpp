// CFileLook over an open descriptor: fstat around each read, a read lease to see a writer that holds
// the file open, and the file system's kind to know whether its stamps can be trusted.
#include "storage/FileLook.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <utility>

namespace
{
// A stamp taken this soon after the change it shows may not show a second change in the same tick:
// file times come from the kernel's coarse clock (a tick of at most 10 ms), and from a clock of two
// seconds or another machine's where they cannot be trusted.
const long long STAMP_TICK_NS = 2000000000LL;
const long long FINE_STAMP_TICK_NS = 100000000LL;
const long long POLL_NS = 50000000LL;

StampViewFn g_pfnStampView = nullptr;

long long LatestNs(const FileStamp& stamp)
{
    return std::max(Nanoseconds(stamp.mtime), Nanoseconds(stamp.ctime));
}

void SleepNs(long long nNs)
{
    timespec wait = {static_cast<time_t>(nNs / 1000000000LL), static_cast<long>(nNs % 1000000000LL)};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR)
    {
    }
}

bool StampOf(int nFd, FileStamp& stamp)
{
    struct stat st;
    if (fstat(nFd, &st) != 0)
        return false;
    stamp = ::StampOf(st);
    if (g_pfnStampView)
        g_pfnStampView(stamp);
    return true;
}

}  // namespace

// A read lease is refused while any process has the file open for writing. The lease is let go at
// once; a break in between is told by SIGURG, which is ignored unless handled, instead of SIGIO,
// which would end the process. Where no lease can be taken (another user's file, a network share)
// nobody is known to hold it.
bool IsHeldForWriting(int nFd)
{
    if (fcntl(nFd, F_SETSIG, SIGURG) != 0)
        return false;
    if (fcntl(nFd, F_SETLEASE, F_RDLCK) == 0)
    {
        fcntl(nFd, F_SETLEASE, F_UNLCK);
        return false;
    }
    return errno == EAGAIN;
}

bool AreStampsTrusted(int nFd)
{
    // Magic numbers of linux/magic.h and the FUSE and network file systems' own.
    static const unsigned long UNTRUSTED[] = {
        0x4d44,      // MSDOS (vfat, msdos)
        0x2011BAB0,  // exFAT
        0x5346544e,  // NTFS (ntfs3 keeps fine stamps, but ntfs-3g runs through FUSE)
        0x65735546,  // FUSE
        0x6969,      // NFS
        0x517B,      // SMB
        0xFF534D42,  // CIFS
        0xFE534D42,  // SMB2
        0x01021997,  // 9p (virtual machine shares)
        0x786f4256,  // vboxsf
    };
    struct statfs fs;
    if (fstatfs(nFd, &fs) == 0)
        for (unsigned long nMagic : UNTRUSTED)
            if (static_cast<unsigned long>(fs.f_type) == nMagic)
                return false;
    // Whole seconds in both times: a file system that keeps no more (FAT through any driver, old ext
    // inodes); a finer one shows a fraction in the change time at least.
    FileStamp stamp;
    return !StampOf(nFd, stamp) || stamp.mtime.tv_nsec != 0 || stamp.ctime.tv_nsec != 0;
}

EReadResult StampFile(const std::string& strName, FileStamp& stamp)
{
    EReadResult eOpen;
    const int nFd = OpenFileForReading(strName, eOpen);
    if (nFd < 0)
        return eOpen;
    const bool bOk = StampOf(nFd, stamp);
    close(nFd);
    return bOk ? EReadResult::Read : EReadResult::Failed;
}

void SetStampViewForTests(StampViewFn pfnView)
{
    g_pfnStampView = pfnView;
}

CFileLook::~CFileLook()
{
    Close();
}

CFileLook::CFileLook(CFileLook&& other) noexcept
{
    *this = std::move(other);
}

CFileLook& CFileLook::operator=(CFileLook&& other) noexcept
{
    if (this != &other)
    {
        Close();
        m_nFd = std::exchange(other.m_nFd, -1);
        m_stamp = other.m_stamp;
        m_strBytes = std::move(other.m_strBytes);
        m_strMerged = std::move(other.m_strMerged);
        m_bLastHeldBack = other.m_bLastHeldBack;
        m_nTakenAtNs = other.m_nTakenAtNs;
        m_bBytesKnown = other.m_bBytesKnown;
        m_bMatchesKnown = other.m_bMatchesKnown;
        m_bSettled = other.m_bSettled;
        m_bTrustStamps = other.m_bTrustStamps;
    }
    return *this;
}

void CFileLook::Close()
{
    if (m_nFd >= 0)
        close(m_nFd);
    m_nFd = -1;
    m_strBytes.clear();
    m_strMerged.clear();
    m_bLastHeldBack = false;
    m_bBytesKnown = false;
    m_bSettled = true;
}

EReadResult CFileLook::Open(const std::string& strName)
{
    Close();
    // Through the links that may be followed only: a planted link must not bring another file's text in.
    EReadResult eOpen;
    m_nFd = OpenFileForReading(strName, eOpen);
    if (m_nFd < 0)
        return eOpen;
    m_bTrustStamps = AreStampsTrusted(m_nFd);
    return EReadResult::Read;
}

EReadResult CFileLook::TakeStamp(const std::string& strName)
{
    const EReadResult eOpen = Open(strName);
    if (eOpen != EReadResult::Read)
        return eOpen;
    m_nTakenAtNs = NowNs();
    if (!StampOf(m_nFd, m_stamp))
    {
        Close();
        return EReadResult::Failed;
    }
    return EReadResult::Read;
}

bool CFileLook::ReadWhole(std::string& strBytes, FileStamp& before, FileStamp& after) const
{
    return StampOf(m_nFd, before) && ReadWholeFile(m_nFd, strBytes) && StampOf(m_nFd, after);
}

EReadResult CFileLook::Take(const std::string& strName, const FileLookLimits& limits, const std::string* pstrKnown)
{
    const EReadResult eOpen = Open(strName);
    if (eOpen != EReadResult::Read)
        return eOpen;
    const long long nDeadline = NowNs() + limits.nWaitNs;
    std::string strPrevious;
    FileStamp previous;
    long long nPreviousAt = 0;
    bool bHavePrevious = false;
    for (;;)
    {
        FileStamp before;
        FileStamp after;
        const long long nReadAt = NowNs();
        if (!ReadWhole(m_strBytes, before, after))
        {
            Close();
            return EReadResult::Failed;
        }
        m_stamp = before;
        m_nTakenAtNs = nReadAt;
        m_bBytesKnown = true;
        const bool bStill = before == after && static_cast<size_t>(after.nSize) == m_strBytes.size();
        const bool bHeld = bStill && IsHeldForWriting(m_nFd);
        // Old enough by its stamp, or the same as a read a settling time ago, where stamps tell.
        const long long nAge = nReadAt - LatestNs(after);
        const long long nTick = m_bTrustStamps ? 0 : STAMP_TICK_NS;
        const bool bOld = nAge < 0 || nAge >= limits.nSettleNs + nTick;
        const bool bSameAsBefore = bHavePrevious && nReadAt - nPreviousAt >= limits.nSettleNs &&
                                   previous == after && strPrevious == m_strBytes;
        m_bMatchesKnown = pstrKnown && *pstrKnown == m_strBytes;
        if (bStill && !bHeld && (bOld || bSameAsBefore || m_bMatchesKnown))
        {
            m_bSettled = true;
            return EReadResult::Read;
        }
        const long long nNow = NowNs();
        if (nNow >= nDeadline)
        {
            m_bSettled = false;
            return EReadResult::Read;
        }
        if (bStill && !bHeld && (!bHavePrevious || !(previous == after) || strPrevious != m_strBytes))
        {
            // A first still read: read again once the settling time has passed.
            strPrevious = m_strBytes;
            previous = after;
            nPreviousAt = nReadAt;
            bHavePrevious = true;
            SleepNs(std::min(limits.nSettleNs, nDeadline - nNow));
        }
        else
        {
            bHavePrevious = false;
            SleepNs(std::min(POLL_NS, nDeadline - nNow));
        }
    }
}

bool CFileLook::HasChanged(std::string* pstrNow) const
{
    if (m_nFd < 0)
        return false;
    FileStamp now;
    if (!StampOf(m_nFd, now))
        return true;
    // A stamp that cannot be trusted, or one taken in the tick of its change, proves nothing.
    const bool bStampTells = m_bTrustStamps && m_nTakenAtNs - LatestNs(m_stamp) > FINE_STAMP_TICK_NS;
    if (now == m_stamp && (bStampTells || !m_bBytesKnown) && !m_bLastHeldBack)
        return false;
    std::string strNow;
    if (!ReadWholeFile(m_nFd, strNow))
        return true;
    const bool bChanged = !m_bBytesKnown || m_bLastHeldBack || strNow != m_strBytes;
    if (bChanged && pstrNow)
        *pstrNow = std::move(strNow);
    return bChanged;
}

bool CFileLook::NameStillReaches(const std::string& strName) const
{
    CResolvedName where;
    if (m_nFd < 0 || !where.Resolve(strName) || !where.Exists())
        return false;
    const struct stat& st = where.GetStat();
    return st.st_dev == m_stamp.nDevice && st.st_ino == m_stamp.nInode;
}

void CFileLook::KnowBytes(std::string strBytes)
{
    m_strBytes = std::move(strBytes);
    m_bBytesKnown = true;
}

void CFileLook::HoldBackLastRecord(std::string strMerged)
{
    m_strMerged = std::move(strMerged);
    m_bLastHeldBack = true;
}
