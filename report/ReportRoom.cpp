// The room a report leaves for the log.
#include "report/ReportRoom.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

namespace
{
const uint64_t kSpareBytes = 1024 * 1024;

bool SystemFreeBytes(const std::string& strFolder, uint64_t& nFree)
{
    struct statvfs fs;
    if (statvfs(strFolder.c_str(), &fs) != 0)
        return false;
    nFree = static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
    return true;
}

std::string FolderOf(const std::string& strPath)
{
    const size_t nSlash = strPath.find_last_of('/');
    if (nSlash == std::string::npos)
        return ".";
    return nSlash == 0 ? "/" : strPath.substr(0, nSlash);
}
}  // namespace

uint64_t LogSaveRoom(uint64_t nLogBytes)
{
    return 2 * nLogBytes + kSpareBytes;
}

FreeBytesProbe& CurrentFreeBytesProbe()
{
    static FreeBytesProbe probe = SystemFreeBytes;
    return probe;
}

ReportRoom CheckReportRoom(const std::string& strReportPath, const std::string& strLogPath)
{
    ReportRoom room;
    const std::string strFolder = FolderOf(strReportPath);
    struct stat folder;
    if (stat(strFolder.c_str(), &folder) != 0)
        return room;
    // A log not yet written is saved beside its folder's other files; the folder tells its disk.
    struct stat log;
    uint64_t nLogBytes = 0;
    if (stat(strLogPath.c_str(), &log) == 0)
    {
        if (log.st_dev != folder.st_dev)
            return room;
        nLogBytes = static_cast<uint64_t>(log.st_size);
    }
    else if (stat(FolderOf(strLogPath).c_str(), &log) != 0 || log.st_dev != folder.st_dev)
        return room;
    if (!CurrentFreeBytesProbe()(strFolder, room.nFree))
        return room;
    room.nNeeded = LogSaveRoom(nLogBytes);
    room.bEnough = room.nFree >= room.nNeeded;
    return room;
}
