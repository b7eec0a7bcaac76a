// Conflict copies that sync tools leave beside the data file: found by name, read without following
// a link or waiting on a pipe, and moved aside into a folder of their own, never deleted.
#pragma once

#include <ctime>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "storage/ConflictNames.h"


// One conflict copy as found: its bytes, or why it could not be read.
struct ConflictCopy
{
    std::string strName;  // in the data file's folder
    std::string strBytes;
    int nReadError = 0;   // errno when it could not be opened or read whole; no bytes then
    dev_t nDevice = 0;
    ino_t nInode = 0;
    off_t nSize = 0;
    timespec mtime = {0, 0};
    timespec ctime = {0, 0};
};

enum class EMoveAside
{
    Moved,
    Changed,            // the name no longer holds the file that was read: it is found again
    FolderUnavailable,  // the folder for the copies cannot be created (nError says why)
    FolderRefused,      // a name of the folder's exists and is a link, no folder, or not this user's
    NotMoved            // the rename failed (nError says why), e.g. another user's copy in a sticky folder
};

class CConflictCopies
{
public:
    // The data file as the tool names it; its copies are looked for beside the file it reaches.
    explicit CConflictCopies(std::string strDataFile);

    // The copies beside the data file, oldest first: regular files of one link only, that are not
    // being written (stamps the same before and after the read, the last change at least the
    // settling time ago or ahead), and not kept already as they are now. Links, folders, pipes and
    // other files under such names are passed over, and so, in a sticky folder, is a copy that
    // belongs neither to this user nor to the folder's owner.
    std::vector<ConflictCopy> Find();
    // The copy stays where it is; it is not found again while it stays as it is.
    void Keep(const ConflictCopy& copy);
    // Moves the copy into the folder for copies, "<data file>.conflicts" beside the data file,
    // creating it (this user's only) when it is missing, under the copy's own name or, when that is
    // taken there, with " (2)", " (3)" ... before its extension; never over another file.
    struct SMoved
    {
        EMoveAside eResult = EMoveAside::NotMoved;
        std::string strFolder;   // the folder's name, beside the data file
        std::string strMovedTo;  // Moved: the copy's path from the data file's folder
        int nError = 0;
    };
    SMoved MoveAside(const ConflictCopy& copy);

private:
    struct SKept
    {
        std::string strName;
        dev_t nDevice;
        ino_t nInode;
        off_t nSize;
        timespec mtime;
        timespec ctime;
    };

    // The data file's folder, opened, and the data file's plain name there; -1 when it cannot be found.
    int OpenDataFolder(std::string& strDataName) const;
    bool IsKept(const ConflictCopy& copy) const;

    std::string m_strDataFile;
    std::vector<SKept> m_kept;
    std::unique_ptr<CConflictNamePattern> m_pPattern;  // for the data file's name as last resolved
    std::string m_strPatternName;
};

// A copy whose entries have been taken into the table, until it is moved aside or kept and the user
// has been told.
struct TakenConflictCopy
{
    ConflictCopy copy;     // its bytes are dropped once taken in
    size_t nCameIn = 0;    // entries that only the copy held
    bool bLossy = false;   // part of it did not read as entries: it is kept as it is
    bool bTold = false;
};
