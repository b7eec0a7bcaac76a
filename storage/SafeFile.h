// Replacing a file so that a failure or a crash leaves either the former or the new content, whole.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <sys/stat.h>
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

// False when the file may not be replaced: a link that may not be followed, a dangling or looping
// link, an existing target that is not a regular file, one whose mode has no write bit at all (also
// for root), one this user could not write in place.
bool ResolveReplaceTarget(const std::string& strName, ReplaceTarget& target);

// Writes the bytes to a new file beside the target (a name nobody can guess, created with O_EXCL),
// syncs and closes it, checking each step, and renames it over the target; then syncs the folder.
// Every step works in the target's folder held open. An existing target of this user keeps its
// permission bits and group; a new one gets 0666 less the umask. With pLike the file is a copy of
// that file: no more open to others than it (see the copy's bits below). A link of this user's or
// root's stays a link; where a copy's name is another user's link, the rename replaces the link
// itself (in a sticky folder of another user only root may, and the copy fails instead). On
// any failure the target is untouched, no temporary file remains, and the result is false.
// An existing target whose folder takes no new file, or that belongs to another user (no file is
// ever handed to another user, not even by root), is written over in place instead (synced, each
// step checked) and *pbInPlace is set: the only way left, and not atomic. A copy never is: it
// would become the other user's file, with their bits. A failure there may leave
// the file part written. A file with more than one name (a hard link) is never written in place.
// A file system that cannot set permission bits does not stop the save.
// beforeReplace, if given, is asked right before the rename (or the write in place): false leaves the
// target untouched, removes the temporary file and fails with errno EAGAIN.
bool ReplaceFileContents(const std::string& strName, const std::string& strBytes,
                         const ReplaceTarget* pLike = nullptr, bool* pbInPlace = nullptr,
                         const std::function<bool()>& beforeReplace = {});

// What stat tells of a file, enough to see that it was replaced or written since.
struct FileStamp
{
    dev_t nDevice = 0;
    ino_t nInode = 0;
    off_t nSize = 0;
    timespec mtime = {0, 0};
    timespec ctime = {0, 0};

    bool operator==(const FileStamp& other) const;
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

// The wall clock and a stamp's time, in nanoseconds, to compare the two.
long long NowNs();
long long Nanoseconds(const timespec& time);

// What stat told of a file, as a stamp.
FileStamp StampOf(const struct stat& st);

enum class EReadResult { Read, Missing, Failed };
// A regular file opened for reading (blocking reads), reached only through links that may be followed;
// -1 with eResult Missing or Failed otherwise. A pipe or a device is never opened.
int OpenFileForReading(const std::string& strName, EReadResult& eResult);
// The file's bytes as they stand on disk; with pStamp also its stamp, taken before the read, so a
// write during the read shows as a later change.
EReadResult ReadFileBytes(const std::string& strName, std::string& strBytes, FileStamp* pStamp = nullptr);
// Every byte of an open file, read from its start whatever its offset; false (and no bytes) on a
// read error, with errno telling it.
bool ReadWholeFile(int nFd, std::string& strBytes);
// The stamp of the file a name reaches (through the links that may be followed).
EReadResult StatFile(const std::string& strName, FileStamp& stamp);

// Gives a new file the bits (and, for this user's file, the group) of a copy of like, as below.
bool SetCopyAttributes(int nFd, const ReplaceTarget& like);

// Writes a new file of that name, never over an existing one nor through a link (errno EEXIST then),
// as a copy of pLike if given (bits as below); synced. On any failure no file of that name is left
// and the result is false.
// A copy of a file of this user takes its bits and, where allowed, its group; a copy of another
// user's file takes its bits less the umask. Group bits stay only where the copy's group is the
// file's; otherwise the copy's group may do no more than everyone may with the file.
bool WriteNewFile(const std::string& strName, const std::string& strBytes, const ReplaceTarget* pLike);

// Removes the temporary files that replacements of this name (and names that begin with it, as
// its backup's) left behind in a process that no longer exists, beside the name and beside a
// link's target. Only regular files of this user with our name pattern are touched, never a link.
void RemoveStaleTempFiles(const std::string& strName);

// A replacement written in pieces: Begin creates the temporary file beside the target (the rules of
// ReplaceFileContents, except that a target of another user is replaced by a file of this user with
// 0666 less the umask: there is no writing in place; another user's link at the name is replaced
// itself, as a copy's is) and gives its descriptor, which the caller
// writes through CurrentFileOps();
// Commit syncs, closes and renames it over the target; Abandon, or destruction before Commit, closes
// and removes it. The target is untouched until the rename.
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
