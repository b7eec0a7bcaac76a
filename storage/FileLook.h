// What the system tells of an open file beyond its stamp: whether another process is writing it,
// and whether its stamps show every change.
#pragma once

// Whether some process has the open file open for writing (a read lease is refused then); false
// where that cannot be told.
bool IsHeldForWriting(int nFd);
// Whether the stamps of the open file tell every change: not on file systems that keep them coarse
// or set them from another clock (FAT, exFAT, network shares, FUSE), nor where both times are whole
// seconds, as a FAT stick shows through any driver.
bool AreStampsTrusted(int nFd);
