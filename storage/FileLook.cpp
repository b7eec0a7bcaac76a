// Facts about an open descriptor: a read lease to see a writer that holds the file open, and the file
// system's kind to know whether its stamps can be trusted.
#include "storage/FileLook.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>

// A read lease is refused while any process has the file open for writing. The lease is let go at
// once; a break in between is told by SIGURG, which is ignored unless handled, instead of SIGIO,
// which would end the process. Where no lease can be taken (another user's file, a network share)
// nobody is known to hold it.
bool IsHeldForWriting(int nFd)
{
    if (fcntl(nFd, F_SETSIG, SIGURG) != 0)
        return false;
    if (fcntl(nFd, F_SETLEASE, F_RDLCK) == 0)
    {
        fcntl(nFd, F_SETLEASE, F_UNLCK);
        return false;
    }
    return errno == EAGAIN;
}

bool AreStampsTrusted(int nFd)
{
    // Magic numbers of linux/magic.h and the FUSE and network file systems' own.
    static const unsigned long kUntrusted[] = {
        0x4d44,      // MSDOS (vfat, msdos)
        0x2011BAB0,  // exFAT
        0x5346544e,  // NTFS (ntfs3 keeps fine stamps, but ntfs-3g runs through FUSE)
        0x65735546,  // FUSE
        0x6969,      // NFS
        0x517B,      // SMB
        0xFF534D42,  // CIFS
        0xFE534D42,  // SMB2
        0x01021997,  // 9p (virtual machine shares)
        0x786f4256,  // vboxsf
    };
    struct statfs fs;
    if (fstatfs(nFd, &fs) == 0)
        for (unsigned long nMagic : kUntrusted)
            if (static_cast<unsigned long>(fs.f_type) == nMagic)
                return false;
    // Whole seconds in both times: a file system that keeps no more (FAT through any driver, old ext
    // inodes); a finer one shows a fraction in the change time at least.
    struct stat st;
    return fstat(nFd, &st) != 0 || st.st_mtim.tv_nsec != 0 || st.st_ctim.tv_nsec != 0;
}
