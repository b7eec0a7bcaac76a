// A folder that another user may write: what that user plants there (links, pipes, names like the
// temporary files', a link at the lock) never makes a save write anywhere else nor stops it. Real
// processes as two users: the one running the tool (an ordinary user, then root) and an intruder,
// each a spare user and group number with no account, which setresuid needs no account for.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <map>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>

#include "StorageTestDir.h"
#include "storage/DataFileLock.h"
#include "storage/EntryFormat.h"
#include "storage/FileOps.h"
#include "storage/FilePath.h"
#include "storage/FolderDisk.h"
#include "storage/LogEngine.h"
#include "storage/TextFile.h"
#include "storage/TextFileIo.h"

namespace
{
const std::string kOldBytes = "CREATOR=KVL 1.0\r\nDESCRIPTION=old\r\nOT=1:00\r\nDATE=2001-01-01\r\n";
const std::string kVictimText = "export PATH=/usr/bin  # the victim's own settings\n";
const std::vector<EntryRow> kTable = {{"new entry", "2002-02-02", "2:00"}, {"old", "2001-01-01", "1:00"}};

struct SUser
{
    uid_t nUid;
    gid_t nGid;
};

// Everything about a file that a write, a replacement or a change of owner or mode would change.
struct SFingerprint
{
    std::string strBytes;
    struct stat st = {};
};

SFingerprint FingerprintOf(const std::string& strPath)
{
    SFingerprint print;
    if (lstat(strPath.c_str(), &print.st) == 0 && S_ISREG(print.st.st_mode))
    {
        std::ifstream in(strPath, std::ios::binary);
        print.strBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return print;
}

void ExpectUntouched(const SFingerprint& before, const std::string& strPath)
{
    const SFingerprint after = FingerprintOf(strPath);
    EXPECT_EQ(after.strBytes, before.strBytes) << strPath;
    EXPECT_EQ(after.st.st_ino, before.st.st_ino) << strPath;
    EXPECT_EQ(after.st.st_uid, before.st.st_uid) << strPath;
    EXPECT_EQ(after.st.st_gid, before.st.st_gid) << strPath;
    EXPECT_EQ(after.st.st_mode, before.st.st_mode) << strPath;
    EXPECT_EQ(after.st.st_mtim.tv_sec, before.st.st_mtim.tv_sec) << strPath;
    EXPECT_EQ(after.st.st_mtim.tv_nsec, before.st.st_mtim.tv_nsec) << strPath;
}

// The window's first save: the log engine on the real folder loads kvl.dat, then saves kTable. Not
// loaded: a failed save with eFailure Refused where the name was refused, the load's result otherwise.
LogOutcome LoadAndSave()
{
    CFolderDisk disk("kvl.dat");
    LogOutcome out;
    out.bSaved = false;
    out.eFailure = EDiskResult::Refused;
    if (!disk.IsOpen())
        return out;
    CLogEngine engine(disk, disk.GetDataName());
    const LogLoad load = engine.Load();
    out.eFailure = load.eResult;
    return load.eResult == EDiskResult::Ok ? engine.Cycle(kTable) : out;
}

bool IsLoaded()
{
    CFolderDisk disk("kvl.dat");
    return disk.IsOpen() && CLogEngine(disk, disk.GetDataName()).Load().eResult == EDiskResult::Ok;
}

class SharedFolderTest : public CStorageDirTest
{
public:
    void SetUp() override
    {
        CStorageDirTest::SetUp();
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root to run processes as two other users";
        m_user = SpareUser(64200);
        m_intruder = SpareUser(m_user.nUid + 1);
        ASSERT_EQ(chmod(m_strDir.c_str(), 0755), 0);
        // The user's home, with a file the intruder would like to have written; root's own secret.
        ASSERT_EQ(mkdir("home", 0755), 0);
        WriteBytes("home/.bashrc", kVictimText);
        ASSERT_EQ(chmod("home/.bashrc", 0644), 0);
        ASSERT_EQ(chown("home/.bashrc", m_user.nUid, m_user.nGid), 0);
        ASSERT_EQ(chown("home", m_user.nUid, m_user.nGid), 0);
        WriteBytes("secret", "root's own secret\n");
        ASSERT_EQ(chmod("secret", 0600), 0);
        for (const SUser& user : {m_user, m_intruder})
        {
            const std::string strRuntime = "run-" + std::to_string(user.nUid);
            ASSERT_EQ(mkdir(strRuntime.c_str(), 0700), 0);
            ASSERT_EQ(chown(strRuntime.c_str(), user.nUid, user.nGid), 0);
        }
    }

    // A user and group number that no account uses, from nFrom on.
    static SUser SpareUser(uid_t nFrom)
    {
        uid_t nId = nFrom;
        while (getpwuid(nId) || getgrgid(nId))
            ++nId;
        return {nId, nId};
    }

    // A folder like /tmp, sticky and everyone may write: root's, or another user's as a team's can be.
    std::string SharedFolder(const std::string& strName, const SUser& owner = {0, 0})
    {
        const std::string strPath = m_strDir + "/" + strName;
        EXPECT_EQ(mkdir(strPath.c_str(), 0755), 0);
        EXPECT_EQ(chown(strPath.c_str(), owner.nUid, owner.nGid), 0);
        EXPECT_EQ(chmod(strPath.c_str(), 01777), 0);
        return strPath;
    }

    static ino_t InodeOf(const std::string& strPath)
    {
        struct stat st;
        return lstat(strPath.c_str(), &st) == 0 ? st.st_ino : 0;
    }

    // The kernel's rule for links in sticky folders: -1 where it cannot be read.
    static int ReadProtectedSymlinks()
    {
        std::ifstream in("/proc/sys/fs/protected_symlinks");
        int nValue = -1;
        return in >> nValue ? nValue : -1;
    }

    // False where /proc/sys is read-only (a container).
    static bool SetProtectedSymlinks(int nValue)
    {
        std::ofstream out("/proc/sys/fs/protected_symlinks");
        out << nValue << std::flush;
        return out.good() && ReadProtectedSymlinks() == nValue;
    }

    void PlantLink(const std::string& strTarget, const std::string& strPath)
    {
        ASSERT_EQ(symlink(strTarget.c_str(), strPath.c_str()), 0) << strPath;
        ASSERT_EQ(lchown(strPath.c_str(), m_intruder.nUid, m_intruder.nGid), 0) << strPath;
    }

    void PlantFile(const std::string& strPath, const std::string& strBytes, mode_t nMode = 0666)
    {
        WriteBytes(strPath, strBytes);
        ASSERT_EQ(chown(strPath.c_str(), m_intruder.nUid, m_intruder.nGid), 0) << strPath;
        ASSERT_EQ(chmod(strPath.c_str(), nMode), 0) << strPath;
    }

    // Runs fn as the user in the folder, with the usual umask; a child that blocks is ended by the
    // alarm (a pipe opened for reading would wait for a writer forever).
    template <typename F> int RunAs(const SUser& user, const std::string& strFolder, F fn)
    {
        return RunInChild([&] {
            alarm(20);
            if (user.nUid != 0 && (setgroups(0, nullptr) != 0 || setresgid(user.nGid, user.nGid, user.nGid) != 0 ||
                                   setresuid(user.nUid, user.nUid, user.nUid) != 0))
                return 100;
            // As a process that the user started: its /proc entries are the user's to read.
            if (prctl(PR_SET_DUMPABLE, 1) != 0)
                return 103;
            if (chdir(strFolder.c_str()) != 0)
                return 101;
            // The runner's own runtime folder, as a session gives one.
            if (user.nUid != 0)
            {
                const std::string strRuntime = m_strDir + "/run-" + std::to_string(user.nUid);
                if (setenv("XDG_RUNTIME_DIR", strRuntime.c_str(), 1) != 0)
                    return 102;
            }
            umask(022);
            return fn();
        });
    }

    SUser m_user = {0, 0};
    SUser m_intruder = {0, 0};
    int m_nFolders = 0;
};

const SUser kRoot = {0, 0};

// The same folder rules where no second user is needed.
class SafeNamesTest : public CStorageDirTest
{
};
}  // namespace

// Each name the tool reads or writes, a link the intruder planted to a file of the runner's, in a
// sticky folder open to all that root owns and in one that the intruder owns (where the kernel's own
// rule would follow the link), with fs.protected_symlinks off and on where the test may set it: the
// runner's file keeps its bytes, owner and mode, as an ordinary user and as root. A name written
// anew (the backup, a report) is the runner's own file afterwards where the folder lets the runner
// replace the link (root), and is refused by name otherwise; nothing is written through a link.
TEST_F(SharedFolderTest, PlantedLinksAreNotFollowed)
{
    enum EOutcome { REPLACED, REFUSED };
    struct SCase
    {
        const char* pszName;
        // Plants the link (or links) to the victim's file, and what else the case needs.
        std::function<void(SharedFolderTest&, const std::string& strFolder, const std::string& strVictim)> plant;
        std::function<int(EOutcome)> run;  // 0 when the tool did what it should
    };
    // The link at the name alone, or with a kvl.dat of the intruder's beside it.
    auto linkAt = [](std::string strName, bool bWithLog) {
        return [strName, bWithLog](SharedFolderTest& t, const std::string& strFolder, const std::string& strVictim) {
            if (bWithLog)
                t.PlantFile(strFolder + "/kvl.dat", kOldBytes);
            t.PlantLink(strVictim, strFolder + "/" + strName);
        };
    };
    const std::vector<SCase> cases = {
        {"kvl.dat.unread-…",
         [](SharedFolderTest& t, const std::string& strFolder, const std::string& strVictim) {
             // A log that does not read whole, and a link at each name its kept copy could take soon.
             t.PlantFile(strFolder + "/kvl.dat", kOldBytes + "NOTE=x\r\n");
             for (const std::string& strName : CopyNamesOfTheNextSeconds("unread", 10))
                 t.PlantLink(strVictim, strFolder + "/" + strName);
         },
         [](EOutcome) {
             const LogOutcome out = LoadAndSave();
             if (!out.bSaved)
                 return 1;
             const std::string strKept = out.strKeptCopy;
             struct stat st;
             return strKept.size() > 2 && strKept.compare(strKept.size() - 2, 2, "-2") == 0 &&
                            lstat(strKept.c_str(), &st) == 0 && S_ISREG(st.st_mode)
                        ? 0
                        : 2;
         }},
        {"kvl.dat.bak", linkAt("kvl.dat.bak", true),
         [](EOutcome eOutcome) {
             const LogOutcome out = LoadAndSave();
             if (!out.bSaved)
                 return 1;
             const std::string strNotKept = out.strBackupNotKept;
             if (eOutcome == REFUSED)
                 return strNotKept == "kvl.dat.bak" ? 0 : 2;  // saved without the backup, which says so
             struct stat st;
             return strNotKept.empty() && lstat("kvl.dat.bak", &st) == 0 && S_ISREG(st.st_mode) ? 0 : 3;
         }},
        {"report.htm", linkAt("report.htm", false),
         [](EOutcome eOutcome) {
             CTextFile file;
             if (!file.OpenForReplacing("report.htm"))
                 return 4;
             for (char c : std::string("<p>report</p>"))
                 file.WriteChar(c);
             if (!file.Close())
                 return eOutcome == REFUSED && WhyUnusable("report.htm") == ENameRefusal::ForeignLink ? 0 : 1;
             struct stat st;
             return eOutcome == REPLACED && lstat("report.htm", &st) == 0 && S_ISREG(st.st_mode) ? 0 : 2;
         }},
        {"kvl.dat", linkAt("kvl.dat", false),
         [](EOutcome) {
             if (IsLoaded() || LoadAndSave().bSaved)
                 return 1;
             CDataFileLock lock;
             if (lock.Acquire("kvl.dat") != ELockResult::Unavailable)
                 return 2;
             return WhyUnusable("kvl.dat") == ENameRefusal::ForeignLink ? 0 : 3;
         }},
        {".kvl.dat.lock", linkAt(".kvl.dat.lock", true),
         [](EOutcome) {
             CDataFileLock lock;
             return lock.Acquire("kvl.dat") == ELockResult::Unsafe && lock.HoldsOwnLock() ? 0 : 1;
         }},
        {"ReportOutside.htm", linkAt("ReportOutside.htm", false),
         [](EOutcome) {
             // Read into a report that others could read: a template is not read through it either.
             std::string strText;
             return ReadTextFile("ReportOutside.htm", strText) ? 1 : 0;
         }},
        {"kvl.dat.conflicts", linkAt("kvl.dat.conflicts", true),
         [](EOutcome) {
             // The runner's own conflict copy is not moved into the folder the link leads to.
             const std::string strCopy = "kvl.sync-conflict-20261213-101010.dat";
             std::ofstream(strCopy, std::ios::binary) << kOldBytes;
             // Settled long ago: a copy still being written is left alone.
             const timespec past[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
             if (utimensat(AT_FDCWD, strCopy.c_str(), past, 0) != 0)
                 return 3;
             const LogOutcome out = LoadAndSave();
             if (out.copies.size() != 1)
                 return 1;
             return out.copies[0].eFate == ECopyFate::FolderRefused && unlink(strCopy.c_str()) == 0 ? 0 : 2;
         }},
    };
    const int nProtectedBefore = ReadProtectedSymlinks();
    std::vector<int> settings = {nProtectedBefore};
    if (nProtectedBefore >= 0 && SetProtectedSymlinks(1 - nProtectedBefore))
        settings.push_back(1 - nProtectedBefore);
    else
        std::cout << "fs.protected_symlinks cannot be set here: tried only as it is (" << nProtectedBefore << ")\n";
    for (int nProtected : settings)
    {
        if (nProtected >= 0)
        {
            ASSERT_TRUE(SetProtectedSymlinks(nProtected));
        }
        for (const SUser& folderOwner : {kRoot, m_intruder})
            for (const SUser& runner : {m_user, kRoot})
            {
                const std::string strVictim = m_strDir + (runner.nUid == 0 ? "/secret" : "/home/.bashrc");
                // The sticky bit lets only the folder's owner and root replace another user's name.
                const EOutcome eOutcome = runner.nUid == 0 ? REPLACED : REFUSED;
                for (const SCase& c : cases)
                {
                    const std::string strWhere = std::string(c.pszName) + (runner.nUid == 0 ? " as root" : " as a user") +
                                                 (folderOwner.nUid == 0 ? " in root's folder" : " in the intruder's") +
                                                 ", protected_symlinks " + std::to_string(nProtected);
                    SCOPED_TRACE(strWhere);
                    const std::string strFolder =
                        SharedFolder("f" + std::to_string(m_nFolders++), folderOwner);
                    c.plant(*this, strFolder, strVictim);
                    std::map<std::string, ino_t> planted;
                    for (const std::string& strName : ListDir(strFolder))
                        planted[strName] = InodeOf(strFolder + "/" + strName);
                    const SFingerprint before = FingerprintOf(strVictim);
                    EXPECT_EQ(RunAs(runner, strFolder, [&] { return c.run(eOutcome); }), 0);
                    ExpectUntouched(before, strVictim);
                    // What stayed is the intruder's as planted; whatever the tool made is the runner's.
                    for (const std::string& strName : ListDir(strFolder))
                    {
                        struct stat st;
                        ASSERT_EQ(lstat((strFolder + "/" + strName).c_str(), &st), 0);
                        const auto itPlanted = planted.find(strName);
                        const bool bAsPlanted = itPlanted != planted.end() && itPlanted->second == st.st_ino;
                        EXPECT_EQ(st.st_uid, bAsPlanted ? m_intruder.nUid : runner.nUid) << strName;
                    }
                }
            }
    }
    if (nProtectedBefore >= 0)
        SetProtectedSymlinks(nProtectedBefore);
}

// In a folder of the intruder's that the user may not add to, kvl.dat is a hard link to the user's
// own file (possible where fs.protected_hardlinks is off): the only way left would be to write it in
// place, which is refused for a file with more than one name.
TEST_F(SharedFolderTest, AHardLinkIsNeverWrittenInPlace)
{
    const std::string strFolder = m_strDir + "/hard";
    ASSERT_EQ(mkdir(strFolder.c_str(), 0755), 0);
    ASSERT_EQ(chown(strFolder.c_str(), m_intruder.nUid, m_intruder.nGid), 0);
    const std::string strVictim = m_strDir + "/home/.bashrc";
    ASSERT_EQ(link(strVictim.c_str(), (strFolder + "/kvl.dat").c_str()), 0);
    const SFingerprint before = FingerprintOf(strVictim);
    EXPECT_EQ(RunAs(m_user, strFolder, [] { return LoadAndSave().bSaved ? 1 : 0; }), 0);
    ExpectUntouched(before, strVictim);
}

// The copies of another user's data file are the runner's, no more open than that file and than the
// runner's umask allows; the data file itself keeps its owner (written in place), as root as well.
TEST_F(SharedFolderTest, CopiesOfAnotherUsersFileAreNoMoreOpenThanIt)
{
    struct SCase
    {
        const char* pszName;
        mode_t nDataMode;
        mode_t nBackupMode;
    };
    const std::vector<SCase> cases = {
        {"open to all", 0666, 0644},
        {"not to its group", 0606, 0604},  // the copy's group is not the file's: it may do what all may
    };
    for (const SUser& runner : {m_user, kRoot})
    {
        for (const SCase& c : cases)
        {
            SCOPED_TRACE(std::string(c.pszName) + (runner.nUid == 0 ? " as root" : " as a user"));
            const std::string strFolder =
                SharedFolder(std::string("copy-") + std::to_string(c.nDataMode) + "-" + std::to_string(runner.nUid));
            PlantFile(strFolder + "/kvl.dat", kOldBytes, c.nDataMode);
            ASSERT_EQ(RunAs(runner, strFolder, [] {
                          return LoadAndSave().bSaved ? 0 : 1;
                      }),
                      0);
            struct stat data;
            struct stat backup;
            ASSERT_EQ(lstat((strFolder + "/kvl.dat").c_str(), &data), 0);
            ASSERT_EQ(lstat((strFolder + "/kvl.dat.bak").c_str(), &backup), 0);
            EXPECT_EQ(ReadBytes(strFolder + "/kvl.dat"), FormatEntryTable(kTable));
            EXPECT_EQ(data.st_uid, m_intruder.nUid);
            EXPECT_EQ(data.st_mode & 07777, c.nDataMode);
            EXPECT_EQ(ReadBytes(strFolder + "/kvl.dat.bak"), kOldBytes);
            EXPECT_EQ(backup.st_uid, runner.nUid);
            EXPECT_EQ(backup.st_mode & 07777, c.nBackupMode);
        }
    }
}

// The rule for links, in every folder: followed when the runner made the link (or root did), never
// because the folder's owner did. The user's own link (a log kept in a synced folder) keeps working for a whole save.
TEST_F(SharedFolderTest, TheUsersOwnLinksAreFollowed)
{
    struct SCase
    {
        const char* pszName;
        bool bLinkOfUser;     // else the intruder's
        bool bFolderOfUser;   // else the intruder's when bFolderOfIntruder, root's otherwise
        bool bFolderOfIntruder;
        bool bFollowed;
    };
    const std::vector<SCase> cases = {
        {"the user's link in a shared folder", true, false, false, true},
        {"the intruder's link in a shared folder", false, false, false, false},
        {"the intruder's link in the user's own folder", false, true, false, false},
        {"the intruder's link in the intruder's folder", false, false, true, false},
    };
    WriteBytes("target", kOldBytes);
    ASSERT_EQ(chmod("target", 0666), 0);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        const std::string strFolder = SharedFolder(c.pszName);
        if (c.bFolderOfUser || c.bFolderOfIntruder)
        {
            const SUser& owner = c.bFolderOfUser ? m_user : m_intruder;
            ASSERT_EQ(chown(strFolder.c_str(), owner.nUid, owner.nGid), 0);
        }
        const std::string strLink = strFolder + "/kvl.dat";
        ASSERT_EQ(symlink("../target", strLink.c_str()), 0);
        const SUser& linkOwner = c.bLinkOfUser ? m_user : m_intruder;
        ASSERT_EQ(lchown(strLink.c_str(), linkOwner.nUid, linkOwner.nGid), 0);
        const int nResult = RunAs(m_user, strFolder, [] {
            CResolvedName name;
            if (name.Resolve("kvl.dat"))
                return name.CameThroughLink() && name.Exists() ? 1 : 3;
            return name.GetRefusal() == ENameRefusal::ForeignLink && name.GetRefusedLink() == "kvl.dat" ? 0 : 2;
        });
        EXPECT_EQ(nResult, c.bFollowed ? 1 : 0);
    }

    // A whole save through the user's own link: the target is replaced, the link stays.
    ASSERT_EQ(mkdir("home/sync", 0755), 0);
    ASSERT_EQ(mkdir("home/work", 0755), 0);
    WriteBytes("home/sync/kvl.dat", kOldBytes);
    ASSERT_EQ(symlink("../sync/kvl.dat", "home/work/kvl.dat"), 0);
    for (const char* pszName : {"home/sync", "home/work", "home/sync/kvl.dat", "home/work/kvl.dat"})
        ASSERT_EQ(lchown(pszName, m_user.nUid, m_user.nGid), 0) << pszName;
    EXPECT_EQ(RunAs(m_user, m_strDir + "/home/work", [] {
                  return LoadAndSave().bSaved ? 0 : 1;
              }),
              0);
    EXPECT_EQ(ReadBytes("home/sync/kvl.dat"), FormatEntryTable(kTable));
    std::string strLink;
    ASSERT_TRUE(ReadLink("home/work/kvl.dat", strLink));
    EXPECT_EQ(strLink, "../sync/kvl.dat");
}

// Every name the former temporary files could have had is taken, by links to the user's file and by
// files: the save still goes through, and touches none of them. The names of dead processes are
// cleaned up only where they are the runner's own plain files.
TEST_F(SharedFolderTest, PlantedNamesCannotBlockASave)
{
    const std::string strFolder = SharedFolder("names");
    WriteBytes(strFolder + "/kvl.dat", kOldBytes);  // the user's own: replaced through a temporary file
    ASSERT_EQ(chown((strFolder + "/kvl.dat").c_str(), m_user.nUid, m_user.nGid), 0);
    const std::string strVictim = m_strDir + "/home/.bashrc";
    const SFingerprint victim = FingerprintOf(strVictim);

    // The user's process waits until the intruder has planted names with its process number.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    fflush(nullptr);
    const pid_t nChild = fork();
    if (nChild == 0)
    {
        close(go[1]);
        char c;
        if (read(go[0], &c, 1) != 1 || setgroups(0, nullptr) != 0 || setresgid(m_user.nGid, m_user.nGid, m_user.nGid) != 0 ||
            setresuid(m_user.nUid, m_user.nUid, m_user.nUid) != 0 || chdir(strFolder.c_str()) != 0)
            _exit(100);
        _exit(LoadAndSave().bSaved ? 0 : 1);
    }
    close(go[0]);
    std::vector<std::string> planted;
    for (const char* pszBase : {".kvl.dat.", ".kvl.dat.bak."})
        for (int n = 0; n < 100; ++n)
        {
            const std::string strName = pszBase + std::to_string(nChild) + "-" + std::to_string(n) + ".tmp";
            if (n % 2)
                PlantLink(strVictim, strFolder + "/" + strName);
            else
                PlantFile(strFolder + "/" + strName, "planted");
            planted.push_back(strName);
        }
    ASSERT_EQ(write(go[1], "g", 1), 1);
    close(go[1]);
    int nStatus = 0;
    ASSERT_EQ(waitpid(nChild, &nStatus, 0), nChild);
    EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0) << nStatus;
    EXPECT_EQ(ReadBytes(strFolder + "/kvl.dat"), FormatEntryTable(kTable));
    EXPECT_EQ(ReadBytes(strFolder + "/kvl.dat.bak"), kOldBytes);
    ExpectUntouched(victim, strVictim);
    for (const std::string& strName : planted)
        EXPECT_TRUE(Exists(strFolder + "/" + strName)) << strName;
    EXPECT_EQ(ListDir(strFolder).size(), planted.size() + 2);

    // Left by processes that are gone: the intruder's file and link stay, the user's own file goes
    // once a save holds the log.
    const std::string strOwn = ".kvl.dat." + std::to_string(nChild) + "-00ff00ff00ff00ff.tmp";
    WriteBytes(strFolder + "/" + strOwn, "the user's own, left by a killed save");
    ASSERT_EQ(chown((strFolder + "/" + strOwn).c_str(), m_user.nUid, m_user.nGid), 0);
    EXPECT_EQ(RunAs(m_user, strFolder, [] { return LoadAndSave().bSaved ? 0 : 1; }), 0);
    EXPECT_FALSE(Exists(strFolder + "/" + strOwn));
    for (const std::string& strName : planted)
        EXPECT_TRUE(Exists(strFolder + "/" + strName)) << strName;
    ExpectUntouched(victim, strVictim);
}

// A name clash on every try but the last few: the random names are drawn again.
TEST_F(SafeNamesTest, ATakenTemporaryNameIsDrawnAgain)
{
    WriteBytes("kvl.dat", kOldBytes);
    static int s_nClashes;
    s_nClashes = 0;
    CurrentFileOps().pfnOpenAt = [](int nFolder, const char* pszName, int nFlags, mode_t nMode) {
        if ((nFlags & O_EXCL) && ++s_nClashes <= 5)
        {
            errno = EEXIST;
            return -1;
        }
        return SystemFileOps().pfnOpenAt(nFolder, pszName, nFlags, nMode);
    };
    EXPECT_TRUE(LoadAndSave().bSaved);
    EXPECT_GT(s_nClashes, 5);
    EXPECT_EQ(ReadBytes("kvl.dat"), FormatEntryTable(kTable));
    EXPECT_EQ(ReadBytes("kvl.dat.bak"), kOldBytes);
}

// kvl.dat a pipe, a link to /dev/zero, a folder: refused at once (a pipe never blocks the open), no
// save writes anything, and no lock file is made anywhere (beside /dev/zero it would be in /dev).
TEST_F(SharedFolderTest, ADataFileThatIsNoRegularFileIsRefused)
{
    struct SCase
    {
        const char* pszName;
        std::function<void(SharedFolderTest&, const std::string& strFolder)> plant;
    };
    const std::vector<SCase> cases = {
        {"pipe", [](SharedFolderTest& t, const std::string& strFolder) {
             const std::string strPath = strFolder + "/kvl.dat";
             ASSERT_EQ(mkfifo(strPath.c_str(), 0666), 0);
             ASSERT_EQ(chown(strPath.c_str(), t.m_intruder.nUid, t.m_intruder.nGid), 0);
         }},
        {"link to /dev/zero", [](SharedFolderTest&, const std::string& strFolder) {
             ASSERT_EQ(symlink("/dev/zero", (strFolder + "/kvl.dat").c_str()), 0);  // root's, as the folder
         }},
        {"folder", [](SharedFolderTest&, const std::string& strFolder) {
             ASSERT_EQ(mkdir((strFolder + "/kvl.dat").c_str(), 0777), 0);
         }},
    };
    const bool bDevLockBefore = Exists("/dev/.zero.lock");
    for (const SUser& runner : {m_user, kRoot})
    {
        for (size_t n = 0; n < cases.size(); ++n)
        {
            const SCase& c = cases[n];
            SCOPED_TRACE(std::string(c.pszName) + (runner.nUid == 0 ? " as root" : " as a user"));
            const std::string strFolder = SharedFolder("case" + std::to_string(n) + "-" + std::to_string(runner.nUid));
            c.plant(*this, strFolder);
            const std::vector<std::string> before = ListDir(strFolder);
            const int nResult = RunAs(runner, strFolder, [] {
                CDataFileLock lock;
                if (lock.Acquire("kvl.dat") != ELockResult::Unavailable)
                    return 1;
                if (IsLoaded() || LoadAndSave().bSaved)
                    return 2;
                return WhyUnusable("kvl.dat") == ENameRefusal::NotRegular ? 0 : 3;
            });
            EXPECT_EQ(nResult, 0);
            EXPECT_EQ(ListDir(strFolder), before);
        }
    }
    if (!bDevLockBefore)
    {
        EXPECT_FALSE(Exists("/dev/.zero.lock"));
    }
}

// A file system that cannot set permission bits (FAT through FUSE): the save goes on, backup
// included, with a file no more open than the one it replaces.
TEST_F(SafeNamesTest, NoChmodNoFailure)
{
    for (int nError : {ENOSYS, EPERM, EOPNOTSUPP})
    {
        SCOPED_TRACE(nError);
        WriteBytes("kvl.dat", kOldBytes);
        ASSERT_EQ(chmod("kvl.dat", 0640), 0);
        static int s_nError;
        s_nError = nError;
        CurrentFileOps().pfnFchmod = [](int, mode_t) {
            errno = s_nError;
            return -1;
        };
        const LogOutcome out = LoadAndSave();
        EXPECT_TRUE(out.bSaved);
        EXPECT_EQ(out.strBackupNotKept, "");
        CurrentFileOps() = SystemFileOps();
        EXPECT_EQ(ReadBytes("kvl.dat"), FormatEntryTable(kTable));
        EXPECT_EQ(ReadBytes("kvl.dat.bak"), kOldBytes);
        // Created 0600 and left so: no more open than the file.
        EXPECT_EQ(ModeOf("kvl.dat") & 0066, 0u);
        ASSERT_EQ(unlink("kvl.dat.bak"), 0);
    }
}

// Any other failure to give the new file its mode fails the save: the file stays as it was, and is
// not written over in place.
TEST_F(SafeNamesTest, AFailedChmodLeavesTheFileAsItWas)
{
    WriteBytes("kvl.dat", kOldBytes);
    ASSERT_EQ(chmod("kvl.dat", 0640), 0);
    CurrentFileOps().pfnFchmod = [](int, mode_t) {
        errno = EIO;
        return -1;
    };
    const LogOutcome out = LoadAndSave();
    CurrentFileOps() = SystemFileOps();
    EXPECT_FALSE(out.bSaved);
    EXPECT_FALSE(out.bWroteInPlace);
    EXPECT_EQ(ReadBytes("kvl.dat"), kOldBytes);
}

// Another user's plain lock file that this user may not lock is said, not passed over; a lock file
// this user makes can be locked by whoever may write the log, whatever the umask.
TEST_F(SharedFolderTest, ALockFileOfAnotherUserIsToldAndANewOneFollowsTheLog)
{
    const std::string strFolder = SharedFolder("lock");
    PlantFile(strFolder + "/kvl.dat", kOldBytes, 0666);
    PlantFile(strFolder + "/.kvl.dat.lock", "", 0644);
    EXPECT_EQ(RunAs(m_user, strFolder, [] {
                  CDataFileLock lock;
                  return lock.Acquire("kvl.dat") == ELockResult::Foreign ? 0 : 1;
              }),
              0);

    ASSERT_EQ(unlink((strFolder + "/.kvl.dat.lock").c_str()), 0);
    EXPECT_EQ(RunAs(m_user, strFolder, [] {
                  CDataFileLock lock;
                  struct stat st;
                  if (lock.Acquire("kvl.dat") != ELockResult::Locked || stat(".kvl.dat.lock", &st) != 0)
                      return 1;
                  return (st.st_mode & 0777) == 0666 ? 0 : 2;
              }),
              0);
}

// A lock name the intruder spoilt (a dangling link, a lock file of theirs the runner may not lock), in
// the intruder's sticky folder: a second start of the runner's still finds the first, through the
// lock in the runner's own folder (the session's runtime folder, else one of the runner's in /tmp).
TEST_F(SharedFolderTest, ASpoiltLockNameStillFindsTheFirstWindow)
{
    struct SCase
    {
        const char* pszName;
        bool bLink;  // else a lock file of the intruder's that others may only read
        bool bRuntimeFolder;
        ELockResult eFirst;
        ELockResult eFirstAsRoot;  // root may lock any file
    };
    const std::vector<SCase> cases = {
        {"dangling link", true, true, ELockResult::Unsafe, ELockResult::Unsafe},
        {"lock file of the intruder's", false, true, ELockResult::Foreign, ELockResult::Locked},
        {"dangling link, no runtime folder", true, false, ELockResult::Unsafe, ELockResult::Unsafe},
    };
    for (const SUser& runner : {m_user, kRoot})
        for (const SCase& c : cases)
        {
            SCOPED_TRACE(std::string(c.pszName) + (runner.nUid == 0 ? " as root" : " as a user"));
            const std::string strFolder = SharedFolder("lock-" + std::to_string(m_nFolders++), m_intruder);
            PlantFile(strFolder + "/kvl.dat", kOldBytes);
            if (c.bLink)
                PlantLink("gone", strFolder + "/.kvl.dat.lock");
            else
                PlantFile(strFolder + "/.kvl.dat.lock", "", 0644);
            const std::string strFallback = "/tmp/vantrell-" + std::to_string(runner.nUid);
            const bool bFallbackBefore = Exists(strFallback);

            // The first start holds the log until told to end.
            int ready[2];
            int end[2];
            ASSERT_EQ(pipe(ready), 0);
            ASSERT_EQ(pipe(end), 0);
            fflush(nullptr);
            const pid_t nFirst = fork();
            if (nFirst == 0)
            {
                close(ready[0]);
                close(end[1]);
                const int nResult = RunAs(runner, strFolder, [&] {
                    if (!c.bRuntimeFolder)
                        unsetenv("XDG_RUNTIME_DIR");
                    CDataFileLock lock;
                    const bool bHeld = lock.Acquire("kvl.dat") == (runner.nUid == 0 ? c.eFirstAsRoot : c.eFirst) && lock.HoldsOwnLock();
                    char cGo = bHeld ? 'y' : 'n';
                    if (write(ready[1], &cGo, 1) != 1 || read(end[0], &cGo, 1) != 1)
                        return 2;
                    return bHeld ? 0 : 1;
                });
                _exit(nResult);
            }
            close(ready[1]);
            close(end[0]);
            char cHeld = 0;
            ASSERT_EQ(read(ready[0], &cHeld, 1), 1);
            EXPECT_EQ(cHeld, 'y');
            // The second start finds the first, as a process of this program it may raise.
            EXPECT_EQ(RunAs(runner, strFolder, [&] {
                          if (!c.bRuntimeFolder)
                              unsetenv("XDG_RUNTIME_DIR");
                          CDataFileLock lock;
                          if (lock.Acquire("kvl.dat") != ELockResult::HeldElsewhere)
                              return 1;
                          return IsLocalHolderOfThisProgram(lock.GetHolder()) ? 0 : 2;
                      }),
                      0);
            ASSERT_EQ(write(end[1], "e", 1), 1);
            close(end[1]);
            close(ready[0]);
            int nStatus = 0;
            ASSERT_EQ(waitpid(nFirst, &nStatus, 0), nFirst);
            EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0) << nStatus;
            // The planted name stays as it was, and the runner's own lock goes with the window.
            struct stat st;
            ASSERT_EQ(lstat((strFolder + "/.kvl.dat.lock").c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, m_intruder.nUid);
            EXPECT_EQ(S_ISLNK(st.st_mode), c.bLink);
            if (!bFallbackBefore && Exists(strFallback))
            {
                EXPECT_EQ(rmdir(strFallback.c_str()), 0) << "a lock was left in " << strFallback;
            }
        }
}

// A folder in /tmp under the name of the runner's own locks that someone else made first is not used.
TEST_F(SharedFolderTest, AnotherUsersFolderForTheOwnLocksIsNotUsed)
{
    const std::string strSquatted = "/tmp/vantrell-" + std::to_string(m_user.nUid);
    if (Exists(strSquatted))
        GTEST_SKIP() << strSquatted << " is there already";
    ASSERT_EQ(mkdir(strSquatted.c_str(), 0777), 0);
    ASSERT_EQ(chown(strSquatted.c_str(), m_intruder.nUid, m_intruder.nGid), 0);
    const std::string strFolder = SharedFolder("squatted", m_intruder);
    PlantFile(strFolder + "/kvl.dat", kOldBytes);
    EXPECT_EQ(RunAs(m_user, strFolder, [] {
                  unsetenv("XDG_RUNTIME_DIR");
                  CDataFileLock lock;
                  return lock.Acquire("kvl.dat") == ELockResult::Locked && !lock.HoldsOwnLock() ? 0 : 1;
              }),
              0);
    EXPECT_TRUE(ListDir(strSquatted).empty());
    EXPECT_EQ(rmdir(strSquatted.c_str()), 0);
}
