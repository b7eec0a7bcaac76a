// A look at a file that another program may be writing: its bytes read while it stands still, and the
// file kept open, so that a write that reaches it later is seen even after it has been replaced.
#pragma once

#include <string>

#include "storage/SafeFile.h"

// How long a look waits for a file in flux, and what it takes as standing still.
struct FileLookLimits
{
    long long nSettleNs = 300000000LL;   // a file changed more recently than this may still be written
    long long nWaitNs = 4000000000LL;    // the longest a look waits for the file to stand still
};

class CFileLook
{
public:
    CFileLook() = default;
    ~CFileLook();
    CFileLook(const CFileLook&) = delete;
    CFileLook& operator=(const CFileLook&) = delete;
    CFileLook(CFileLook&& other) noexcept;
    CFileLook& operator=(CFileLook&& other) noexcept;

    // Opens the file and reads it whole. A file whose size or stamps change during the read, that
    // changed within the settling time, or that a writer holds open is read again after a short
    // wait, within limits.nWaitNs; past that the bytes are the last read and IsSettled is false.
    // Bytes that match pstrKnown need no settling: there is nothing in them to merge.
    EReadResult Take(const std::string& strName, const FileLookLimits& limits, const std::string* pstrKnown = nullptr);
    // Opens the file and takes its stamp only; its bytes are not known.
    EReadResult TakeStamp(const std::string& strName);

    bool IsOpen() const { return m_nFd >= 0; }
    bool IsSettled() const { return m_bSettled; }
    const std::string& GetBytes() const { return m_strBytes; }
    bool AreBytesKnown() const { return m_bBytesKnown; }
    // The bytes that Take read last are those it was given as known.
    bool MatchesKnown() const { return m_bMatchesKnown; }
    bool TrustsStamps() const { return m_bTrustStamps; }
    long long GetTakenAtNs() const { return m_nTakenAtNs; }
    const FileStamp& GetStamp() const { return m_stamp; }

    // Whether the open file (the same one, even after a rename over its name) has changed since the
    // look: by its stamp, and by its bytes where stamps cannot be trusted. With strNow it also gets
    // the bytes it holds now when it changed.
    bool HasChanged(std::string* pstrNow = nullptr) const;
    // Whether the name still reaches the file as looked at, unchanged.
    bool NameStillReaches(const std::string& strName) const;
    // Tells the bytes the file held at the look, where the look took only its stamp.
    void KnowBytes(std::string strBytes);
    // A file in flux is merged without its last record, which may be unfinished: that record is
    // not known to be merged, so the file counts as changed until it is.
    void HoldBackLastRecord(std::string strMerged);
    // The bytes that were merged from this look.
    const std::string& GetMergedBytes() const { return m_bLastHeldBack ? m_strMerged : m_strBytes; }
    void Close();

private:
    EReadResult Open(const std::string& strName);
    bool ReadWhole(std::string& strBytes, FileStamp& before, FileStamp& after) const;

    int m_nFd = -1;
    FileStamp m_stamp;
    std::string m_strBytes;
    std::string m_strMerged;
    long long m_nTakenAtNs = 0;
    bool m_bBytesKnown = false;
    bool m_bMatchesKnown = false;
    bool m_bSettled = true;
    bool m_bTrustStamps = true;
    bool m_bLastHeldBack = false;
};

// Whether some process has the open file open for writing (a read lease is refused then); false
// where that cannot be told.
bool IsHeldForWriting(int nFd);
// Whether the stamps of the open file tell every change: not on file systems that keep them coarse
// or set them from another clock (FAT, exFAT, network shares, FUSE), nor where both times are whole
// seconds, as a FAT stick shows through any driver.
bool AreStampsTrusted(int nFd);
// The stamp of the file a name reaches (through links), as looks take it.
EReadResult StampFile(const std::string& strName, FileStamp& stamp);
// Tests see every stamp through their own view (a FAT stick's, say); nullptr ends it.
using StampViewFn = void (*)(FileStamp& stamp);
void SetStampViewForTests(StampViewFn pfnView);
