// The commands end to end: the real program on real files in a folder of its own, without a display.
#include "CommandRun.h"

#include "TestFolder.h"
#include "entries/LocalDate.h"
#include "storage/DataFileLock.h"
#include "storage/EntryFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>
#include <sys/wait.h>
#include <thread>

namespace
{
// kStandup is the row each add case starts from, and new rows are expected above it. kUndated has
// a date text that is no calendar day, so the period filters below leave it out and report "1
// entry has no date".
const EntryRow kStandup{"Standup", "2024-03-04", "0:30"};
const EntryRow kRelease{"Release night", "2024-02-28", "2:15"};
const EntryRow kUndated{"Old note", "last week", "1:00"};

// Counts LF characters only, so a message of one line ending in a newline counts 1. The stderr
// checks rely on this to tell a one-line refusal from a two-line usage error.
size_t CountLines(const std::string& strText)
{
    return static_cast<size_t>(std::count(strText.begin(), strText.end(), '\n'));
}

// Each test runs inside its own folder, entered in SetUp and left in TearDown. The relative name
// kvl.dat, used by WriteLog, Log and every command, therefore always means that folder's log.
class CommandLineTest : public ::testing::Test
{
protected:
    void SetUp() override { m_folder.Enter("vantrell-cli"); }
    void TearDown() override { m_folder.Leave(); }

    // Writes the log in the form FormatEntryTable gives, so Log() can be compared byte for byte
    // with FormatEntryTable of the expected rows.
    void WriteLog(const std::vector<EntryRow>& rows) { WriteWholeFile("kvl.dat", FormatEntryTable(rows)); }
    std::string Log() const { return ReadWholeFile("kvl.dat"); }

    CTestFolder m_folder;
};

// On success, rows[0] also gives the description the "Added" message must quote, so every
// successful case lists the new row first.
struct AddCase
{
    const char* pszName;
    std::vector<std::string> args;
    int nExit;
    // The rows the log holds afterwards, top first; the log as it was when the command is refused.
    std::vector<EntryRow> rows;
    const char* pszErr = "";  // a part of the one line on standard error
};

// strToday is taken once, before any run, as the local day of the current time; the case without
// --date expects that day in the stored row.
TEST_F(CommandLineTest, AddFollowsTheWindowsRules)
{
    const std::string strToday = FormatLocalDay(std::time(nullptr));
    // The exit codes follow a pattern. It is 1 for refusals of input that parses (a duration
    // outside hours and minutes, a duplicate, a blank description), where --force gets the first
    // two through. It is 2 for arguments that cannot be parsed at all.
    const std::vector<AddCase> cases = {
        {"a day given", {"add", "Deploy", "1:30", "--date", "2024-03-05"}, 0, {{"Deploy", "2024-03-05", "1:30"}, kStandup}},
        {"the day written short", {"add", "Deploy", "1:30", "--date=2024-3-5"}, 0, {{"Deploy", "2024-03-05", "1:30"}, kStandup}},
        {"today without a day", {"add", "Deploy", "1:30"}, 0, {{"Deploy", strToday, "1:30"}, kStandup}},
        {"options before the texts", {"add", "--date", "2024-03-05", "Deploy", "2"}, 0, {{"Deploy", "2024-03-05", "2"}, kStandup}},
        {"a negative duration", {"add", "Leave early", "-0:45", "--date", "2024-03-05"}, 0,
         {{"Leave early", "2024-03-05", "-0:45"}, kStandup}},
        {"an empty duration counts 0:00", {"add", "Call", "", "--date", "2024-03-05"}, 0, {{"Call", "2024-03-05", ""}, kStandup}},
        {"a description after --", {"add", "--date", "2024-03-05", "--", "--weird", "1:00"}, 0,
         {{"--weird", "2024-03-05", "1:00"}, kStandup}},
        {"a line break becomes a space", {"add", "two\nlines", "1:00", "--date", "2024-03-05"}, 0,
         {{"two lines", "2024-03-05", "1:00"}, kStandup}},
        {"a duration not in hours and minutes", {"add", "Deploy", "1h30"}, 1, {kStandup}, "would count as 1:00"},
        {"the same with --force", {"add", "Deploy", "1h30", "--force", "--date", "2024-03-05"}, 0,
         {{"Deploy", "2024-03-05", "1h30"}, kStandup}},
        {"a duplicate", {"add", "Standup", "0:30", "--date", "2024-03-04"}, 1, {kStandup}, "already in the log"},
        {"a duplicate with --force", {"add", "Standup", "0:30", "--date", "2024-03-04", "--force"}, 0, {kStandup, kStandup}},
        {"a blank description", {"add", "  ", "1:00"}, 1, {kStandup}, "description is blank"},
        {"a day the calendar lacks", {"add", "Deploy", "1:00", "--date", "2024-02-30"}, 2, {kStandup}, "not a date"},
        {"no day at all", {"add", "Deploy", "1:00", "--date", "yesterday"}, 2, {kStandup}, "not a date"},
        {"no value for --date", {"add", "Deploy", "1:00", "--date"}, 2, {kStandup}, "needs a value"},
        {"no duration", {"add", "Deploy"}, 2, {kStandup}, "needs a description and a duration"},
        {"one argument too many", {"add", "Deploy", "1:00", "extra"}, 2, {kStandup}, "unexpected argument: extra"},
        {"another command's option", {"add", "Deploy", "1:00", "--csv"}, 2, {kStandup}, "unknown option for add: --csv"},
    };
    // The log is rewritten before every case, so a row added by one case never reaches the next
    // one's expectations.
    for (const AddCase& test : cases)
    {
        SCOPED_TRACE(test.pszName);
        WriteLog({kStandup});
        const CommandRun run = RunCommand(test.args);
        EXPECT_EQ(run.nExit, test.nExit) << run.strErr;
        EXPECT_EQ(Log(), FormatEntryTable(test.rows));
        if (test.nExit == 0)
        {
            // The message quotes the stored description. For the "two\nlines" case it must
            // therefore say "two lines", the text after the line break became a space.
            EXPECT_EQ(run.strOut, "Added \"" + test.rows[0].strDescription + "\".\n");
            EXPECT_EQ(run.strErr, "");
        }
        else
        {
            EXPECT_EQ(run.strOut, "");
            EXPECT_NE(run.strErr.find(test.pszErr), std::string::npos) << run.strErr;
            // rfind with position 0 matches only at the start, so this checks that standard error
            // begins with the program's prefix.
            EXPECT_EQ(run.strErr.rfind("vantrell: ", 0), 0u) << run.strErr;
            // A refusal is one line; a usage error adds where help is found.
            EXPECT_EQ(CountLines(run.strErr), test.nExit == 1 ? 1u : 2u) << run.strErr;
        }
    }
}

// A folder without a log: reading it leaves no file behind, the first add starts the log.
TEST_F(CommandLineTest, AFolderWithoutALog)
{
    // Listing a folder without a log exits 0 with no output. The ifstream check right after shows
    // that reading created no file.
    const CommandRun list = RunCommand({"list"});
    EXPECT_EQ(list.nExit, 0) << list.strErr;
    EXPECT_EQ(list.strOut, "");
    EXPECT_FALSE(std::ifstream("kvl.dat").good());
    const CommandRun run = RunCommand({"add", "First", "1:00", "--date", "2024-01-02"});
    EXPECT_EQ(run.nExit, 0) << run.strErr;
    EXPECT_EQ(Log(), FormatEntryTable({{"First", "2024-01-02", "1:00"}}));
}

struct ListCase
{
    const char* pszName;
    std::vector<std::string> args;
    int nExit;
    std::string strOut;
    const char* pszErr = "";
};

// The third column is the running total. In the window's order it goes 0:30, 0:30+1:00=1:30,
// +2:15=3:45, +1:00=4:45. With a period, rows come in date order without the undated one: 2:15,
// +0:30=2:45, +1:00=3:45.
TEST_F(CommandLineTest, ListPrintsTheRunningTotal)
{
    // Top first, as the window shows it: the newest entry added last.
    const std::vector<EntryRow> rows = {kStandup, kUndated, kRelease, {"April", "2024-04-01", "1:00"}};
    // A range given end first ("2024-04-01..2024-02-28") is accepted as the same span. 2023-02-29
    // does not exist, so that range is refused with exit 2.
    const std::vector<ListCase> cases = {
        {"the window's order", {"list"}, 0,
         "2024-03-04\t0:30\t0:30\tStandup\nlast week\t1:00\t1:30\tOld note\n2024-02-28\t2:15\t3:45\tRelease night\n"
         "2024-04-01\t1:00\t4:45\tApril\n"},
        {"a month in date order", {"list", "--period", "2024-03"}, 0, "2024-03-04\t0:30\t0:30\tStandup\n",
         "1 entry has no date"},
        {"days either way round", {"list", "--period=2024-04-01..2024-02-28"}, 0,
         "2024-02-28\t2:15\t2:15\tRelease night\n2024-03-04\t0:30\t2:45\tStandup\n2024-04-01\t1:00\t3:45\tApril\n",
         "1 entry has no date"},
        {"a leap day", {"list", "--period", "2024-02-29..2024-03-15"}, 0, "2024-03-04\t0:30\t0:30\tStandup\n",
         "1 entry has no date"},
        {"no such month", {"list", "--period", "2024-13"}, 2, "", "not a period: 2024-13"},
        {"no such day", {"list", "--period", "2023-02-29..2023-03-01"}, 2, "", "not a period"},
        {"half a range", {"list", "--period", "2024-02-01.."}, 2, "", "not a period"},
        {"an argument", {"list", "March"}, 2, "", "unexpected argument: March"},
    };
    for (const ListCase& test : cases)
    {
        SCOPED_TRACE(test.pszName);
        WriteLog(rows);
        const CommandRun run = RunCommand(test.args);
        EXPECT_EQ(run.nExit, test.nExit) << run.strErr;
        EXPECT_EQ(run.strOut, test.strOut);
        EXPECT_NE(run.strErr.find(test.pszErr), std::string::npos) << run.strErr;
        // Checked for every case, refusals included: the log must be byte-identical to what
        // WriteLog wrote.
        EXPECT_EQ(Log(), FormatEntryTable(rows)) << "a list changes nothing";
    }
}

TEST_F(CommandLineTest, ListCsvIsTheSpreadsheetFileTheReportWrites)
{
    WriteLog({kStandup, kRelease});
    const CommandRun list = RunCommand({"list", "--period", "2024-02-28..2024-03-04", "--csv"});
    const CommandRun report = RunCommand({"report", "--period", "2024-02-28..2024-03-04", "--csv"});
    ASSERT_EQ(list.nExit, 0) << list.strErr;
    ASSERT_EQ(report.nExit, 0) << report.strErr;
    EXPECT_EQ(report.strOut, "report-2024-02-28-to-2024-03-04.csv\n");
    EXPECT_EQ(list.strOut, ReadWholeFile("report-2024-02-28-to-2024-03-04.csv"));
    EXPECT_NE(list.strOut.find("2024-02-28,Release night,2:15,135,2.25,2.25\r\n"), std::string::npos) << list.strOut;
    EXPECT_NE(list.strOut.find("2024-03-04,Standup,0:30,30,0.50,2.75\r\n"), std::string::npos) << list.strOut;
    // Without a period: every dated entry.
    EXPECT_EQ(RunCommand({"list", "--csv"}).strOut, list.strOut);
}

// All cases share one log. The unfiltered report's total 2:45 is 2:15+0:30. report --csv without a
// period names its file after the span of the dated entries, 2024-02-28 to 2024-03-04.
TEST_F(CommandLineTest, ReportWritesTheFilesTheWindowWrites)
{
    WriteLog({kStandup, kRelease});
    struct ReportCase
    {
        std::vector<std::string> args;
        std::string strFile;
        std::vector<std::string> parts;
    };
    const std::vector<ReportCase> cases = {
        {{"report"}, "report.htm", {"Standup", "Release night", "2:45"}},
        {{"report", "--period", "2024-03"}, "report-2024-03.htm", {"Standup"}},
        {{"report", "--period", "2024-02-28..2024-03-04"}, "report-2024-02-28-to-2024-03-04.htm",
         {"2024-02", "2024-03", "Release night", "Standup"}},
        {{"report", "--csv"}, "report-2024-02-28-to-2024-03-04.csv", {"Release night"}},
    };
    for (const ReportCase& test : cases)
    {
        SCOPED_TRACE(test.strFile);
        const CommandRun run = RunCommand(test.args);
        EXPECT_EQ(run.nExit, 0) << run.strErr;
        EXPECT_EQ(run.strOut, test.strFile + "\n");
        const std::string strReport = ReadWholeFile(test.strFile);
        for (const std::string& strPart : test.parts)
            EXPECT_NE(strReport.find(strPart), std::string::npos) << strPart;
    }
    // The month report leaves out what lies outside it.
    EXPECT_EQ(ReadWholeFile("report-2024-03.htm").find("Release night"), std::string::npos);
    // The shipped templates came in for the missing ones, as in the window.
    EXPECT_FALSE(ReadWholeFile("ReportOutside.htm").empty());
}

// With only an undated entry there is no span to name the spreadsheet after. The command refuses
// with exit 1 and one line.
TEST_F(CommandLineTest, ReportOfNoDatesHasNoPeriodForTheSpreadsheet)
{
    WriteLog({kUndated});
    const CommandRun run = RunCommand({"report", "--csv"});
    EXPECT_EQ(run.nExit, 1);
    EXPECT_EQ(CountLines(run.strErr), 1u) << run.strErr;
}

// For the exit-2 cases pszOut is empty, and rfind of an empty string at 0 always gives 0, so their
// stdout is not checked. Standard error must be empty exactly when the exit is 0.
TEST_F(CommandLineTest, HelpAndUsage)
{
    const struct
    {
        std::vector<std::string> args;
        int nExit;
        const char* pszOut;
    } cases[] = {
        {{"--help"}, 0, "Usage: vantrell [COMMAND [ARGUMENTS]]"},
        {{"add", "--help"}, 0, "Usage: vantrell add DESCRIPTION DURATION"},
        {{"list", "--help"}, 0, "Usage: vantrell list [--period P] [--csv]"},
        {{"report", "--period", "2024-03", "--help"}, 0, "Usage: vantrell report"},
        {{"remove", "x"}, 2, ""},
        {{"--verbose"}, 2, ""},
        {{"--help", "add"}, 2, ""},
        {{"report", "--csv=yes"}, 2, ""},
    };
    for (const auto& test : cases)
    {
        // The trace shows the first two arguments; case arrays always have at least one.
        SCOPED_TRACE(test.args[0] + " " + (test.args.size() > 1 ? test.args[1] : ""));
        const CommandRun run = RunCommand(test.args);
        EXPECT_EQ(run.nExit, test.nExit);
        EXPECT_EQ(run.strOut.rfind(test.pszOut, 0), 0u) << run.strOut;
        EXPECT_EQ(run.strErr.empty(), test.nExit == 0) << run.strErr;
    }
    // No WriteLog runs in this test, so a kvl.dat here could only come from one of the commands.
    EXPECT_FALSE(std::ifstream("kvl.dat").good()) << "help and usage errors touch no file";
}

TEST_F(CommandLineTest, MessagesAreTranslated)
{
    WriteLog({kStandup});
    CommandRunOptions options;
    options.strLocale = "de_DE.UTF-8";
    // The German run is a duplicate refusal. It checks that the English wording is absent while
    // the message stays one line.
    const CommandRun german = RunCommand({"add", "Standup", "0:30", "--date", "2024-03-04"}, options);
    EXPECT_EQ(german.nExit, 1);
    EXPECT_EQ(CountLines(german.strErr), 1u) << german.strErr;
    EXPECT_EQ(german.strErr.find("already in the log"), std::string::npos) << german.strErr;
    options.strLocale = "C.UTF-8";
    options.strLanguage = "fr";
    // With a neutral locale, LANGUAGE alone must switch the help text: "Usage:" appears nowhere in
    // it.
    const CommandRun french = RunCommand({"--help"}, options);
    EXPECT_EQ(french.strOut.find("Usage:"), std::string::npos) << french.strOut;
}

// Root passes every permission check: the refusals are seen as an ordinary user.
TEST_F(CommandLineTest, WhatMayNotBeWrittenOrReadIsRefusedAndKept)
{
    WriteLog({kStandup});
    CommandRunOptions options;
    // When the tests run as root, the commands run as the "nobody" user so that the mode bits
    // below take effect.
    if (geteuid() == 0)
    {
        const passwd* pUser = getpwnam("nobody");
        ASSERT_NE(pUser, nullptr);
        options.nUser = pUser->pw_uid;
        options.nGroup = pUser->pw_gid;
    }
    ASSERT_EQ(chmod("kvl.dat", 0644), 0);
    // The folder loses its write bits, so nothing can be created beside the log. An add, which
    // writes through a new file beside it, and a report, which creates report.htm, are both
    // refused. A list only reads and still succeeds.
    ASSERT_EQ(chmod(m_folder.GetPath().c_str(), 0555), 0);
    const CommandRun add = RunCommand({"add", "Deploy", "1:00"}, options);
    const CommandRun report = RunCommand({"report"}, options);
    const CommandRun list = RunCommand({"list"}, options);
    // Write bits come back before the checks, so the folder is writable again for the second half
    // and for TearDown.
    ASSERT_EQ(chmod(m_folder.GetPath().c_str(), 0755), 0);
    EXPECT_EQ(add.nExit, 1);
    EXPECT_EQ(CountLines(add.strErr), 1u) << add.strErr;
    EXPECT_NE(add.strErr.find("kvl.dat"), std::string::npos) << add.strErr;
    // The refused add left the log exactly as WriteLog made it.
    EXPECT_EQ(Log(), FormatEntryTable({kStandup}));
    EXPECT_EQ(report.nExit, 1);
    EXPECT_EQ(CountLines(report.strErr), 1u) << report.strErr;
    EXPECT_EQ(list.nExit, 0) << list.strErr;
    EXPECT_EQ(list.strOut, "2024-03-04\t0:30\t0:30\tStandup\n");

    // A template that cannot be read makes no report: the former one stays.
    ASSERT_EQ(chmod(m_folder.GetPath().c_str(), 0777), 0);
    WriteWholeFile("report.htm", "the former report");
    WriteWholeFile("ReportInside.htm", "<tr><td>#DESCRIPTION#</td></tr>");
    // The folder and report.htm are writable here. Only the template with mode 0 stands in the
    // way, so the refusal must name it and report.htm keeps its content.
    ASSERT_EQ(chmod("report.htm", 0666), 0);
    ASSERT_EQ(chmod("ReportInside.htm", 0), 0);
    const CommandRun unread = RunCommand({"report"}, options);
    EXPECT_EQ(unread.nExit, 1);
    EXPECT_NE(unread.strErr.find("ReportInside.htm"), std::string::npos) << unread.strErr;
    EXPECT_EQ(CountLines(unread.strErr), 1u) << unread.strErr;
    EXPECT_EQ(ReadWholeFile("report.htm"), "the former report");
}

// A window holds the log's lock while it is open: the command writes beside it.
TEST_F(CommandLineTest, TheWindowsLockDoesNotRefuseACommand)
{
    WriteLog({kStandup});
    CDataFileLock lock;
    // This test process holds the lock for the whole run. The add still succeeds with the new row
    // on top.
    ASSERT_EQ(lock.Acquire("kvl.dat"), ELockResult::Locked);
    const CommandRun run = RunCommand({"add", "Deploy", "1:00", "--date", "2024-03-05"});
    EXPECT_EQ(run.nExit, 0) << run.strErr;
    EXPECT_EQ(Log(), FormatEntryTable({{"Deploy", "2024-03-05", "1:00"}, kStandup}));
}

// Ended by a signal, or killed, at any moment of an add: the log is as it was or as it will be, and
// the next command finds every entry.
TEST_F(CommandLineTest, AnInterruptedAddLeavesTheLogWhole)
{
    std::vector<EntryRow> rows;
    // 20000 rows make the add slow enough that the signal times, 0 to 120 ms in steps of 10 ms,
    // fall at different points of it. That is 13 moments for each of the 3 signals.
    for (int i = 0; i < 20000; ++i)
        rows.push_back({"entry " + std::to_string(i), "2024-01-01", "0:15"});
    const std::string strBefore = FormatEntryTable(rows);
    const EntryRow added{"Interrupted", "2024-03-05", "1:00"};
    std::vector<EntryRow> after = rows;
    after.insert(after.begin(), added);
    const std::string strAfter = FormatEntryTable(after);
    for (const int nSignal : {SIGINT, SIGTERM, SIGKILL})
        for (unsigned nAfterUs = 0; nAfterUs <= 120000; nAfterUs += 10000)
        {
            SCOPED_TRACE(std::to_string(nSignal) + " after " + std::to_string(nAfterUs) + " us");
            WriteLog(rows);
            // Standing still, as a log nobody wrote a moment ago.
            usleep(350000);
            CommandRunOptions options;
            options.nSignal = nSignal;
            options.nSignalAfterUs = nAfterUs;
            RunCommand({"add", added.strDescription, added.strOvertime, "--date", added.strDate}, options);
            const std::string strLog = Log();
            // The whole text is compared, so a half-written log or one with the row placed
            // elsewhere fails.
            EXPECT_TRUE(strLog == strBefore || strLog == strAfter) << strLog.substr(0, 200);
            // A run killed between its write and its exchange left its file: the next one takes it in.
            const CommandRun list = RunCommand({"list"});
            EXPECT_EQ(list.nExit, 0) << list.strErr;
            const size_t nListed = CountLines(list.strOut);
            // list prints one line per entry, so it must find 20000 or 20001 entries even when the
            // killed run left its work unfinished.
            EXPECT_TRUE(nListed == rows.size() || nListed == after.size()) << nListed;
        }
}

// Another program still writing the log when the command comes: its record, finished only after the
// command began, is kept beside the command's entry.
TEST_F(CommandLineTest, AddWhileAnotherProgramIsWritingKeepsBoth)
{
    WriteLog({kStandup});
    // O_APPEND puts the half record after the existing log. The log then ends mid-record when the
    // add starts, and the thread finishes the record 500 ms later.
    const int nFd = open("kvl.dat", O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(nFd, 0);
    // The record opens with CR LF, the empty line that separates it from the record before.
    const std::string strRecord = "\r\nDESCRIPTION=Written slowly\r\nOT=0:20\r\nDATE=2024-03-07\r\n";
    const size_t nHalf = strRecord.size() / 2;
    ASSERT_EQ(write(nFd, strRecord.data(), nHalf), static_cast<ssize_t>(nHalf));
    std::thread writer([&] {
        usleep(500000);
        EXPECT_EQ(write(nFd, strRecord.data() + nHalf, strRecord.size() - nHalf),
                  static_cast<ssize_t>(strRecord.size() - nHalf));
        close(nFd);
    });
    const CommandRun run = RunCommand({"add", "Deploy", "1:00", "--date", "2024-03-05"});
    writer.join();
    EXPECT_EQ(run.nExit, 0) << run.strErr;
    const std::string strLog = Log();
    // Only the presence of all three records is checked, not their order.
    for (const char* pszLine : {"DESCRIPTION=Standup\r\n", "DESCRIPTION=Written slowly\r\n", "DESCRIPTION=Deploy\r\n"})
        EXPECT_NE(strLog.find(pszLine), std::string::npos) << pszLine << strLog;
}

// A sync tool's conflict copy beside the log: add takes its entries in and moves it aside, as the
// window does, and says so.
TEST_F(CommandLineTest, AddTakesInAConflictCopy)
{
    WriteLog({kStandup});
    // The copy holds kStandup, which the log has already, and kRelease, which it lacks. That is
    // why the message says "1 entry came in".
    const char kCopy[] = "kvl.sync-conflict-20240305-101010-ABCDEFG.dat";
    WriteWholeFile(kCopy, FormatEntryTable({kRelease, kStandup}));
    usleep(350000);  // the copy stands still, as one a sync tool finished a while ago
    const CommandRun run = RunCommand({"add", "Deploy", "1:00", "--date", "2024-03-05"});
    EXPECT_EQ(run.nExit, 0) << run.strErr;
    // What only the copy holds comes in on top, as the newest.
    EXPECT_EQ(Log(), FormatEntryTable({kRelease, {"Deploy", "2024-03-05", "1:00"}, kStandup}));
    EXPECT_EQ(run.strErr, std::string("vantrell: \"") + kCopy + "\": 1 entry came in. It has been moved to \"kvl.dat.conflicts/" +
                              kCopy + "\".\n");
    // Gone under its old name, since the message says it was moved into kvl.dat.conflicts.
    EXPECT_FALSE(std::ifstream(kCopy).good());
}

// Writers at the same moment: every entry of every one of them is kept.
TEST_F(CommandLineTest, WritersAtTheSameTimeLoseNothing)
{
    // 4 writers times 8 adds each make 32 runs. Every description is distinct, so none of them is
    // refused as a duplicate.
    const int kWriters = 4;
    const int kEach = 8;
    std::vector<std::thread> writers;
    std::vector<int> failures(kWriters, 0);
    for (int nWriter = 0; nWriter < kWriters; ++nWriter)
        writers.emplace_back([nWriter, &failures] {
            for (int i = 0; i < kEach; ++i)
            {
                const CommandRun run = RunCommand(
                    {"add", "writer " + std::to_string(nWriter) + " entry " + std::to_string(i), "0:15", "--date", "2024-05-01"});
                failures[nWriter] += run.nExit != 0;
            }
        });
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_EQ(failures, std::vector<int>(kWriters, 0));
    const std::string strLog = Log();
    for (int nWriter = 0; nWriter < kWriters; ++nWriter)
        for (int i = 0; i < kEach; ++i)
        {
            const std::string strLine = "DESCRIPTION=writer " + std::to_string(nWriter) + " entry " + std::to_string(i) + "\r\n";
            EXPECT_NE(strLog.find(strLine), std::string::npos) << strLine;
        }
    const CommandRun list = RunCommand({"list"});
    // One line per entry: all 32 adds must be listed.
    EXPECT_EQ(CountLines(list.strOut), static_cast<size_t>(kWriters * kEach));
    // 32 quarter hours.
    EXPECT_NE(list.strOut.find("\t8:00\t"), std::string::npos) << list.strOut;
}
}  // namespace
