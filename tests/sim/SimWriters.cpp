// The other writers' steps.
#include "SimWriters.h"

#include "storage/EntryFormat.h"
#include "storage/EntryParser.h"
#include "SyncTool.h"

namespace
{
// The one file name every writer here contends for. The sync tool treats the same name as the log.
const char* const LOG_NAME = "kvl.dat";

// The flag tells AppendEntryRecord whether the record will be the first bytes of the file. It is
// true only when the bytes before it are empty.
std::string RecordBytes(const std::string& strBefore, const EntryRow& row)
{
    std::string strRecord;
    AppendEntryRecord(strRecord, row, strBefore.empty());
    return strRecord;
}

// Each writer is a small state machine that its Step drives. m_nState 0 means idle (IsIdle) and
// ready to begin. Any other value means a write is half done and the next Step finishes it.
class CWriterBase : public ISimActor
{
public:
    CWriterBase(size_t nMachine, std::string strName) : m_nMachine(nMachine), m_strName(std::move(strName)) {}
    std::string Name() const override { return m_strName; }
    bool IsIdle() const override { return m_nState == 0; }

protected:
    // The file the log's name reaches, opened for writing; 0 when there is none.
    // Writers in place take turns, as programs that share a file do: two at once would interleave
    // their bytes, a loss that is none of the engine's doing.
    static bool SomeoneWrites(CMemoryDisk& disk)
    {
        // InodeOf yields 0 for a name that reaches no file, so a missing log counts as not being
        // written.
        uint64_t nInode = disk.InodeOf(LOG_NAME);
        return nInode != 0 && disk.GetInode(nInode).nWriters > 0;
    }
    // Returns 0 when another writer holds the log or when the file can be neither opened nor
    // created. Otherwise it returns an inode that this writer now holds open.
    uint64_t OpenLog(CMemoryDisk& disk)
    {
        if (SomeoneWrites(disk))
            return 0;
        uint64_t nInode = disk.OpenForWriting(LOG_NAME);
        // A missing log is created empty and then opened, so an appender can write the first
        // record of a fresh folder.
        if (nInode == 0 && disk.WriteNew(LOG_NAME, std::string(), true) == EDiskResult::Ok)
            nInode = disk.OpenForWriting(LOG_NAME);
        return nInode;
    }
    void WriteInto(CMemoryDisk& disk, uint64_t nInode, const std::string& strBytes, bool bAppend)
    {
        SimInode& inode = disk.GetInode(nInode);
        // Appending concatenates onto the current bytes. Otherwise the new bytes replace the whole
        // file, which is how the rewriters truncate.
        inode.strBytes = bAppend ? inode.strBytes + strBytes : strBytes;
        disk.TouchInode(nInode);
    }
    // A new write begins on the log, unless the writer has stopped or another writes it now.
    bool BeginWrite(CMemoryDisk& disk)
    {
        // A stopped writer gets inode 0, so it never starts a new write. A write already begun
        // still finishes through FinishWrite.
        m_nInode = m_bStopped ? 0 : OpenLog(disk);
        return m_nInode != 0;
    }
    // The write's last bytes go to the file it holds (wherever its name is now); the file is closed and
    // the write acknowledged.
    void FinishWrite(CSimWorld& world, CMemoryDisk& disk, const std::string& strLast)
    {
        // The entry is acknowledged only after its last bytes are synced and the file is closed.
        // The ledger therefore never counts an entry whose bytes are still partial on disk.
        WriteInto(disk, m_nInode, strLast, true);
        disk.SyncWrittenFile();
        disk.CloseForWriting(m_nInode);
        world.Ledger().Acknowledge(m_row.strDescription);
        m_nState = 0;
    }

    size_t m_nMachine;
    std::string m_strName;
    // 0 is idle. 1 is between the first and second part of a write, with m_nInode still open
    // (except for the renamer, which holds nothing open).
    int m_nState = 0;
    uint64_t m_nInode = 0;
    EntryRow m_row;
    // Bytes still to write in the second step.
    std::string m_strRest;
};

class CAppender : public CWriterBase
{
public:
    using CWriterBase::CWriterBase;
    std::string Step(CSimWorld& world) override
    {
        CMemoryDisk& disk = world.Disk(m_nMachine);
        if (m_nState == 0)
        {
            if (!BeginWrite(disk))
                return {};
            m_row = world.Ledger().NewEntry(m_strName);
            std::string strRecord = RecordBytes(disk.GetInode(m_nInode).strBytes, m_row);
            if (world.Random().OneIn(2))
            {
                FinishWrite(world, disk, strRecord);
                return "appends " + m_row.strDescription;
            }
            // The +1 keeps the first part from being empty. For a 40-byte record, Below gets 39.
            size_t nCut = static_cast<size_t>(world.Random().Below(strRecord.size() - 1) + 1);
            WriteInto(disk, m_nInode, strRecord.substr(0, nCut), true);
            m_strRest = strRecord.substr(nCut);
            m_nState = 1;
            return "appends the first " + std::to_string(nCut) + " bytes of " + m_row.strDescription;
        }
        // The log stayed open for writing since the first part, so SomeoneWrites kept the other
        // writers out meanwhile.
        FinishWrite(world, disk, m_strRest);
        return "appends the rest of " + m_row.strDescription;
    }
};

class CCarefulRenamer : public CWriterBase
{
public:
    using CWriterBase::CWriterBase;
    std::string Step(CSimWorld& world) override
    {
        CMemoryDisk& disk = world.Disk(m_nMachine);
        // Its own temporary name: the sync tool's would be taken from under it.
        const std::string strTemp = ".kvl.dat.renamer.tmp";
        if (m_nState == 0)
        {
            // The renamer never opens the log. It only refuses to start while another writer holds
            // it.
            if (m_bStopped || SomeoneWrites(disk))
                return {};
            DiskRead read = disk.ReadNow(LOG_NAME, 1LL << 30);
            // A missing log reads as empty, and the temporary file then holds a log with just this
            // record.
            if (read.eResult != EDiskResult::Ok && read.eResult != EDiskResult::Missing)
                return {};
            // The inode and bytes seen now are compared in the second step to detect any change
            // made in between.
            m_nInode = disk.InodeOf(LOG_NAME);
            m_strSeen = read.strBytes;
            // The entry is cleared only after a successful rename, so a dropped or failed attempt
            // retries with the same entry instead of creating another.
            if (m_row.strDescription.empty())
                m_row = world.Ledger().NewEntry(m_strName);
            if (disk.WriteNew(strTemp, WithRecordAppended(read.strBytes, m_row), true) != EDiskResult::Ok)
                return {};
            m_nState = 1;
            return "writes " + strTemp + " with " + m_row.strDescription;
        }
        // The state is reset first, so every outcome below returns the renamer to idle.
        m_nState = 0;
        // Replaces the log only if it is still what it read and nobody is writing it: a careful
        // program never writes over a change it has not seen.
        uint64_t nNow = disk.InodeOf(LOG_NAME);
        // The rename is refused in three cases: the name now reaches another inode (or a file
        // appeared or vanished), the same inode holds other bytes, or a writer holds it. For
        // example, a log missing at both reads gives 0 == 0 and skips the byte comparison.
        if (nNow != m_nInode || (nNow != 0 && disk.GetInode(nNow).strBytes != m_strSeen) || SomeoneWrites(disk))
        {
            disk.Remove(strTemp, true);
            return "finds the log changed and drops " + strTemp;
        }
        if (disk.Rename(strTemp, LOG_NAME, true, true) != EDiskResult::Ok)
            return "fails to rename " + strTemp + " over the log";
        world.Ledger().Acknowledge(m_row.strDescription);
        std::string strDone = "renames " + strTemp + " over the log: " + m_row.strDescription;
        m_row = EntryRow();
        return strDone;
    }

private:
    std::string m_strSeen;
};

class CChunkedRewriter : public CWriterBase
{
public:
    CChunkedRewriter(size_t nMachine, std::string strName, bool bDeletes)
        : CWriterBase(nMachine, std::move(strName)), m_bDeletes(bDeletes)
    {
    }
    std::string Step(CSimWorld& world) override
    {
        CMemoryDisk& disk = world.Disk(m_nMachine);
        if (m_nState == 0)
        {
            if (m_bStopped)
                return {};
            if (SomeoneWrites(disk))
                return {};
            // Unlike OpenLog, this never creates the log. With no log there is nothing to rewrite.
            m_nInode = disk.OpenForWriting(LOG_NAME);
            if (m_nInode == 0)
                return {};
            std::string strOld = disk.GetInode(m_nInode).strBytes;
            std::vector<EntryRow> table = ParseEntryTable(strOld);
            std::string strWhat;
            if (m_bDeletes)
            {
                if (table.empty())
                {
                    // The log was opened above, so it must be closed before giving up on an empty
                    // table.
                    disk.CloseForWriting(m_nInode);
                    return {};
                }
                size_t nGone = static_cast<size_t>(world.Random().Below(table.size()));
                std::string strGone = table[nGone].strDescription;
                table.erase(table.begin() + static_cast<long>(nGone));
                // The ledger is told the deletion is intended before any bytes change.
                world.Ledger().ConfirmDeletion(strGone);
                strWhat = "deletes " + strGone;
            }
            else
            {
                m_row = world.Ledger().NewEntry(m_strName);
                // The new row goes at the top of the table.
                table.insert(table.begin(), m_row);
                strWhat = "adds " + m_row.strDescription;
            }
            // The rewrite keeps the bytes of the records as they were, as an editor saving in place.
            std::string strNew = FormatEntryTable(table);
            std::set<std::string> held;
            for (const EntryRow& row : table)
                held.insert(row.strDescription);
            // While the log is truncated and half written, the ledger is given every description
            // the rewrite will keep. Release in the second step ends that.
            world.Ledger().Hold(m_strName, held);
            // The cut may be 0 or the full length. The first step can then leave the log empty or
            // already complete.
            size_t nCut = static_cast<size_t>(world.Random().Below(strNew.size() + 1));
            WriteInto(disk, m_nInode, strNew.substr(0, nCut), false);
            m_strRest = strNew.substr(nCut);
            m_nState = 1;
            return "truncates the log, writes " + std::to_string(nCut) + " bytes back and " + strWhat;
        }
        WriteInto(disk, m_nInode, m_strRest, true);
        disk.SyncWrittenFile();
        disk.CloseForWriting(m_nInode);
        world.Ledger().Release(m_strName);
        // Only the adding rewriter has an entry to acknowledge. The deletion was confirmed when it
        // was made.
        if (!m_bDeletes)
            world.Ledger().Acknowledge(m_row.strDescription);
        m_nState = 0;
        return "writes the rest of its rewrite";
    }

private:
    bool m_bDeletes;
};

class CHolder : public CWriterBase
{
public:
    using CWriterBase::CWriterBase;
    std::string Step(CSimWorld& world) override
    {
        CMemoryDisk& disk = world.Disk(m_nMachine);
        if (m_nState == 0)
        {
            if (!BeginWrite(disk))
                return {};
            m_nState = 1;
            // The holder keeps the log open for 0 to 5 further steps before appending.
            m_nWaits = static_cast<int>(world.Random().Below(6));
            return "opens the log for writing";
        }
        // Post-decrement: with m_nWaits at 2, two steps keep the log open and the third appends.
        if (m_nWaits-- > 0)
            return "keeps the log open";
        m_row = world.Ledger().NewEntry(m_strName);
        // The record is built from the file's bytes at append time, which may differ from those
        // when it was opened.
        FinishWrite(world, disk, RecordBytes(disk.GetInode(m_nInode).strBytes, m_row));
        return "appends " + m_row.strDescription + " and closes the log";
    }

private:
    int m_nWaits = 0;
};
class CCopyWriter : public CWriterBase
{
public:
    using CWriterBase::CWriterBase;
    std::string Step(CSimWorld& world) override
    {
        CMemoryDisk& disk = world.Disk(m_nMachine);
        if (m_nState == 0)
        {
            if (m_bStopped || SomeoneWrites(disk))
                return {};
            // The copy is named from this machine's clock with the device string as given, so it
            // looks like a conflict copy the sync tool made.
            m_strCopy = SyncConflictName(disk.NowNs(), "CCCCCCC");
            m_row = world.Ledger().NewEntry(m_strName);
            std::string strCopy = WithRecordAppended(disk.ReadNow(LOG_NAME, 1LL << 30).strBytes, m_row);
            size_t nCut = static_cast<size_t>(world.Random().Below(strCopy.size()));
            if (disk.WriteNew(m_strCopy, strCopy.substr(0, nCut), true) != EDiskResult::Ok)
                return {};
            // The copy is held open for writing until FinishWrite, and the sync tool skips any
            // file with writers, so it cannot carry the copy across half written.
            m_nInode = disk.OpenForWriting(m_strCopy);
            m_strRest = strCopy.substr(nCut);
            m_nState = 1;
            return "writes the first " + std::to_string(nCut) + " bytes of " + m_strCopy + " with " + m_row.strDescription;
        }
        // FinishWrite acknowledges the entry even though it sits only in the copy, not in the log.
        FinishWrite(world, disk, m_strRest);
        return "writes the rest of " + m_strCopy;
    }

private:
    std::string m_strCopy;
};
class CHugeCopy : public CWriterBase
{
public:
    using CWriterBase::CWriterBase;
    std::string Step(CSimWorld& world) override
    {
        CMemoryDisk& disk = world.Disk(m_nMachine);
        if (m_bDone || m_bStopped)
            return {};
        std::string strCopy = SyncConflictName(disk.NowNs(), "HHHHHHH");
        if (disk.WriteNew(strCopy, "CREATOR=KVL 1.0\r\n", true) != EDiskResult::Ok)
            return {};
        // 64 << 30 hole bytes are recorded beside a one-line body. The inode's held bytes stay
        // small.
        disk.GetInode(disk.InodeOf(strCopy)).nHoleBytes = 64LL << 30;
        m_bDone = true;
        return "leaves " + strCopy + ", 64 GB with holes";
    }

private:
    bool m_bDone = false;
};
}  // namespace

// The record's first-record flag is decided from strBytes, so an empty input yields a whole new
// file.
std::string WithRecordAppended(const std::string& strBytes, const EntryRow& row)
{
    return strBytes + RecordBytes(strBytes, row);
}

const char* SimWriterName(ESimWriter eKind)
{
    switch (eKind)
    {
    case ESimWriter::Appender: return "appender";
    case ESimWriter::CarefulRenamer: return "renamer";
    case ESimWriter::ChunkedRewriter: return "rewriter";
    case ESimWriter::Holder: return "holder";
    // The truncater has its own name, though it is built from the rewriter's class.
    case ESimWriter::Truncater: return "truncater";
    case ESimWriter::CopyWriter: return "copy writer";
    case ESimWriter::HugeCopy: return "huge copy";
    }
    // Reached only for a value outside the listed kinds.
    return "?";
}

std::unique_ptr<ISimActor> MakeSimWriter(ESimWriter eKind, size_t nMachine, const std::string& strName)
{
    switch (eKind)
    {
    case ESimWriter::Appender: return std::make_unique<CAppender>(nMachine, strName);
    case ESimWriter::CarefulRenamer: return std::make_unique<CCarefulRenamer>(nMachine, strName);
    case ESimWriter::ChunkedRewriter: return std::make_unique<CChunkedRewriter>(nMachine, strName, false);
    case ESimWriter::Holder: return std::make_unique<CHolder>(nMachine, strName);
    // The same class as the rewriter, with bDeletes set: it removes a random entry instead of
    // adding one.
    case ESimWriter::Truncater: return std::make_unique<CChunkedRewriter>(nMachine, strName, true);
    case ESimWriter::CopyWriter: return std::make_unique<CCopyWriter>(nMachine, strName);
    case ESimWriter::HugeCopy: return std::make_unique<CHugeCopy>(nMachine, strName);
    }
    // A value outside the listed kinds gives no actor.
    return nullptr;
}
