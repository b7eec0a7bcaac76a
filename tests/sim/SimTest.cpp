// The simulation's own parts, checked against the folder door alone: the in-memory folder does what
// the real one does, the other writers' models lose nothing by themselves, the sync tool makes the
// copies Syncthing makes, and the scheduler finds a known loss in a careless saver and replays it.
#include <gtest/gtest.h>

#include "EntryLedger.h"
#include "MemoryDisk.h"
#include "SimWorld.h"
#include "SimWriters.h"
#include "SyncTool.h"
#include "storage/EntryFormat.h"
#include "storage/EntryParser.h"

namespace
{
// The log's name, which the toy engine and the checks also use.
const char* const LOG = "kvl.dat";

// A hook that lets a test act in the middle of a call.
class CTestHook : public ISimHook
{
public:
    // Optional: when set, it is called with the operation's name on each disk call the door
    // reports.
    std::function<void(const std::string&)> onCall;
    void OnDiskCall(const char* pszOp, const std::string&) override
    {
        if (onCall)
            onCall(pszOp);
    }
    // Always the middle, so a test that depends on where a choice falls is deterministic.
    uint64_t Choose(uint64_t nCount) override { return nCount / 2; }
    bool IsProcessAlive(long) override { return true; }
};

// One disk with id 1 on a clock that starts at a fixed time, reached through a door that reports
// to the test hook.
struct DiskFixture : public ::testing::Test
{
    SimClock clock{1000000000000LL};
    CMemoryDisk disk{clock, 1};
    CTestHook hook;
    CMemoryDoor door{disk, hook};
};

TEST_F(DiskFixture, NamesBehaveAsTheSystemCallsDo)
{
    ASSERT_EQ(door.WriteNew(LOG, "one"), EDiskResult::Ok);
    EXPECT_EQ(door.WriteNew(LOG, "two"), EDiskResult::Exists);
    ASSERT_EQ(door.WriteNew("new", "two"), EDiskResult::Ok);
    EXPECT_EQ(door.Rename("new", LOG), EDiskResult::Exists);  // never over a name
    DiskFileId before;
    ASSERT_EQ(door.Stat(LOG, before), EDiskResult::Ok);
    // Exchange swaps the two names' files; the identity checked below travels with the old bytes
    // to "new".
    ASSERT_EQ(door.Exchange("new", LOG), EDiskResult::Ok);
    EXPECT_EQ(door.Read(LOG, 100).strBytes, "two");
    EXPECT_EQ(door.Read("new", 100).strBytes, "one");
    DiskFileId moved;
    ASSERT_EQ(door.Stat("new", moved), EDiskResult::Ok);
    EXPECT_TRUE(moved.IsSameFile(before));
    EXPECT_EQ(door.Link(LOG, "new"), EDiskResult::Exists);
    ASSERT_EQ(door.Link(LOG, "second"), EDiskResult::Ok);
    DiskFileId a, b;
    door.Stat(LOG, a);
    door.Stat("second", b);
    EXPECT_TRUE(a.IsSameFile(b));
    // A 3-byte file over a 2-byte limit is refused as TooLarge rather than cut short.
    EXPECT_EQ(door.Read(LOG, 2).eResult, EDiskResult::TooLarge);
    EXPECT_EQ(door.WriteNew("sub/x", ""), EDiskResult::Missing);
    ASSERT_EQ(door.MakeFolder("sub"), EDiskResult::Ok);
    ASSERT_EQ(door.WriteNew("sub/x", ""), EDiskResult::Ok);
    EXPECT_EQ(door.List("sub"), std::vector<std::string>{"x"});
    // The folder "sub" itself is not among the names listed here.
    EXPECT_EQ(door.List(""), (std::vector<std::string>{"kvl.dat", "new", "second"}));
    disk.m_bNoExchange = true;
    EXPECT_EQ(door.Exchange("new", LOG), EDiskResult::NotSupported);
}

// A crash keeps only what the last SyncFolder made durable: the later exchange and the unsynced
// file vanish.
TEST_F(DiskFixture, CrashKeepsWhatTheLastFolderSyncMadeDurable)
{
    door.WriteNew(LOG, "old");
    door.SyncFolder();
    door.WriteNew("tmp", "new");
    door.Exchange("tmp", LOG);
    door.WriteNew("unsynced", "x");
    disk.Crash();
    EXPECT_EQ(disk.Files(), (std::map<std::string, std::string>{{LOG, "old"}}));

    door.WriteNew("tmp", "new");
    door.Exchange("tmp", LOG);
    door.SyncFolder();
    // After the exchange, tmp holds "old"; this synced rename survives the crash with no further
    // SyncFolder.
    disk.Rename("tmp", "other's", false, true);  // another program's synced rename
    disk.Crash();
    EXPECT_EQ(disk.Files(), (std::map<std::string, std::string>{{LOG, "new"}, {"other's", "old"}}));
}

TEST_F(DiskFixture, FullDiskLeavesNoFile)
{
    // With room for 5 bytes, a 6-byte write fails without leaving a partial file, and exactly 5
    // bytes fit.
    disk.m_nCapacity = 5;
    EXPECT_EQ(door.WriteNew(LOG, "123456"), EDiskResult::NoSpace);
    EXPECT_EQ(door.Read(LOG, 100).eResult, EDiskResult::Missing);
    EXPECT_EQ(door.WriteNew(LOG, "12345"), EDiskResult::Ok);
}

TEST_F(DiskFixture, StampsFollowTheClockAndFatKeepsTwoSeconds)
{
    // Here the clock is 2.9 s past the fixture's start. The fine stamp keeps that exactly, and the
    // coarse one drops to the 2 s below it.
    clock.nWorldNs = 1000000000000LL + 2900000000LL;
    door.WriteNew(LOG, "x");
    DiskFileId fine;
    door.Stat(LOG, fine);
    EXPECT_EQ(fine.nModifiedNs, clock.nWorldNs);
    disk.m_bCoarseStamps = true;
    door.WriteInPlace(LOG, "y");
    DiskFileId coarse;
    door.Stat(LOG, coarse);
    EXPECT_EQ(coarse.nModifiedNs, 1002000000000LL);
    EXPECT_TRUE(door.Read(LOG, 100).bStampsCoarse);
}

// With Choose giving half, the 4-byte read is cut at byte 2. "aa" comes from the old bytes and
// "bbbb" from the new ones after offset 2, and the sizes seen before and after are 4 and 6.
TEST_F(DiskFixture, ReadDuringAWriteIsTornAndShowsIt)
{
    door.WriteNew(LOG, "aaaa");
    uint64_t nInode = disk.OpenForWriting(LOG);
    hook.onCall = [&](const std::string& strOp) {
        if (strOp == "Read(middle)")
            disk.GetInode(nInode).strBytes = "bbbbbb";
    };
    DiskRead read = door.Read(LOG, 100);
    EXPECT_EQ(read.strBytes, "aabbbb");  // cut where the hook chose
    EXPECT_NE(read.before.nSize, read.after.nSize);
    EXPECT_TRUE(read.bWriterHoldsOpen);
}

// After Kill, each call fails and nothing reaches the disk.
TEST_F(DiskFixture, KilledDoorDoesNothing)
{
    door.Kill();
    EXPECT_EQ(door.WriteNew(LOG, "x"), EDiskResult::Failed);
    EXPECT_TRUE(disk.Files().empty());
}

TEST(SyncToolTest, ChangeOnOneSideIsCopiedAndOnBothSidesMakesAConflictCopy)
{
    SimOptions options;
    // No engine factory is needed, since only the disks and the sync tool act.
    CSimWorld world(options, nullptr);
    world.AddMachine(0);
    world.AddMachine(0);
    CSyncTool sync(0, 1);
    CMemoryDisk& a = world.Disk(0);
    CMemoryDisk& b = world.Disk(1);
    a.WriteNew(LOG, "first", true);
    EXPECT_EQ(sync.Step(world), "");  // not yet settled
    // Backdating by 5 s makes the change old enough for the tool to copy; the copy keeps A's
    // stamp.
    a.GetInode(a.InodeOf(LOG)).nModifiedNs -= 5000000000LL;
    EXPECT_EQ(sync.Step(world), "copies kvl.dat A->B");
    EXPECT_EQ(b.Files().at(LOG), "first");
    EXPECT_EQ(b.GetInode(b.InodeOf(LOG)).nModifiedNs, a.GetInode(a.InodeOf(LOG)).nModifiedNs);

    a.WriteInPlace(LOG, "a's");
    b.WriteInPlace(LOG, "b's");
    b.GetInode(b.InodeOf(LOG)).nModifiedNs -= 5000000000LL;
    // B's change is 5 s back and A's is 4 s back, so A's newer one wins. B's bytes are kept on B
    // under the conflict name built from B's clock.
    a.GetInode(a.InodeOf(LOG)).nModifiedNs -= 4000000000LL;
    std::string strConflict = SyncConflictName(b.NowNs(), "BBBBBBB");
    EXPECT_EQ(strConflict.substr(0, 18), "kvl.sync-conflict-");
    EXPECT_EQ(sync.Step(world), "conflict on kvl.dat: keeps AAAAAAA's, BBBBBBB's kept as " + strConflict);
    EXPECT_EQ(b.Files(), (std::map<std::string, std::string>{{LOG, "a's"}, {strConflict, "b's"}}));
    // Aging the conflict copy lets the next step copy it across, after which both sides agree.
    b.GetInode(b.InodeOf(strConflict)).nModifiedNs -= 5000000000LL;
    sync.Step(world);
    EXPECT_TRUE(sync.IsInStep(world));
}

TEST(SyncToolTest, ConflictNameHasSyncthingsShape)
{
    // 2026-12-13 10:05:09 UTC
    EXPECT_EQ(SyncConflictName(1797156309LL * 1000000000LL, "BBBBBBB"),
              "kvl.sync-conflict-20261213-100509-BBBBBBB.dat");
}

TEST(SimWriterTest, RecordAppendedKeepsTheFileFormat)
{
    EntryRow first{"a", "2026-12-01", "1:00"};
    EntryRow second{"b", "2026-12-02", "2:00"};
    // Each append goes first, so the newer record leads, as FormatEntryTable lists them.
    EXPECT_EQ(WithRecordAppended(WithRecordAppended("", first), second), FormatEntryTable({second, first}));
}

// Engines for the scheduler's own test: one that only reads, so that any loss would be the writers'
// models' own doing, and one that saves without looking after its commit.
class CToyEngine : public ISimEngine
{
public:
    CToyEngine(ILogDisk& disk, bool bSaves) : m_disk(disk), m_bSaves(bSaves) {}
    bool Load() override
    {
        // Load reads the whole log under a 1 GiB limit and replaces the rows held; a missing or
        // unreadable log gives whatever ParseEntryTable makes of empty bytes.
        m_rows = ParseEntryTable(m_disk.Read(LOG, 1 << 30).strBytes);
        return false;
    }
    bool Add(const EntryRow& row) override
    {
        // New rows go to the front, matching the newest-first order of the table.
        m_rows.insert(m_rows.begin(), row);
        return Save();
    }
    bool Delete(const std::string&) override { return false; }
    bool Update(const std::string&, const EntryRow&) override { return false; }
    bool Tick() override
    {
        Load();
        return false;
    }
    bool Close() override { return false; }
    std::vector<std::string> Descriptions() const override
    {
        std::vector<std::string> shown;
        for (const EntryRow& row : m_rows)
            shown.push_back(row.strDescription);
        return shown;
    }

private:
    // Save first takes in rows on disk it does not already hold, compared by equality. It then
    // writes them all to kvl.dat.new and commits by rename when no log exists yet, or by exchange
    // otherwise.
    bool Save()
    {
        if (!m_bSaves)
            return false;
        DiskRead theirs = m_disk.Read(LOG, 1 << 30);
        for (const EntryRow& row : ParseEntryTable(theirs.strBytes))
        {
            bool bKnown = false;
            for (const EntryRow& ours : m_rows)
                bKnown = bKnown || ours == row;
            if (!bKnown)
                m_rows.push_back(row);
        }
        // The door refuses WriteNew over an existing name, so a .new left by an earlier failed
        // save must go first.
        m_disk.Remove("kvl.dat.new");
        if (m_disk.WriteNew("kvl.dat.new", FormatEntryTable(m_rows)) != EDiskResult::Ok)
            return false;
        // After an exchange, kvl.dat.new holds the log as it stood at the commit, including rows
        // written since the read above.
        EDiskResult eCommit = theirs.eResult == EDiskResult::Missing ? m_disk.Rename("kvl.dat.new", LOG)
                                                                     : m_disk.Exchange("kvl.dat.new", LOG);
        if (eCommit != EDiskResult::Ok)
            return false;
        m_disk.Remove("kvl.dat.new");  // careless: whatever came into the old file meanwhile goes
        m_disk.SyncFolder();
        return true;
    }

    ILogDisk& m_disk;
    bool m_bSaves;
    std::vector<EntryRow> m_rows;
};

// Joins the trace into one text for an assertion's message.
std::string TraceText(const SimResult& result)
{
    std::string strText;
    for (const std::string& strLine : result.trace)
        strText += strLine + "\n";
    return strText;
}

SimEngineFactory ToyFactory(bool bSaves)
{
    // The factory ignores its second argument; every host gets the same kind of toy.
    return [bSaves](ILogDisk& disk, bool) { return std::make_unique<CToyEngine>(disk, bSaves); };
}

// The toy never writes, and settling checks are off, so only the step-by-step check runs. Any
// entry missing from every file would be the writer models' doing.
TEST(SimSchedulerTest, WritersAloneLoseNothing)
{
    for (uint64_t nSeed = 1; nSeed <= 150; ++nSeed)
    {
        SimOptions options;
        options.nSeed = nSeed;
        options.nMachines = 1;
        options.bEnginesKeepLog = false;
        SimResult result = RunSimulation(options, ToyFactory(false));
        ASSERT_TRUE(result.bOk) << "seed " << nSeed << ": " << result.strFailure << "\n" << TraceText(result);
    }
}

// Looks for the first seed in 1..300 that fails, then runs that seed again. An identical trace and
// failure show that a seed alone fixes the run.
TEST(SimSchedulerTest, FindsTheCarelessSaverAndReplaysItExactly)
{
    SimResult found;
    uint64_t nFailing = 0;
    for (uint64_t nSeed = 1; nSeed <= 300 && !nFailing; ++nSeed)
    {
        SimOptions options;
        options.nSeed = nSeed;
        options.nMachines = 1;
        // The loop stops at the first failure, so found holds the failing run.
        found = RunSimulation(options, ToyFactory(true));
        if (!found.bOk)
            nFailing = nSeed;
    }
    ASSERT_NE(nFailing, 0u) << "no seed showed the careless saver's loss";
    SimOptions options;
    options.nSeed = nFailing;
    options.nMachines = 1;
    SimResult again = RunSimulation(options, ToyFactory(true));
    EXPECT_EQ(again.trace, found.trace);
    EXPECT_EQ(again.strFailure, found.strFailure);
}
}  // namespace
