// Why a save wrote the data file over in place.
#include "storage/InPlaceReason.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace
{
bool IsOwnGroup(gid_t nGroup)
{
    if (nGroup == getegid())
        return true;
    const int nCount = getgroups(0, nullptr);
    if (nCount <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(nCount));
    const int nRead = getgroups(nCount, groups.data());
    return nRead > 0 && std::find(groups.begin(), groups.begin() + nRead, nGroup) != groups.begin() + nRead;
}
}  // namespace

EInPlaceReason InPlaceReason(const std::string& strPath)
{
    struct stat info;
    if (stat(strPath.c_str(), &info) != 0)
        return EInPlaceReason::FolderClosed;
    if (info.st_uid != geteuid())
        return EInPlaceReason::OtherOwner;
    // Root may give a file any group.
    if (geteuid() != 0 && !IsOwnGroup(info.st_gid))
        return EInPlaceReason::ForeignGroup;
    return EInPlaceReason::FolderClosed;
}
