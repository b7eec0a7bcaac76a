// Who may save what: the replacement follows what the user running the tool may do, checked as an
// ordinary user (root passes every permission check), and the write in place that is left where no
// new file can be made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <grp.h>
#include <pwd.h>

#include "StorageTestDir.h"
#include "storage/EntryFormat.h"
#include "storage/FileOps.h"
#include "storage/FolderDisk.h"
#include "storage/InPlaceReason.h"
#include "storage/LogEngine.h"

namespace
{
const std::string kOldBytes = "CREATOR=KVL 1.0\r\nDESCRIPTION=old\r\nOT=1:00\r\nDATE=2001-01-01\r\n";
const std::string kNewBytes = "CREATOR=KVL 1.0\r\nDESCRIPTION=new entry\r\nOT=2:00\r\nDATE=2002-02-02\r\n";

// What a replacement did, as the child's exit code tells it.
enum EOutcome { REFUSED = 0, REPLACED = 1, IN_PLACE = 2 };
const char* const kOutcomeNames[] = {"refused", "replaced", "in place"};

struct FileInfo
{
    bool bExists = false;
    uid_t nOwner = 0;
    mode_t nMode = 0;
    ino_t nInode = 0;
};

// A whole save of one new entry over kvl.dat in the current folder, as the window makes it.
int SaveNewEntry(const std::string& strDescription = "new entry")
{
    CFolderDisk disk("kvl.dat");
    CLogEngine engine(disk, disk.GetDataName());
    // As in the window, a load that failed still lets the user add: the save must refuse.
    if (disk.IsOpen())
        engine.Load();
    const LogOutcome out = engine.Cycle({{strDescription, "2002-02-02", "2:00"}});
    if (!out.bSaved)
        return REFUSED;
    return out.bWroteInPlace ? IN_PLACE : REPLACED;
}

FileInfo InfoOf(const std::string& strName)
{
    FileInfo info;
    struct stat st;
    if (lstat(strName.c_str(), &st) == 0)
        info = {true, st.st_uid, st.st_mode & 07777, st.st_ino};
    return info;
}

class SafeFilePermissionTest : public CStorageDirTest
{
protected:
    void SetUp() override
    {
        CStorageDirTest::SetUp();
        const passwd* pUser = getpwnam("nobody");
        ASSERT_NE(pUser, nullptr);
        m_nUser = pUser->pw_uid;
        m_nGroup = pUser->pw_gid;
        // The plain user must reach the test folder.
        ASSERT_EQ(chmod(m_strDir.c_str(), 0755), 0);
    }

    // Runs fn as the plain user, in the folder named, and gives its exit code.
    template <typename F> int RunAsUser(const std::string& strFolder, F fn)
    {
        const uid_t nUser = m_nUser;
        const gid_t nGroup = m_nGroup;
        return RunInChild([&] {
            if (setgroups(0, nullptr) != 0 || setresgid(nGroup, nGroup, nGroup) != 0 ||
                setresuid(nUser, nUser, nUser) != 0 || geteuid() != nUser)
                return 100;
            if (chdir(strFolder.c_str()) != 0)
                return 101;
            return fn();
        });
    }

    uid_t m_nUser = 0;
    gid_t m_nGroup = 0;
};
}  // namespace

// Folder and file belong to the plain user or to root, with the modes given; the plain user saves.
TEST_F(SafeFilePermissionTest, ReplacementFollowsWhatTheUserMayDo)
{
    struct SCase
    {
        const char* pszName;
        bool bUserFolder;
        bool bFileExists;
        bool bUserFile;
        mode_t nFileMode;
        EOutcome eExpected;
    };
    const std::vector<SCase> cases = {
        {"own file in own folder", true, true, true, 0644, REPLACED},
        {"new file in own folder", true, false, true, 0, REPLACED},
        {"own read-only file", true, true, true, 0444, REFUSED},
        {"own file it may not read", true, true, true, 0200, REFUSED},
        {"root's 0644 file in own folder", true, true, false, 0644, REFUSED},
        {"root's 0666 file in own folder", true, true, false, 0666, IN_PLACE},
        {"own file in root's folder", false, true, true, 0640, IN_PLACE},
        {"root's 0666 file in root's folder", false, true, false, 0666, IN_PLACE},
        {"root's 0644 file in root's folder", false, true, false, 0644, REFUSED},
        {"new file in root's folder", false, false, true, 0, REFUSED},
    };
    for (size_t n = 0; n < cases.size(); ++n)
    {
        const SCase& c = cases[n];
        SCOPED_TRACE(c.pszName);
        const std::string strFolder = m_strDir + "/case" + std::to_string(n);
        ASSERT_EQ(mkdir(strFolder.c_str(), 0755), 0);
        const std::string strFile = strFolder + "/kvl.dat";
        if (c.bFileExists)
        {
            WriteBytes(strFile, kOldBytes);
            ASSERT_EQ(chmod(strFile.c_str(), c.nFileMode), 0);
            if (c.bUserFile)
            {
                ASSERT_EQ(chown(strFile.c_str(), m_nUser, m_nGroup), 0);
            }
        }
        if (c.bUserFolder)
        {
            ASSERT_EQ(chown(strFolder.c_str(), m_nUser, m_nGroup), 0);
        }
        const FileInfo before = InfoOf(strFile);

        const int nResult = RunAsUser(strFolder, [] { return SaveNewEntry(); });
        ASSERT_LT(nResult, 3) << "child failed: " << nResult;
        EXPECT_STREQ(kOutcomeNames[nResult], kOutcomeNames[c.eExpected]);

        const FileInfo after = InfoOf(strFile);
        // The backup aside, where the folder takes it.
        std::vector<std::string> names = ListDir(strFolder);
        names.erase(std::remove(names.begin(), names.end(), "kvl.dat.bak"), names.end());
        EXPECT_EQ(names, c.bFileExists || nResult != REFUSED ? std::vector<std::string>{"kvl.dat"}
                                                             : std::vector<std::string>{});
        if (nResult == REFUSED)
        {
            EXPECT_EQ(ReadBytes(strFile), c.bFileExists ? kOldBytes : "(no regular file)");
            continue;
        }
        EXPECT_EQ(ReadBytes(strFile), kNewBytes);
        if (!c.bFileExists)
            continue;
        // An existing file keeps its owner and mode; in place it also stays the same file.
        EXPECT_EQ(after.nOwner, before.nOwner);
        EXPECT_EQ(after.nMode, before.nMode);
        EXPECT_EQ(after.nInode == before.nInode, nResult == IN_PLACE);
    }
}

// Root still refuses a file without a write bit, and never hands a file to another user: another
// user's file is written in place, so it keeps its owner and mode.
TEST_F(SafeFilePermissionTest, RootKeepsOwnerAndModeBits)
{
    ASSERT_EQ(geteuid(), 0u) << "this case needs root";
    WriteBytes("kvl.dat", kOldBytes);
    ASSERT_EQ(chmod("kvl.dat", 0444), 0);
    EXPECT_EQ(SaveNewEntry(), REFUSED);
    EXPECT_EQ(ReadBytes("kvl.dat"), kOldBytes);

    ASSERT_EQ(chmod("kvl.dat", 0600), 0);
    ASSERT_EQ(chown("kvl.dat", m_nUser, m_nGroup), 0);
    const ino_t nInode = InfoOf("kvl.dat").nInode;
    ASSERT_EQ(SaveNewEntry(), IN_PLACE);
    EXPECT_EQ(ReadBytes("kvl.dat"), kNewBytes);
    EXPECT_EQ(InfoOf("kvl.dat").nOwner, m_nUser);
    EXPECT_EQ(InfoOf("kvl.dat").nMode, 0600u);
    EXPECT_EQ(InfoOf("kvl.dat").nInode, nInode);
}

// A whole save as the plain user in a folder that takes no new file: the data file and its backup
// are written in place, and the save says so.
TEST_F(SafeFilePermissionTest, EntryFileSavedInPlaceSaysSo)
{
    WriteBytes("kvl.dat", kOldBytes);
    WriteBytes("kvl.dat.bak", "older backup");
    for (const char* pszName : {"kvl.dat", "kvl.dat.bak"})
    {
        ASSERT_EQ(chown(pszName, m_nUser, m_nGroup), 0);
        ASSERT_EQ(chmod(pszName, 0600), 0);
    }
    EXPECT_EQ(RunAsUser(m_strDir, [] { return SaveNewEntry(); }), IN_PLACE);
    EXPECT_EQ(ReadBytes("kvl.dat"), kNewBytes);
    EXPECT_EQ(ReadBytes("kvl.dat.bak"), kOldBytes);
    EXPECT_EQ(ListDir(), (std::vector<std::string>{"kvl.dat", "kvl.dat.bak"}));
}

// The reason told for a save in place is the one that held: another user's file, or a folder that
// takes no new file.
TEST_F(SafeFilePermissionTest, TheReasonForASaveInPlaceIsTheOneThatHeld)
{
    const struct
    {
        const char* pszCase;
        bool bOwnFile;
        bool bOwnGroup;
        mode_t nFolderMode;
        EInPlaceReason eReason;
    } cases[] = {
        {"another user's file", false, true, 0777, EInPlaceReason::OtherOwner},
        {"a folder that takes no new file", true, true, 0755, EInPlaceReason::FolderClosed},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszCase);
        WriteBytes("kvl.dat", kOldBytes);
        ASSERT_EQ(chown("kvl.dat", c.bOwnFile ? m_nUser : 0, c.bOwnGroup ? m_nGroup : 0), 0);
        ASSERT_EQ(chmod("kvl.dat", 0666), 0);
        ASSERT_EQ(chmod(m_strDir.c_str(), c.nFolderMode), 0);
        EXPECT_EQ(RunAsUser(m_strDir, [] {
                      const int nOutcome = SaveNewEntry();
                      return nOutcome == IN_PLACE ? 10 + static_cast<int>(InPlaceReason("kvl.dat")) : nOutcome;
                  }),
                  10 + static_cast<int>(c.eReason));
        ASSERT_EQ(chmod(m_strDir.c_str(), 0755), 0);
        ASSERT_EQ(unlink("kvl.dat"), 0);
        unlink("kvl.dat.bak");
    }
}

// In place, each failing call is reported, and no other file is left.
TEST_F(SafeFilePermissionTest, InPlaceFailuresAreReported)
{
    ASSERT_EQ(chown(m_strDir.c_str(), 0, 0), 0);
    struct SFault
    {
        const char* pszName;
        void (*pfnInstall)();
    };
    const std::vector<SFault> faults = {
        {"open", [] { CurrentFileOps().pfnOpenAt = [](int, const char*, int, mode_t) { errno = EACCES; return -1; }; }},
        {"write", [] { CurrentFileOps().pfnWrite = [](int, const void*, size_t) -> ssize_t { errno = EIO; return -1; }; }},
        {"fsync", [] { CurrentFileOps().pfnFsync = [](int) { errno = EIO; return -1; }; }},
        {"close", [] { CurrentFileOps().pfnClose = [](int nFd) { close(nFd); errno = EIO; return -1; }; }},
    };
    for (const SFault& fault : faults)
    {
        SCOPED_TRACE(fault.pszName);
        WriteBytes("kvl.dat", kOldBytes);
        ASSERT_EQ(chown("kvl.dat", m_nUser, m_nGroup), 0);
        const int nFaulty = RunAsUser(m_strDir, [&] {
            fault.pfnInstall();
            return SaveNewEntry();
        });
        EXPECT_EQ(nFaulty, 0);
        EXPECT_EQ(ListDir(), std::vector<std::string>{"kvl.dat"});
    }
}

// A disk that fills up while the text grows must leave the old text whole: the growth goes first,
// before any old byte is touched.
TEST_F(SafeFilePermissionTest, AFullDiskInPlaceLeavesTheOldText)
{
    const std::string strGrown = "new entry" + std::string(20000, 'x');
    WriteBytes("kvl.dat", kOldBytes);
    ASSERT_EQ(chown("kvl.dat", m_nUser, m_nGroup), 0);
    ASSERT_EQ(chown(m_strDir.c_str(), 0, 0), 0);
    const int nResult = RunAsUser(m_strDir, [&] {
        LimitFileSize(4096);
        return SaveNewEntry(strGrown);
    });
    EXPECT_EQ(nResult, REFUSED);
    EXPECT_EQ(ReadBytes("kvl.dat"), kOldBytes);
}

// A file of the user's in a group the user is not in keeps that group: a new file could not have
// it, so the save is made in place.
TEST_F(SafeFilePermissionTest, AGroupTheUserIsNotInIsKept)
{
    WriteBytes("kvl.dat", kOldBytes);
    ASSERT_EQ(chown("kvl.dat", m_nUser, 0), 0);
    ASSERT_EQ(chmod("kvl.dat", 0666), 0);
    ASSERT_EQ(chmod(m_strDir.c_str(), 0777), 0);
    EXPECT_EQ(RunAsUser(m_strDir, [] {
                  const int nOutcome = SaveNewEntry();
                  return nOutcome == IN_PLACE ? 10 + static_cast<int>(InPlaceReason("kvl.dat")) : nOutcome;
              }),
              10 + static_cast<int>(EInPlaceReason::ForeignGroup));
    EXPECT_EQ(InfoOf("kvl.dat").nMode, 0666u);
}
