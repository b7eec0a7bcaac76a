// The real system calls behind FileOps.
#include "storage/FileOps.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
int SystemOpenAt(int nFolder, const char* pszName, int nFlags, mode_t nMode)
{
    return openat(nFolder, pszName, nFlags, nMode);
}

const FileOps kSystemFileOps;
FileOps g_currentFileOps;
}  // namespace

FileOps::FileOps()
    : pfnOpenAt(SystemOpenAt), pfnWrite(write), pfnFsync(fsync), pfnClose(close), pfnRenameAt(renameat),
      pfnFchmod(fchmod)
{
}

FileOps& CurrentFileOps()
{
    return g_currentFileOps;
}

const FileOps& SystemFileOps()
{
    return kSystemFileOps;
}
