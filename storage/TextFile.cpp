// CTextFile over POSIX file descriptors with a 64 KiB buffer.
#include "storage/TextFile.h"

#include "storage/FileOps.h"
#include "storage/FilePath.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const size_t kBufferSize = 64 * 1024;
const char kCtrlZ = 26;

// Links are followed only as MayFollowLink allows, and what is opened is decided on the open
// descriptor. A pipe or a device is never opened (O_NONBLOCK besides, should one be swapped in
// between the look and the open); a missing file is created with O_EXCL, never through a link.
int OpenRegular(const std::string& strName, int nFlags)
{
    for (int nTry = 0; nTry < 3; ++nTry)
    {
        CResolvedName where;
        if (!where.Resolve(strName))
            return -1;
        const int nFolder = where.GetFolder();
        const char* pszName = where.GetBaseName().c_str();
        int nFd;
        if (where.Exists())
        {
            if (!S_ISREG(where.GetStat().st_mode))
                return -1;
            nFd = openat(nFolder, pszName, nFlags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        }
        else
        {
            if (where.CameThroughLink())
                return -1;
            nFd = openat(nFolder, pszName, nFlags | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        }
        if (nFd < 0)
        {
            // The name changed between the look and the open: look again.
            if (errno == ENOENT || errno == EEXIST || errno == ELOOP || errno == EINTR)
                continue;
            return -1;
        }
        struct stat st;
        if (fstat(nFd, &st) != 0 || !S_ISREG(st.st_mode))
        {
            close(nFd);
            return -1;
        }
        int nFl = fcntl(nFd, F_GETFL);
        if (nFl >= 0)
            fcntl(nFd, F_SETFL, nFl & ~O_NONBLOCK);
        return nFd;
    }
    return -1;
}
}  // namespace

CTextFile::~CTextFile()
{
    Close();
}

void CTextFile::Reset()
{
    m_strName.clear();
    m_eMode = EMode::Closed;
    m_nFd = -1;
    m_bAtEnd = false;
    m_bFailed = false;
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    m_nPos = 0;
    m_nEnd = 0;
}

bool CTextFile::OpenForReading(const std::string& strName)
{
    Close();
    int nFd = OpenRegular(strName, O_RDONLY);
    if (nFd < 0)
        return false;
    m_strName = strName;
    m_eMode = EMode::Reading;
    m_nFd = nFd;
    m_buffer.resize(kBufferSize);
    return true;
}

bool CTextFile::OpenForWriting(const std::string& strName)
{
    Close();
    // Opened without O_TRUNC so that a file refused below keeps its content. Root passes open()
    // even without write bits, so they are looked at here.
    int nFd = OpenRegular(strName, O_WRONLY);
    if (nFd < 0)
        return false;
    struct stat st;
    if (fstat(nFd, &st) != 0 || (st.st_mode & 0222) == 0 || (st.st_size > 0 && ftruncate(nFd, 0) != 0))
    {
        close(nFd);
        return false;
    }
    m_strName = strName;
    m_eMode = EMode::Writing;
    m_nFd = nFd;
    m_buffer.resize(kBufferSize);
    return true;
}

bool CTextFile::OpenForReplacing(const std::string& strName)
{
    Close();
    // What killed replacements of this name left behind goes before a new one is begun.
    RemoveStaleTempFiles(strName);
    int nFd = m_replacement.Begin(strName);
    if (nFd < 0)
        return false;
    m_strName = strName;
    m_eMode = EMode::Replacing;
    m_nFd = nFd;
    m_buffer.resize(kBufferSize);
    return true;
}

bool CTextFile::FillBuffer()
{
    for (;;)
    {
        ssize_t nRead = read(m_nFd, m_buffer.data(), m_buffer.size());
        if (nRead > 0)
        {
            m_nPos = 0;
            m_nEnd = static_cast<size_t>(nRead);
            return true;
        }
        if (nRead < 0 && errno == EINTR)
            continue;
        if (nRead < 0)
            m_bFailed = true;
        m_bAtEnd = true;
        return false;
    }
}

bool CTextFile::ReadChar(char& c)
{
    if (m_eMode != EMode::Reading || m_bAtEnd)
        return false;
    if (m_nPos == m_nEnd && !FillBuffer())
        return false;
    char cByte = m_buffer[m_nPos++];
    if (cByte == kCtrlZ)
    {
        m_bAtEnd = true;
        return false;
    }
    if (cByte == '\r')
    {
        // A CR at the end of the buffer needs the next block to know whether an LF follows;
        // at the end of the file the CR itself is still delivered.
        if (m_nPos == m_nEnd && !FillBuffer())
        {
            c = '\r';
            return true;
        }
        if (m_buffer[m_nPos] == '\n')
        {
            ++m_nPos;
            cByte = '\n';
        }
    }
    c = cByte;
    return true;
}

bool CTextFile::FlushBuffer()
{
    const char* pData = m_buffer.data();
    size_t nLeft = m_nPos;
    while (nLeft > 0 && !m_bFailed)
    {
        ssize_t nWritten = CurrentFileOps().pfnWrite(m_nFd, pData, nLeft);
        if (nWritten < 0 && errno == EINTR)
            continue;
        if (nWritten <= 0)
        {
            m_bFailed = true;
            break;
        }
        pData += nWritten;
        nLeft -= static_cast<size_t>(nWritten);
    }
    m_nPos = 0;
    return !m_bFailed;
}

void CTextFile::WriteChar(char c)
{
    if ((m_eMode != EMode::Writing && m_eMode != EMode::Replacing) || m_bFailed)
        return;
    if (c == '\n')
    {
        if (m_nPos + 2 > m_buffer.size() && !FlushBuffer())
            return;
        m_buffer[m_nPos++] = '\r';
        m_buffer[m_nPos++] = '\n';
        return;
    }
    if (m_nPos == m_buffer.size() && !FlushBuffer())
        return;
    m_buffer[m_nPos++] = c;
}

bool CTextFile::Close()
{
    bool bOk = true;
    switch (m_eMode)
    {
    case EMode::Closed:
        return true;
    case EMode::Reading:
        bOk = !m_bFailed;
        CurrentFileOps().pfnClose(m_nFd);
        break;
    case EMode::Writing:
        FlushBuffer();
        bOk = !m_bFailed;
        // Linux releases the descriptor even when close() fails, so it is never retried.
        if (CurrentFileOps().pfnClose(m_nFd) != 0)
            bOk = false;
        break;
    case EMode::Replacing:
        FlushBuffer();
        bOk = !m_bFailed && m_replacement.Commit();
        m_replacement.Abandon();
        break;
    }
    Reset();
    return bOk;
}

void CTextFile::Abandon()
{
    if (m_eMode != EMode::Replacing)
    {
        Close();
        return;
    }
    // The replacement owns the descriptor and closes it.
    m_replacement.Abandon();
    Reset();
}
