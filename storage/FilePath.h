// Path steps shared by the safe replacement, text files and the data file's lock: plain string
// steps, and the resolution of a name that follows a link only where the link may be trusted.
#pragma once

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

// How many symbolic links a name may pass through before it counts as a loop.
constexpr int kMaxLinkHops = 40;

// The folder part of a path: "." for a plain name, "/" for a name in the root.
std::string DirectoryOf(const std::string& strPath);
// The last part of a path.
std::string BaseNameOf(const std::string& strPath);
// A link's target as written in the link; false when it is no link or cannot be read.
bool ReadLink(const std::string& strPath, std::string& strTarget);

// Why a name is not used.
enum class ENameRefusal
{
    None,
    ForeignLink,   // a link that neither this user nor root made
    NotRegular,    // a pipe, a device, a folder or a socket where a file belongs
    DanglingLink,  // a link to a name that does not exist
    LinkLoop,      // more than kMaxLinkHops links
    Unreachable    // a folder on the way is missing or may not be entered
};

// A link is followed only when this user or root made it, in every folder and whatever
// fs.protected_symlinks says. The owner of a folder that others may write gets no more trust than
// they do: a link of theirs could lead this user's writes into any of this user's files.
bool MayFollowLink(const struct stat& link);

// A name with every link on its way followed as MayFollowLink allows. The folder that holds the
// final name stays open, so what comes next works through that folder (openat, renameat) and not
// through a path that someone could change meanwhile.
class CResolvedName
{
public:
    CResolvedName() = default;
    ~CResolvedName();
    CResolvedName(const CResolvedName&) = delete;
    CResolvedName& operator=(const CResolvedName&) = delete;

    // False, with GetRefusal() telling why, when a link may not be followed, the links loop, a link
    // leads into a folder that does not exist, or a folder on the way cannot be entered. A final name that is missing (a dangling link too) or
    // is no regular file is no failure here: Exists() and GetStat() tell. With bFollowLast false a
    // link at the final name is taken as it stands.
    bool Resolve(const std::string& strName, bool bFollowLast = true);

    // The open folder (-1 before a successful Resolve) and the final name in it.
    int GetFolder() const { return m_nFolder; }
    const std::string& GetBaseName() const { return m_strBase; }
    bool Exists() const { return m_bExists; }
    // The final name's own status (lstat): a link only where bFollowLast was false.
    const struct stat& GetStat() const { return m_stat; }
    bool CameThroughLink() const { return m_bThroughLink; }
    ENameRefusal GetRefusal() const { return m_eRefusal; }
    // The refused link as the resolution met it.
    const std::string& GetRefusedLink() const { return m_strRefusedLink; }
    // The folder's absolute path as the system names it, and the final name's: for messages and
    // for the lock, never to open anything by.
    std::string GetFolderPath() const;
    std::string GetPath() const;

private:
    void Close();

    int m_nFolder = -1;
    std::string m_strBase;
    bool m_bExists = false;
    struct stat m_stat = {};
    bool m_bThroughLink = false;
    ENameRefusal m_eRefusal = ENameRefusal::None;
    std::string m_strRefusedLink;
};

// Why the name cannot be opened as a regular file: a refused link, a dangling link, something that
// is no regular file. None when it can, or when the reason is of another kind (permissions).
// pstrWhere receives the refused link or the path of what is no regular file.
ENameRefusal WhyUnusable(const std::string& strName, std::string* pstrWhere = nullptr);
