// What the window tells about names in its folder that stand in the way: a data file that is a pipe
// or another user's link, a report name that is another user's link, a backup name that is one.
#include "tests/gui/GuiTest.h"

#include "app/MainDialog.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const char kExample[] = "CREATOR=KVL 1.0\r\nDESCRIPTION=Backup\r\nOT=1:30\r\nDATE=2005-03-01\r\n";

class SharedFolderWindowTest : public GuiTest
{
protected:
    void AddEntry(const std::string& strDescription)
    {
        m_pMain->m_strDescription = strDescription;
        m_pMain->m_strDate = "2026-12-13";
        m_pMain->m_strOvertime = "1:00";
        m_pMain->PushFields();
        Click("IDC_ADD");
    }

    // A user and group number from nFrom on that no account uses.
    static uid_t SpareId(uid_t nFrom)
    {
        while (getpwuid(nFrom) || getgrgid(nFrom))
            ++nFrom;
        return nFrom;
    }

    // A link made by another user: root can make one with any owner.
    static bool PlantForeignLink(const char* pszTarget, const char* pszName)
    {
        const uid_t nOther = SpareId(64210);
        return symlink(pszTarget, pszName) == 0 && lchown(pszName, nOther, nOther) == 0;
    }

    bool Told(const std::string& strPart) const
    {
        for (const MessageBoxRequest& message : m_messages)
            if (message.strText.find(strPart) != std::string::npos)
                return true;
        return false;
    }
};
}  // namespace

// A pipe at kvl.dat: the window opens at once, says why the log is not read, and every save says
// why it fails; the pipe stays a pipe.
TEST_F(SharedFolderWindowTest, APipeAsDataFileIsToldWhenTheWindowOpens)
{
    ASSERT_EQ(mkfifo("kvl.dat", 0666), 0);
    OpenMain();
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].strCaption, "Data File Not Opened");
    EXPECT_NE(m_messages[0].strText.find("not a plain file"), std::string::npos) << m_messages[0].strText;
    m_messages.clear();
    AddEntry("Kept in the list");
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].strCaption, "Error Writing File");
    EXPECT_NE(m_messages[0].strText.find("not a plain file"), std::string::npos) << m_messages[0].strText;
    struct stat st;
    ASSERT_EQ(lstat("kvl.dat", &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// Another user's links at kvl.dat.bak and report.htm, in that user's sticky folder open to all.
// An ordinary user (root acting as a spare user for the save and the report) may not replace them:
// the save goes on without the backup and the report is not written, each with a message that names
// the link. Root may: both become root's own files, and the report is said to be written. The link's target stays as it was.
TEST_F(SharedFolderWindowTest, AnotherUsersLinksAreToldAndNotFollowed)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make a link that another user owns";
    for (bool bAsRoot : {false, true})
    {
        SCOPED_TRACE(bAsRoot ? "as root" : "as a user");
        const std::string strFolder = bAsRoot ? "as-root" : "as-user";
        ASSERT_EQ(mkdir(strFolder.c_str(), 0755), 0);
        ASSERT_EQ(chdir(strFolder.c_str()), 0);
        const uid_t nUser = SpareId(64220);
        ASSERT_EQ(chown(".", SpareId(nUser + 1), SpareId(nUser + 1)), 0);
        ASSERT_EQ(chmod(".", 01777), 0);
        WriteFile("kvl.dat", kExample);
        ASSERT_EQ(chown("kvl.dat", bAsRoot ? 0 : nUser, bAsRoot ? 0 : nUser), 0);
        WriteFile("target", "the user's own file\n");
        ASSERT_TRUE(PlantForeignLink("target", "kvl.dat.bak"));
        ASSERT_TRUE(PlantForeignLink("target", "report.htm"));
        WriteFile("ReportOutside.htm", "#DATA#");
        WriteFile("ReportInside.htm", "#DESCRIPTION#");
        OpenMain();
        // Only the effective user changes, so that root comes back after.
        ASSERT_TRUE(bAsRoot || (setegid(nUser) == 0 && seteuid(nUser) == 0));
        AddEntry("Added");
        std::vector<MessageBoxRequest> saveMessages = m_messages;
        m_messages.clear();
        Click("IDC_REPORT");
        ASSERT_TRUE(bAsRoot || (seteuid(0) == 0 && setegid(0) == 0));
        EXPECT_EQ(ReadFile("target"), "the user's own file\n");
        struct stat st;
        ASSERT_EQ(lstat("report.htm", &st), 0);
        EXPECT_EQ(S_ISREG(st.st_mode), bAsRoot);
        ASSERT_EQ(lstat("kvl.dat.bak", &st), 0);
        EXPECT_EQ(S_ISREG(st.st_mode), bAsRoot);
        if (bAsRoot)
        {
            EXPECT_TRUE(saveMessages.empty());
            EXPECT_TRUE(Told("Your page was written")) << (m_messages.empty() ? "" : m_messages[0].strText);
            EXPECT_EQ(ReadFile("kvl.dat.bak"), kExample);
        }
        else
        {
            ASSERT_EQ(saveMessages.size(), 1u);
            EXPECT_EQ(saveMessages[0].strCaption, "No Backup");
            EXPECT_NE(saveMessages[0].strText.find("\"kvl.dat.bak\" is a link that another user made"),
                      std::string::npos)
                << saveMessages[0].strText;
            ASSERT_EQ(m_messages.size(), 1u);
            EXPECT_EQ(m_messages[0].strCaption, "Error Saving File.");
            EXPECT_TRUE(Told("\"report.htm\" is a link that another user made")) << m_messages[0].strText;
        }
        CloseMain();
        m_messages.clear();
        ASSERT_EQ(chdir(".."), 0);
    }
}
