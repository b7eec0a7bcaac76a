// Replacing a file so that a failure or a crash leaves either the former or the new content, whole.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <sys/types.h>

#include "storage/FilePath.h"

// The file a replacement would write: a link is followed only where the link may be trusted (see
// MayFollowLink in FilePath.h), to its final target.
struct ReplaceTarget
{
    std::string strPath;  // the final target's path, for messages
    bool bExists = false;
    mode_t nMode = 0;     // permission bits of an existing target
    uid_t nOwner = 0;
    gid_t nGroup = 0;
};

// The wall clock and a stamp's time, in nanoseconds, to compare the two.
long long NowNs();
long long Nanoseconds(const timespec& time);

enum class EReadResult { Read, Missing, Failed };
// The file's bytes as they stand on disk: a regular file, reached only through links that may be
// followed; a pipe or a device is never opened.
EReadResult ReadFileBytes(const std::string& strName, std::string& strBytes);
// Every byte of an open file, read from its start whatever its offset; false (and no bytes) on a
// read error, with errno telling it.
bool ReadWholeFile(int nFd, std::string& strBytes);
// Gives a new file the bits of a copy of like: a copy of a file of this user takes its bits and,
// where allowed, its group; a copy of another user's file takes its bits less the umask. Group bits
// stay only where the copy's group is the file's; otherwise the copy's group may do no more than
// everyone may with the file.
bool SetCopyAttributes(int nFd, const ReplaceTarget& like);

// Removes the temporary files that replacements of this name (and names that begin with it, as
// its backup's) left behind in a process that no longer exists, beside the name and beside a
// link's target. Only regular files of this user with our name pattern are touched, never a link.
void RemoveStaleTempFiles(const std::string& strName);
// The same in a folder for every name that isWanted accepts, such as all the reports of a folder,
// whose names are not known beforehand.
void RemoveStaleTempFilesOf(const std::string& strFolder, const std::function<bool(const std::string&)>& isWanted);

// A replacement written in pieces: Begin creates a new file beside the target under a name nobody
// can guess (O_EXCL, O_NOFOLLOW) and gives its descriptor, which the caller writes through
// CurrentFileOps(). A link is followed only where MayFollowLink allows; a dangling link, a target
// that is no regular file or has no write bit at all (also for root) is refused. A target of this
// user keeps its permission bits and group; another user's is replaced by a file of this user with
// 0666 less the umask, and another user's link at the name is replaced itself.
// Commit syncs, closes and renames it over the target, then syncs the folder; Abandon, or
// destruction before Commit, closes and removes it. The target is untouched until the rename.
class CFileReplacement
{
public:
    CFileReplacement() = default;
    ~CFileReplacement();
    CFileReplacement(const CFileReplacement&) = delete;
    CFileReplacement& operator=(const CFileReplacement&) = delete;

    // -1 when the target may not be replaced or no temporary file can be created.
    int Begin(const std::string& strName);
    bool Commit();
    void Abandon();

private:
    CResolvedName m_where;
    ReplaceTarget m_target;
    std::string m_strTempName;  // in m_where's folder
    int m_nFd = -1;
};
