// Conflict copies of the data file: the names each sync tool gives them and the names that only look
// alike; real copies found, read and moved aside in a scratch folder, and what is never followed,
// read or moved.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "StorageTestDir.h"
#include "storage/ConflictCopies.h"

TEST(ConflictCopyNameTest, EachToolsNamesAndTheLookAlikes)
{
    struct SCase
    {
        const char* pszData;
        const char* pszName;
        bool bCopy;
    };
    const std::vector<SCase> cases = {
        // Syncthing: the device id is the short one, of any length, or missing in old versions.
        {"kvl.dat", "kvl.sync-conflict-20261213-101010-ABCDEFG.dat", true},
        {"kvl.dat", "kvl.sync-conflict-20261213-101010-ABCDEFGHIJ.dat", true},
        {"kvl.dat", "kvl.sync-conflict-20261213-101010.dat", true},
        {"kvl", "kvl.sync-conflict-20261213-101010-ABCDEFG", true},
        {"kvl.dat", "kvl.sync-conflict-2026121-101010-ABCDEFG.dat", false},
        {"kvl.dat", "kvl.sync-conflict-20261213-101010-ABCDEFG.dat.tmp", false},
        {"kvl.dat", "kvl.dat.sync-conflict-20261213-101010-ABCDEFG", false},
        {"kvl.dat", "~syncthing~kvl.dat.tmp", false},
        {"kvl.dat", ".syncthing.kvl.dat.tmp", false},
        // Nextcloud and ownCloud: with or without the time, with the user's name, the older form.
        {"kvl.dat", "kvl (conflicted copy 2026-12-13 101010).dat", true},
        {"kvl.dat", "kvl (conflicted copy 2026-12-13).dat", true},
        {"kvl.dat", "kvl (conflicted copy anna 2026-12-13 101010).dat", true},
        {"kvl.dat", "kvl (Conflicted Copy 2026-12-13 10-10-10).dat", true},
        {"kvl.dat", "kvl_conflict-20261213-101010.dat", true},
        {"kvl.dat", "kvl (conflicted copy).dat", false},
        {"kvl.dat", "kvl (conflicted copy 2026-12-13 101010).txt", false},
        {"kvl.dat", "kvl (conflicted copy 2026-12-13 101010) notes.dat", false},
        {"kvl.dat", "kvl_conflict-20261213.dat", false},
        // Dropbox: any name, the date, a number inside or after, a typographic apostrophe.
        {"kvl.dat", "kvl (Anna's conflicted copy 2026-12-13).dat", true},
        {"kvl.dat", "kvl (Anna's conflicted copy 2026-12-13) (1).dat", true},
        {"kvl.dat", "kvl (Anna's conflicted copy 2026-12-13 (2)).dat", true},
        {"kvl.dat", "kvl (Anna\xE2\x80\x99s conflicted copy 2026-12-13).dat", true},
        {"kvl.dat", "kvl (James' conflicted copy 2026-12-13).dat", true},
        {"kvl.dat", "kvl (Anna-Laptop's conflicted copy).dat", true},
        {"kvl.dat", "kvl (Case Conflict).dat", false},
        {"kvl.dat", "kvl (Anna's conflicted copy 2026-12-13).dat.bak", false},
        {"kvl.dat", "kvl (Anna conflicted copy 2026-12-13).dat", false},
        // The data file's own name, exactly; and the tool's own files.
        {"kvl.dat", "kvl.dat", false},
        {"kvl.dat", "kvl.dat.bak", false},
        {"kvl.dat", "kvl.dat.unread-20261213-101010", false},
        {"kvl.dat", ".kvl.dat.lock", false},
        {"kvl.dat", "Kvl.sync-conflict-20261213-101010-ABCDEFG.dat", false},
        {"kvl.dat", "kvlx.sync-conflict-20261213-101010-ABCDEFG.dat", false},
        {"kvl.dat", "other (conflicted copy 2026-12-13 101010).dat", false},
        {"kvl.dat", "kvl (1).dat", false},
        {"kvl.dat", "kvl (copy).dat", false},
        {"kvl.dat", "kvl copy.dat", false},
        {"log.v2.dat", "log.v2.sync-conflict-20261213-101010-ABCDEFG.dat", true},
        {"log.v2.dat", "log.sync-conflict-20261213-101010-ABCDEFG.v2.dat", false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.pszData) + " / " + c.pszName);
        EXPECT_EQ(CConflictNamePattern(c.pszData).Matches(c.pszName), c.bCopy);
    }
}

namespace
{
const std::string kLog = "CREATOR=KVL 1.0\r\nDESCRIPTION=Here\r\nOT=1:00\r\nDATE=2026-12-01\r\n";
const std::string kCopy = "CREATOR=KVL 1.0\r\nDESCRIPTION=There\r\nOT=2:00\r\nDATE=2026-12-02\r\n";

class ConflictCopiesTest : public CStorageDirTest
{
protected:
    // A copy as a sync tool leaves it: written whole, its time from the other machine.
    static void WriteCopy(const std::string& strName, const std::string& strBytes, time_t nTime = 1765600000)
    {
        WriteBytes(strName, strBytes);
        const timespec times[2] = {{nTime, 0}, {nTime, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, strName.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << strName;
    }

    static std::vector<std::string> NamesOf(const std::vector<ConflictCopy>& copies)
    {
        std::vector<std::string> names;
        for (const ConflictCopy& copy : copies)
            names.push_back(copy.strName);
        return names;
    }
};
}  // namespace

// One copy of each tool is found, oldest first, read whole and moved aside unchanged; links, pipes,
// folders, files of two links and look-alike names are neither read nor moved; nothing is found twice.
TEST_F(ConflictCopiesTest, EachToolsCopyIsFoundReadAndMovedAside)
{
    WriteBytes("kvl.dat", kLog);
    const std::string strSyncthing = "kvl.sync-conflict-20261213-101010-ABCDEFG.dat";
    const std::string strNextcloud = "kvl (conflicted copy 2026-12-13 101010).dat";
    const std::string strDropbox = "kvl (Anna's conflicted copy 2026-12-13).dat";
    WriteCopy(strSyncthing, kCopy + "1", 1765600300);
    WriteCopy(strNextcloud, kCopy + "2", 1765600100);
    WriteCopy(strDropbox, kCopy + "3", 1765600200);
    // Under the names of copies: what is not a copy of this user's own.
    WriteCopy("secret", kCopy);
    ASSERT_EQ(symlink("secret", "kvl.sync-conflict-20261213-101010-LINK.dat"), 0);
    ASSERT_EQ(mkfifo("kvl.sync-conflict-20261213-101010-FIFO.dat", 0600), 0);
    ASSERT_EQ(mkdir("kvl.sync-conflict-20261213-101010-DIR.dat", 0700), 0);
    ASSERT_EQ(link("secret", "kvl.sync-conflict-20261213-101010-HARD.dat"), 0);
    WriteCopy("kvl (copy).dat", kCopy);
    WriteCopy("kvl.dat.sync-conflict-20261213-101010-ABCDEFG", kCopy);
    const std::vector<std::string> before = ListDir();

    CConflictCopies copies("kvl.dat");
    const std::vector<ConflictCopy> found = copies.Find();
    ASSERT_EQ(NamesOf(found), (std::vector<std::string>{strNextcloud, strDropbox, strSyncthing}));
    EXPECT_EQ(found[0].strBytes, kCopy + "2");
    EXPECT_EQ(found[2].nReadError, 0);
    for (const ConflictCopy& copy : found)
    {
        const CConflictCopies::SMoved moved = copies.MoveAside(copy);
        EXPECT_EQ(moved.eResult, EMoveAside::Moved) << copy.strName;
        EXPECT_EQ(moved.strMovedTo, "kvl.dat.conflicts/" + copy.strName);
        EXPECT_EQ(ReadBytes(moved.strMovedTo), copy.strBytes);
        EXPECT_FALSE(Exists(copy.strName));
    }
    EXPECT_EQ(ModeOf("kvl.dat.conflicts") & 077, 0u);
    EXPECT_TRUE(copies.Find().empty());
    std::vector<std::string> after = ListDir();
    after.erase(std::remove(after.begin(), after.end(), "kvl.dat.conflicts"), after.end());
    std::vector<std::string> expected = before;
    for (const std::string& strName : {strSyncthing, strNextcloud, strDropbox})
        expected.erase(std::remove(expected.begin(), expected.end(), strName), expected.end());
    EXPECT_EQ(after, expected);
    EXPECT_EQ(ReadBytes("secret"), kCopy);
}

// A copy still being written is left for a later look; one kept where it is is not found again
// until it changes.
TEST_F(ConflictCopiesTest, CopiesInTheWritingAndKeptCopies)
{
    const std::string strName = "kvl (conflicted copy 2026-12-13 101010).dat";
    WriteBytes(strName, kCopy);  // written just now
    CConflictCopies copies("kvl.dat");
    EXPECT_TRUE(copies.Find().empty());
    WriteCopy(strName, kCopy);
    std::vector<ConflictCopy> found = copies.Find();
    ASSERT_EQ(found.size(), 1u);
    copies.Keep(found[0]);
    EXPECT_TRUE(copies.Find().empty());
    WriteCopy(strName, kCopy + kCopy);
    found = copies.Find();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].strBytes, kCopy + kCopy);
}

// The copy goes beside the data file that a link of the user's reaches, and a copy of the same name
// moved before stays where it is in the folder.
TEST_F(ConflictCopiesTest, CopiesLieBesideTheFileALinkReachesAndNeverReplaceOne)
{
    ASSERT_EQ(mkdir("sync", 0700), 0);
    WriteBytes("sync/overtime.dat", kLog);
    ASSERT_EQ(symlink("sync/overtime.dat", "kvl.dat"), 0);
    const std::string strName = "overtime.sync-conflict-20261213-101010-ABCDEFG.dat";
    WriteCopy("sync/" + strName, kCopy);
    WriteCopy("kvl.sync-conflict-20261213-101010-ABCDEFG.dat", kCopy);  // beside the link: not a copy of it
    ASSERT_EQ(mkdir("sync/overtime.dat.conflicts", 0700), 0);
    WriteBytes("sync/overtime.dat.conflicts/" + strName, "moved before");

    CConflictCopies copies("kvl.dat");
    const std::vector<ConflictCopy> found = copies.Find();
    ASSERT_EQ(NamesOf(found), std::vector<std::string>{strName});
    const CConflictCopies::SMoved moved = copies.MoveAside(found[0]);
    ASSERT_EQ(moved.eResult, EMoveAside::Moved);
    EXPECT_EQ(moved.strMovedTo, "overtime.dat.conflicts/overtime.sync-conflict-20261213-101010-ABCDEFG (2).dat");
    EXPECT_EQ(ReadBytes("sync/" + moved.strMovedTo), kCopy);
    EXPECT_EQ(ReadBytes("sync/overtime.dat.conflicts/" + strName), "moved before");
}

// A name of the folder's that is a link, a file, or another user's folder is refused: the copy stays
// and nothing is written through it. A copy rewritten since it was read is not moved.
TEST_F(ConflictCopiesTest, AFolderThatIsNotTheUsersOwnIsRefused)
{
    const std::string strName = "kvl (Anna's conflicted copy 2026-12-13).dat";
    ASSERT_EQ(mkdir("elsewhere", 0700), 0);
    const std::vector<std::string> kinds = {"link", "file", "other user's"};
    for (const std::string& strKind : kinds)
    {
        SCOPED_TRACE(strKind);
        if (strKind == "other user's" && geteuid() != 0)
            GTEST_SKIP() << "needs root to make a folder of another user's";
        WriteCopy(strName, kCopy);
        if (strKind == "link")
            ASSERT_EQ(symlink("elsewhere", "kvl.dat.conflicts"), 0);
        else if (strKind == "file")
            WriteBytes("kvl.dat.conflicts", "");
        else
        {
            ASSERT_EQ(mkdir("kvl.dat.conflicts", 0777), 0);
            GiveToNobody("kvl.dat.conflicts");
        }
        CConflictCopies copies("kvl.dat");
        const std::vector<ConflictCopy> found = copies.Find();
        ASSERT_EQ(found.size(), 1u);
        const CConflictCopies::SMoved moved = copies.MoveAside(found[0]);
        EXPECT_EQ(moved.eResult, EMoveAside::FolderRefused);
        EXPECT_EQ(moved.strFolder, "kvl.dat.conflicts");
        EXPECT_EQ(ReadBytes(strName), kCopy);
        EXPECT_TRUE(ListDir("elsewhere").empty());
        ASSERT_EQ(remove("kvl.dat.conflicts"), 0);
    }
    CConflictCopies copies("kvl.dat");
    const std::vector<ConflictCopy> found = copies.Find();
    ASSERT_EQ(found.size(), 1u);
    WriteCopy(strName, kCopy + kCopy);
    EXPECT_EQ(copies.MoveAside(found[0]).eResult, EMoveAside::Changed);
    EXPECT_EQ(ReadBytes(strName), kCopy + kCopy);
}

// As an ordinary user: where the folder for copies cannot be created the copy stays; where the copy
// is the sticky folder's owner's it is read but cannot be moved and stays; an unreadable copy is told;
// a copy of a third user's in a sticky folder is no copy of this log's at all.
TEST_F(ConflictCopiesTest, AsAnOrdinaryUserWhatCannotBeMovedStays)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as an ordinary user";
    const passwd* pUser = getpwnam("nobody");
    ASSERT_NE(pUser, nullptr);
    ASSERT_EQ(chmod(m_strDir.c_str(), 0755), 0);
    const std::string strName = "kvl.sync-conflict-20261213-101010-ABCDEFG.dat";
    struct SCase
    {
        const char* pszName;
        mode_t nFolderMode;  // root's folder
        const char* pszCopyOwner;  // root's when none
        mode_t nCopyMode;
        size_t nFound;
        int nReadError;
        EMoveAside eExpected;
        int nError;
    };
    const std::vector<SCase> cases = {
        {"folder not writable", 0755, "nobody", 0644, 1, 0, EMoveAside::FolderUnavailable, EACCES},
        {"the folder owner's copy in a sticky folder", 01777, nullptr, 0644, 1, 0, EMoveAside::NotMoved, EPERM},
        {"the folder owner's unreadable copy", 01777, nullptr, 0600, 1, EACCES, EMoveAside::NotMoved, 0},
        {"a third user's copy in a sticky folder", 01777, "daemon", 0644, 0, 0, EMoveAside::NotMoved, 0},
        {"a third user's copy in a folder that is not sticky", 0777, "daemon", 0644, 1, 0, EMoveAside::Moved, 0},
    };
    for (size_t n = 0; n < cases.size(); ++n)
    {
        const SCase& c = cases[n];
        SCOPED_TRACE(c.pszName);
        const std::string strFolder = m_strDir + "/case" + std::to_string(n);
        ASSERT_EQ(mkdir(strFolder.c_str(), 0700), 0);
        ASSERT_EQ(chmod(strFolder.c_str(), c.nFolderMode), 0);
        WriteCopy(strFolder + "/" + strName, kCopy);
        ASSERT_EQ(chmod((strFolder + "/" + strName).c_str(), c.nCopyMode), 0);
        if (c.pszCopyOwner)
        {
            const passwd* pOwner = getpwnam(c.pszCopyOwner);
            ASSERT_NE(pOwner, nullptr) << c.pszCopyOwner;
            ASSERT_EQ(chown((strFolder + "/" + strName).c_str(), pOwner->pw_uid, pOwner->pw_gid), 0);
        }
        const int nExit = RunAsNobody([&] {
            if (chdir(strFolder.c_str()) != 0)
                return 10;
            CConflictCopies copies("kvl.dat");
            const std::vector<ConflictCopy> found = copies.Find();
            if (found.size() != c.nFound)
                return 11;
            if (c.nFound == 0)
                return 0;
            if (found[0].nReadError != c.nReadError)
                return 12;
            if (c.nReadError != 0)
                return found[0].strBytes.empty() ? 0 : 13;
            if (found[0].strBytes != kCopy)
                return 14;
            const CConflictCopies::SMoved moved = copies.MoveAside(found[0]);
            return moved.eResult == c.eExpected && moved.nError == c.nError ? 0 : 15;
        });
        EXPECT_EQ(nExit, 0);
        const std::string strNow = c.eExpected == EMoveAside::Moved ? "/kvl.dat.conflicts/" : "/";
        EXPECT_EQ(ReadBytes(strFolder + strNow + strName), kCopy);
    }
}
