// Why a save wrote the data file over in place rather than replacing it with a new file.
#pragma once

#include <string>

enum class EInPlaceReason
{
    OtherOwner,    // the file is another user's: a new file would be this user's
    ForeignGroup,  // the file's group is one this user is not in: a new file could not have it
    FolderClosed,  // the folder takes no new file
};

// Read from the file as it is after the save, in the order the save weighs them.
EInPlaceReason InPlaceReason(const std::string& strPath);
