// The log engine against a folder in memory: the save cycle's steps, the base that merges start
// from, and the other writers that earlier saves lost entries to.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MemoryFolder.h"
#include "StorageEntryRowPrint.h"
#include "StorageTableCases.h"
#include "storage/EntryFormat.h"
#include "storage/EntryParser.h"
#include "storage/LogEngine.h"
#include "storage/LogTiming.h"

namespace
{
const char kData[] = "kvl.dat";

std::string FileOf(const std::string& strNames)
{
    return FormatEntryTable(Rows(strNames));
}

std::string NamesIn(const CMemoryFolder& disk, const std::string& strName = kData)
{
    return Names(ParseEntryTable(disk.Bytes(strName)));
}

std::string Sorted(std::string str)
{
    std::sort(str.begin(), str.end());
    return str;
}

// A window's table: loads, then saves after each change as the window does.
struct SSide
{
    CMemoryFolder& disk;
    CMemoryDoor door;  // each window's own: what it follows is its own
    CLogEngine engine;
    Table rows;

    explicit SSide(CMemoryFolder& d) : disk(d), door(d.disk, d, 100), engine(door, kData)
    {
        rows = engine.Load().rows;
    }
    LogOutcome Save()
    {
        LogOutcome out = engine.Cycle(rows);
        if (out.bTableChanged)
            rows = out.rows;
        return out;
    }
    void Add(const std::string& strNames)
    {
        const Table added = Rows(strNames);
        rows.insert(rows.begin(), added.begin(), added.end());
    }
    void Delete(char cName)
    {
        rows.erase(std::find_if(rows.begin(), rows.end(), [&](const EntryRow& r) { return r.strDescription[0] == cName; }));
    }
};
}  // namespace

// A sync tool keeps the other machine's file and turns this side's last save into a conflict copy:
// both sides' additions survive, and this side's deletions. What the other machine's file grew from is
// not known here (the last version another writer left may hold entries that never reached it), so
// what it lacks stays: its update of c to C keeps c beside C, and nothing is taken as deleted.
TEST(LogEngineTest, SyncConflictKeepsBothMachinesChanges)
{
    const std::string strCopy = "kvl.sync-conflict-20261213-101010-ABCDEFG.dat";
    CMemoryFolder laptop;
    laptop.Put(kData, FileOf("abcdefghij"));
    laptop.Wait();
    SSide here(laptop);
    // Offline: five added here, two deleted; the other machine added five and updated c to C.
    here.Add("klmno");
    here.Delete('a');
    here.Delete('b');
    ASSERT_TRUE(here.Save().bSaved);
    const std::string strOurs = laptop.Bytes(kData);
    laptop.Wait();
    laptop.RenameOver(kData, strCopy);
    laptop.Put(kData, FileOf("VWXYZabCdefghij"));
    laptop.Wait();

    const LogOutcome out = here.Save();
    EXPECT_TRUE(out.bSaved);
    EXPECT_EQ(Sorted(Names(here.rows)), Sorted("klmnoVWXYZCcdefghij"));
    EXPECT_EQ(NamesIn(laptop), Names(here.rows));
    EXPECT_TRUE(out.wentOut.empty());
    EXPECT_TRUE(out.bNotGrown);
    ASSERT_EQ(out.copies.size(), 1u);
    EXPECT_TRUE(out.copies[0].bOwnSave);
    EXPECT_EQ(out.copies[0].eFate, ECopyFate::MovedAside);
    EXPECT_EQ(laptop.Bytes("kvl.dat.conflicts/" + strCopy), strOurs);

    // The other machine gets this side's save as the conflict copy. What that copy grew from cannot
    // be told there (a copy written after the shared version may still predate entries in it), so its
    // additions come in and what it lacks stays: the two deletions come back rather than risk a loss.
    CMemoryFolder desktop;
    desktop.Put(kData, FileOf("abcdefghij"));
    desktop.Wait();
    SSide there(desktop);
    there.Add("VWXYZ");
    there.rows[7].strDescription = "C";
    ASSERT_TRUE(there.Save().bSaved);
    desktop.Wait();
    desktop.Put(strCopy, strOurs);
    desktop.Wait();
    const LogOutcome outThere = there.Save();
    EXPECT_EQ(Sorted(Names(there.rows)), Sorted("klmnoVWXYZabCdefghij"));
    EXPECT_EQ(outThere.nCopyCameIn, 5u);
    EXPECT_TRUE(outThere.wentOut.empty());
    EXPECT_TRUE(outThere.deletionsToAsk.empty());
}

// An older save of ours that comes back as a conflict copy is the other side saying what it holds:
// an entry of it that a file from elsewhere took out here comes in again. (The other machine took
// this side's save in, wrote its own from an earlier read over it, and lost that to a power cut.)
TEST(LogEngineTest, AnOlderOwnSaveAsACopyBringsBackWhatAMergeTookOut)
{
    CMemoryFolder disk;
    disk.Put(kData, FileOf("ab"));
    disk.Wait();
    SSide here(disk);
    here.Add("x");
    ASSERT_TRUE(here.Save().bSaved);
    const std::string strOlder = disk.Bytes(kData);
    disk.Wait();
    disk.Put(kData, FileOf("ab"));
    disk.Wait();
    EXPECT_EQ(Names(here.Save().wentOut), "x");
    here.Add("y");
    ASSERT_TRUE(here.Save().bSaved);
    disk.Wait();
    disk.Put("kvl.sync-conflict-20261213-101010-ABCDEFG.dat", strOlder);
    disk.Wait();
    const LogOutcome out = here.Save();
    EXPECT_EQ(out.nCopyCameIn, 1u);
    EXPECT_EQ(Sorted(NamesIn(disk)), "abxy");
}

// Two different updates of one entry keep both versions, and the outcome says so.
TEST(LogEngineTest, BothSidesUpdateOneEntry)
{
    CMemoryFolder disk;
    disk.Put(kData, FormatEntryTable({{"Backup", "2024-05-06", "1:00"}}));
    disk.Wait();
    SSide here(disk);
    here.rows[0].strOvertime = "2:00";
    disk.Put(kData, FormatEntryTable({{"Backup", "2024-05-06", "1:30"}}));
    disk.Wait();
    const LogOutcome out = here.Save();
    EXPECT_EQ(out.nChangedBothWays, 1u);
    ASSERT_EQ(here.rows.size(), 2u);
    EXPECT_EQ(ParseEntryTable(disk.Bytes(kData)), here.rows);
}

// Another program's careful save (a new file renamed over the log) that lands at any moment between
// the look and the exchange comes out of the exchange and comes in.
TEST(LogEngineTest, CarefulSaveBeforeExchangeComesIn)
{
    for (const char* pszCall : {"WriteNew", "Exchange"})
    {
        SCOPED_TRACE(pszCall);
        CMemoryFolder disk;
        disk.Put(kData, FileOf("ab"));
        disk.Wait();
        SSide here(disk);
        here.Add("x");
        const std::string strCall = pszCall;
        disk.before = [&](const std::string& strNow) {
            if (strNow != strCall)
                return;
            disk.Put(kData, FileOf("yab"));
            disk.before = nullptr;
        };
        const LogOutcome out = here.Save();
        EXPECT_TRUE(out.bSaved);
        EXPECT_EQ(Sorted(NamesIn(disk)), "abxy");
        EXPECT_EQ(Names(out.cameIn), "y");
        EXPECT_EQ(disk.Names(), std::vector<std::string>({"kvl.dat", "kvl.dat.bak"}));
    }
}

// Without an exchange the old file goes aside and the new one is linked in; a newcomer at the name
// in between stays there, and its entry comes in at once.
TEST(LogEngineTest, WithoutExchangeANewcomerIsNeverReplaced)
{
    CMemoryFolder disk;
    disk.disk.m_bNoExchange = true;
    disk.Put(kData, FileOf("ab"));
    disk.Wait();
    SSide here(disk);
    here.Add("x");
    disk.before = [&](const std::string& strCall) {
        if (strCall != "Link")
            return;
        disk.Put(kData, FileOf("yab"));
        disk.before = nullptr;
    };
    const LogOutcome out = here.Save();
    EXPECT_TRUE(out.bSaved);
    EXPECT_EQ(Sorted(NamesIn(disk)), "abxy");
    EXPECT_EQ(Sorted(Names(here.rows)), "abxy");
}

// A writer that holds the log open and has written half a record: the user's entry is saved at
// once, the half record is not taken, and once the writer is done it comes in at the run asked for.
TEST(LogEngineTest, UnfinishedRecordIsCarriedToTheNextRun)
{
    CMemoryFolder disk;
    disk.Put(kData, FileOf("ab"));
    disk.Wait();
    SSide here(disk);
    disk.Append(kData, "\r\nDESCRIPTION=z\r\nOT=");
    const uint64_t nWriting = disk.disk.OpenForWriting(kData);
    here.Add("x");
    const LogOutcome out = here.Save();
    EXPECT_TRUE(out.bSaved);
    EXPECT_TRUE(out.bWriterBusy);
    EXPECT_GT(out.nRunAgainAtNs, 0);
    EXPECT_EQ(NamesIn(disk), "xab");

    // The writer finishes its record in the file it has open, which is no longer the log.
    disk.Wait(kLogSettleNs / 2);
    disk.disk.GetInode(nWriting).strBytes += "1:00\r\nDATE=2024-05-06\r\n";
    disk.disk.TouchInode(nWriting);
    disk.disk.CloseForWriting(nWriting);
    disk.Wait();
    const LogOutcome later = here.Save();
    EXPECT_EQ(Names(later.cameIn), "z");
    EXPECT_EQ(Sorted(NamesIn(disk)), "abxz");
    EXPECT_EQ(later.nRunAgainAtNs, 0);
    EXPECT_EQ(disk.Names(), std::vector<std::string>({"kvl.dat", "kvl.dat.bak"}));
}

// A conflict copy that its writer still holds open is not read into the log until it is done.
TEST(LogEngineTest, HalfWrittenConflictCopyWaits)
{
    const std::string strCopy = "kvl.sync-conflict-20261213-101010-ABCDEFG.dat";
    CMemoryFolder disk;
    disk.Put(kData, FileOf("ab"));
    disk.Wait();
    SSide here(disk);
    disk.Put(strCopy, FileOf("yab") + "\r\nDESCRIPTION=z\r\nOT=");
    const uint64_t nCopy = disk.disk.OpenForWriting(strCopy);
    disk.Wait();
    LogOutcome out = here.Save();
    EXPECT_TRUE(out.copies.empty());
    EXPECT_GT(out.nRunAgainAtNs, 0);
    EXPECT_EQ(NamesIn(disk), "ab");

    disk.Append(strCopy, "1:00\r\nDATE=2024-05-06\r\n");
    disk.disk.CloseForWriting(nCopy);
    disk.Wait();
    out = here.Save();
    ASSERT_EQ(out.copies.size(), 1u);
    EXPECT_EQ(out.copies[0].nCameIn, 2u);
    EXPECT_EQ(Sorted(NamesIn(disk)), "abyz");

    // One just written waits a stamp tick too: a rewrite in that tick, before it goes aside, would
    // not show in its stamps.
    const std::string strNext = "kvl.sync-conflict-20261213-101011-ABCDEFG.dat";
    disk.Put(strNext, FileOf("wab"));
    disk.before = [&](const std::string& strCall) {
        if (strCall != "MakeFolder")
            return;
        disk.disk.WriteInPlace(strNext, FileOf("vab"));
        disk.before = nullptr;
    };
    for (int nSave = 0; nSave < 3; ++nSave, disk.Wait())
        here.Save();
    EXPECT_EQ(Sorted(NamesIn(disk)), "abvwyz");
}

// Many deletions by another program: the table is saved first with nothing taken away, then the
// deletions are asked about; the copies kept for that question stay few.
TEST(LogEngineTest, ManyDeletionsAreSavedFirstThenAsked)
{
    CMemoryFolder disk;
    disk.Put(kData, FileOf("abcdefghij"));
    disk.Wait();
    SSide here(disk);
    for (int nRound = 0; nRound < 5; ++nRound)
    {
        disk.Put(kData, FileOf("ab"));
        disk.Wait();
        here.Add(std::string(1, static_cast<char>('k' + nRound)));
        const LogOutcome out = here.Save();
        EXPECT_TRUE(out.bSaved);
        // The entries added here in the rounds before were in the file the other program shrank.
        EXPECT_EQ(out.deletionsToAsk.size(), 8u + static_cast<size_t>(nRound));
        EXPECT_FALSE(out.strMergeCopy.empty());
        EXPECT_EQ(Sorted(NamesIn(disk)).substr(0, 10), "abcdefghij");
        disk.Wait(1000000000LL);
    }
    const std::vector<std::string> names = disk.Names();
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& s) { return s.find(".before-merge-") != std::string::npos; }),
              static_cast<long>(kLogMergeCopiesKept));
}

// Copies of one second are numbered: "-10" is newer than "-9", and the newest few are the ones kept.
TEST(LogEngineTest, TheNewestMergeCopiesAreKept)
{
    const std::string strStem = "kvl.dat.before-merge-20231101-000000";
    CMemoryFolder disk;
    disk.Put(kData, FileOf("abcdefghij"));
    for (int n = 1; n <= 11; ++n)
        disk.Put(n == 1 ? strStem : strStem + "-" + std::to_string(n), FileOf("a"));
    disk.Wait();
    SSide here(disk);
    disk.Put(kData, FileOf("ab"));
    disk.Wait();
    here.Add("k");
    const LogOutcome out = here.Save();
    ASSERT_FALSE(out.strMergeCopy.empty());
    std::vector<std::string> kept;
    for (const std::string& strName : disk.Names())
        if (strName.find(".before-merge-") != std::string::npos)
            kept.push_back(strName);
    EXPECT_EQ(kept, std::vector<std::string>({strStem + "-10", strStem + "-11", out.strMergeCopy}));
}

// Two machines that merged one conflict each its own way hold the same entries in another order:
// the file's order is taken and nothing is written, or the two would write their orders back for ever.
TEST(LogEngineTest, TheSameEntriesInAnotherOrderAreTakenAsTheFileHasThem)
{
    CMemoryFolder folder;
    folder.Put(kData, FileOf("abcd"));
    folder.Wait();
    SSide here(folder);
    folder.Put(kData, FileOf("cabd"));
    folder.Wait();
    const std::string strTheirs = folder.Bytes(kData);
    const LogOutcome out = here.Save();
    EXPECT_TRUE(out.bSaved);
    EXPECT_TRUE(out.bTableChanged);
    EXPECT_TRUE(out.cameIn.empty() && out.wentOut.empty());
    EXPECT_EQ(Names(here.rows), "cabd");
    EXPECT_EQ(folder.Bytes(kData), strTheirs);
}

// Two windows on one log: each save grows from the other's, so a deletion there of an entry added
// here goes here too.
TEST(LogEngineTest, TwoEnginesOnOneFileFollowEachOther)
{
    CMemoryFolder disk;
    disk.Put(kData, FileOf("ab"));
    disk.Wait();
    SSide one(disk);
    SSide two(disk);
    one.Add("x");
    one.Save();
    disk.Wait();
    two.Save();
    EXPECT_EQ(Names(two.rows), "xab");
    two.Delete('x');
    two.Save();
    disk.Wait();
    const LogOutcome out = one.Save();
    EXPECT_EQ(Names(out.wentOut), "x");
    EXPECT_EQ(Names(one.rows), "ab");
}

// A saved text that loads back otherwise (a CR written as a space, trailing blanks cut) is no
// change of the other side's: a merge over the file keeps it once.
TEST(LogEngineTest, OwnTextsReadBackDifferentlyAreNotDoubled)
{
    CMemoryFolder disk;
    disk.Put(kData, FileOf("a"));
    disk.Wait();
    SSide here(disk);
    here.rows.insert(here.rows.begin(), EntryRow{"x\ry", "2005-03-01 ", "1:30"});
    ASSERT_TRUE(here.Save().bSaved);
    const Table saved = here.rows;
    disk.Wait();
    disk.Put(kData, disk.Bytes(kData) + "\r\n" + FileOf("z").substr(std::string("CREATOR=KVL 1.0\r\n").size()));
    disk.Wait();
    const LogOutcome out = here.Save();
    EXPECT_EQ(Names(out.cameIn), "z");
    EXPECT_TRUE(out.wentOut.empty());
    EXPECT_EQ(here.rows, (Table{Rows("z")[0], saved[0], saved[1]}));
}

// A save on a log that stands as this engine left it reads nothing whole; the file monitor's look
// costs a stamp. (The write and its flush take longer than the stamps' tick, as on a real disk.)
TEST(LogEngineTest, SaveOverOwnFileReadsNothingWhole)
{
    CMemoryFolder disk;
    disk.Put(kData, FileOf("ab"));
    disk.Wait();
    SSide here(disk);
    bool bWritten = false;
    disk.before = [&](const std::string& strCall) {
        if (strCall == "NowNs" && bWritten)
            disk.Wait(kLogStampTickNs);
        bWritten = strCall == "WriteNew" || (strCall == "Stat" && bWritten);
    };
    here.Add("x");
    here.Save();
    disk.Wait();
    EXPECT_FALSE(here.engine.LooksChanged());
    disk.nReads = 0;
    here.Add("y");
    here.Save();
    EXPECT_EQ(disk.nReads, 0);
    EXPECT_EQ(NamesIn(disk), "yxab");
    // One backup a run: the file as it was loaded, not a save of this run.
    EXPECT_EQ(disk.Bytes("kvl.dat.bak"), FileOf("ab"));
    disk.Append(kData, "\r\nDESCRIPTION=z\r\nOT=1:00\r\nDATE=2024-05-06\r\n");
    EXPECT_TRUE(here.engine.LooksChanged());
}

// A writer that rewrites the log to the same size in the very tick of a read, or of the exchange,
// leaves the stamps as they were: its change still comes in (and the entry it took away goes).
TEST(LogEngineTest, RewriteInTheTickOfAReadComesIn)
{
    CMemoryFolder disk;
    disk.Put(kData, FileOf("ab"));
    disk.Wait();
    SSide here(disk);
    disk.Put(kData, FileOf("cab"));
    EXPECT_EQ(Names(here.Save().cameIn), "c");
    disk.disk.WriteInPlace(kData, FileOf("dab"));
    disk.Wait();
    disk.Wait();
    here.engine.LooksChanged();
    here.Add("x");
    const LogOutcome out = here.Save();
    EXPECT_EQ(Names(out.cameIn), "d");
    EXPECT_EQ(Sorted(NamesIn(disk)), "abdx");
}

TEST(LogEngineTest, RewriteInTheTickOfTheExchangeComesIn)
{
    CMemoryFolder disk;
    disk.Put(kData, FileOf("ab"));
    disk.Wait();
    SSide here(disk);
    here.Add("x");
    bool bExchanged = false;
    disk.before = [&](const std::string& strCall) {
        if (bExchanged && strCall == "Stat")
        {
            disk.disk.WriteInPlace(kData, FileOf("xbc"));
            disk.before = nullptr;
        }
        bExchanged = strCall == "Exchange";
    };
    ASSERT_TRUE(here.Save().bSaved);
    ASSERT_EQ(disk.Bytes(kData).size(), FileOf("xab").size());
    disk.Wait();
    disk.Wait();
    here.engine.LooksChanged();
    here.Add("y");
    const LogOutcome out = here.Save();
    EXPECT_EQ(Names(out.cameIn), "c");
    EXPECT_EQ(NamesIn(disk), "yxbc");
}

// A run that ended between its write and its exchange left its file; the next load takes in what it
// holds and the save removes it. A log too large is refused, never read, and not written over.
TEST(LogEngineTest, LeftBehindFileComesInAndTooLargeIsRefused)
{
    CMemoryFolder disk;
    disk.Put(kData, FileOf("ab"));
    const std::string strLeft = ".kvl.dat.99-00ff00ff00ff00ff.tmp";
    disk.Put(strLeft, FileOf("yab"));
    disk.Wait();
    SSide here(disk);
    EXPECT_EQ(Names(here.rows), "yab");
    here.Save();
    EXPECT_EQ(NamesIn(disk), "yab");
    EXPECT_FALSE(disk.Has(strLeft));

    const std::string strHuge(static_cast<size_t>(kLogMaxFileBytes) + 1, 'x');
    disk.Put(kData, strHuge);
    disk.Wait();
    here.Add("z");
    const LogOutcome out = here.Save();
    EXPECT_FALSE(out.bSaved);
    EXPECT_EQ(out.eFailure, EDiskResult::TooLarge);
    EXPECT_EQ(disk.Bytes(kData).size(), strHuge.size());
    CLogEngine fresh(disk.door, kData);
    EXPECT_EQ(fresh.Load().eResult, EDiskResult::TooLarge);
}
