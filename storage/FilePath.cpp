// Path steps over POSIX calls, and the link-checking resolution over folder descriptors.
#include "storage/FilePath.h"

#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <unistd.h>

std::string DirectoryOf(const std::string& strPath)
{
    const size_t nSlash = strPath.rfind('/');
    if (nSlash == std::string::npos)
        return ".";
    if (nSlash == 0)
        return "/";
    return strPath.substr(0, nSlash);
}

std::string BaseNameOf(const std::string& strPath)
{
    const size_t nSlash = strPath.rfind('/');
    return nSlash == std::string::npos ? strPath : strPath.substr(nSlash + 1);
}

namespace
{
bool ReadLinkAt(int nFolder, const std::string& strName, std::string& strTarget)
{
    std::string strBuffer(256, '\0');
    for (;;)
    {
        ssize_t nLength = readlinkat(nFolder, strName.c_str(), &strBuffer[0], strBuffer.size());
        if (nLength < 0)
            return false;
        if (static_cast<size_t>(nLength) < strBuffer.size())
        {
            strBuffer.resize(static_cast<size_t>(nLength));
            strTarget = strBuffer;
            return true;
        }
        strBuffer.resize(strBuffer.size() * 2);
    }
}

// A folder that may be entered but not listed still serves: O_PATH is enough for the *at calls.
int OpenFolderAt(int nFolder, const char* pszName)
{
    const int nFlags = O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int nFd = openat(nFolder, pszName, O_RDONLY | nFlags);
    if (nFd < 0 && errno == EACCES)
        nFd = openat(nFolder, pszName, O_PATH | nFlags);
    return nFd;
}

// The parts of a path in order, without empty ones and ".".
void PushParts(std::deque<std::string>& parts, const std::string& strPath)
{
    std::deque<std::string> added;
    size_t nStart = 0;
    while (nStart <= strPath.size())
    {
        size_t nSlash = strPath.find('/', nStart);
        if (nSlash == std::string::npos)
            nSlash = strPath.size();
        const std::string strPart = strPath.substr(nStart, nSlash - nStart);
        if (!strPart.empty() && strPart != ".")
            added.push_back(strPart);
        nStart = nSlash + 1;
    }
    parts.insert(parts.begin(), added.begin(), added.end());
}
}  // namespace

bool ReadLink(const std::string& strPath, std::string& strTarget)
{
    return ReadLinkAt(AT_FDCWD, strPath, strTarget);
}

bool MayFollowLink(const struct stat& link)
{
    return link.st_uid == geteuid() || link.st_uid == 0;
}

CResolvedName::~CResolvedName()
{
    Close();
}

void CResolvedName::Close()
{
    if (m_nFolder >= 0)
        close(m_nFolder);
    m_nFolder = -1;
}

bool CResolvedName::Resolve(const std::string& strName, bool bFollowLast)
{
    Close();
    m_strBase.clear();
    m_bExists = false;
    m_stat = {};
    m_bThroughLink = false;
    m_eRefusal = ENameRefusal::None;
    m_strRefusedLink.clear();

    std::deque<std::string> parts;
    PushParts(parts, strName);
    int nFolder = OpenFolderAt(AT_FDCWD, strName.compare(0, 1, "/") == 0 ? "/" : ".");
    std::string strFolderText = strName.compare(0, 1, "/") == 0 ? "" : ".";
    auto refuse = [&](ENameRefusal eRefusal) {
        if (nFolder >= 0)
            close(nFolder);
        m_eRefusal = eRefusal;
        return false;
    };
    if (nFolder < 0 || parts.empty())
        return refuse(ENameRefusal::Unreachable);
    int nHops = 0;
    while (!parts.empty())
    {
        const std::string strPart = parts.front();
        parts.pop_front();
        const bool bLast = parts.empty();
        struct stat st;
        if (fstatat(nFolder, strPart.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        {
            if (errno == ENOENT && !bLast && m_bThroughLink)
                return refuse(ENameRefusal::DanglingLink);
            if (errno != ENOENT || !bLast)
                return refuse(ENameRefusal::Unreachable);
            m_nFolder = nFolder;
            m_strBase = strPart;
            return true;
        }
        if (S_ISLNK(st.st_mode) && (bFollowLast || !bLast))
        {
            std::string strTarget;
            if (!MayFollowLink(st))
            {
                m_strRefusedLink = strFolderText == "." ? strPart : strFolderText + "/" + strPart;
                return refuse(ENameRefusal::ForeignLink);
            }
            if (++nHops > kMaxLinkHops)
                return refuse(ENameRefusal::LinkLoop);
            if (!ReadLinkAt(nFolder, strPart, strTarget) || strTarget.empty())
                return refuse(ENameRefusal::Unreachable);
            m_bThroughLink = true;
            if (strTarget[0] == '/')
            {
                close(nFolder);
                nFolder = OpenFolderAt(AT_FDCWD, "/");
                strFolderText.clear();
                if (nFolder < 0)
                    return refuse(ENameRefusal::Unreachable);
            }
            PushParts(parts, strTarget);
            if (parts.empty())
                return refuse(ENameRefusal::Unreachable);
            continue;
        }
        if (bLast)
        {
            m_nFolder = nFolder;
            m_strBase = strPart;
            m_stat = st;
            m_bExists = true;
            return true;
        }
        if (!S_ISDIR(st.st_mode))
            return refuse(ENameRefusal::Unreachable);
        const int nNext = OpenFolderAt(nFolder, strPart.c_str());
        close(nFolder);
        nFolder = nNext;
        if (nFolder < 0)
            return refuse(ENameRefusal::Unreachable);
        strFolderText += "/" + strPart;
    }
    return refuse(ENameRefusal::Unreachable);
}

std::string CResolvedName::GetFolderPath() const
{
    std::string strPath;
    if (m_nFolder < 0 || !ReadLink("/proc/self/fd/" + std::to_string(m_nFolder), strPath))
        return std::string();
    return strPath;
}

std::string CResolvedName::GetPath() const
{
    const std::string strFolder = GetFolderPath();
    if (strFolder.empty())
        return m_strBase;  // no /proc: the name alone says more than a wrong path
    return (strFolder == "/" ? "" : strFolder) + "/" + m_strBase;
}

ENameRefusal WhyUnusable(const std::string& strName, std::string* pstrWhere)
{
    CResolvedName name;
    if (!name.Resolve(strName))
    {
        if (pstrWhere)
            *pstrWhere = name.GetRefusedLink();
        return name.GetRefusal() == ENameRefusal::Unreachable ? ENameRefusal::None : name.GetRefusal();
    }
    // The name as given, unless a link led elsewhere.
    if (pstrWhere)
        *pstrWhere = name.CameThroughLink() ? name.GetPath() : strName;
    if (!name.Exists())
        return name.CameThroughLink() ? ENameRefusal::DanglingLink : ENameRefusal::None;
    return S_ISREG(name.GetStat().st_mode) ? ENameRefusal::None : ENameRefusal::NotRegular;
}
