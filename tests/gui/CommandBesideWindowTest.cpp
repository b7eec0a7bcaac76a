// A command run from a terminal while the window is open on the same log: the window shows the
// command's entry, and neither side loses one.
#include "tests/gui/GuiTest.h"

#include "app/MainDialog.h"
#include "storage/EntryFormat.h"
#include "tests/cli/CommandRun.h"

#include <wx/evtloop.h>

#include <algorithm>

namespace
{
const EntryRow kStandup = {"Standup", "2024-03-04", "0:30"};
const EntryRow kFromTerminal = {"From a terminal", "2024-03-05", "1:00"};
const EntryRow kInWindow = {"In the window", "2024-03-06", "2:00"};

class CommandBesideWindowTest : public GuiTest
{
protected:
    bool Shows(const EntryRow& row) const
    {
        const std::vector<EntryRow> rows = ShownRows();
        return std::find(rows.begin(), rows.end(), row) != rows.end();
    }
};
}  // namespace

TEST_F(CommandBesideWindowTest, AnEntryAddedFromATerminalShowsInTheWindowAndBothSidesKeepTheirs)
{
    WriteFile("kvl.dat", FormatEntryTable({kStandup}));
    // The window follows its folder through the event loop, as in its modal run.
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    OpenMain();
    YieldFor(400);

    const CommandRun run = RunCommand({"add", kFromTerminal.strDescription, kFromTerminal.strOvertime, "--date",
                                       kFromTerminal.strDate});
    ASSERT_EQ(run.nExit, 0) << run.strErr;
    // The window looks at the folder when it changes, not only at its own next save.
    EXPECT_TRUE(WaitFor([this] { return Shows(kFromTerminal); }, 3000)) << "the window did not show the entry";

    m_pMain->m_strDescription = kInWindow.strDescription;
    m_pMain->m_strDate = kInWindow.strDate;
    m_pMain->m_strOvertime = kInWindow.strOvertime;
    m_pMain->PushFields();
    Click("IDC_ADD");
    EXPECT_EQ(ShownRows(), (std::vector<EntryRow>{kInWindow, kFromTerminal, kStandup}));
    EXPECT_EQ(ReadFile("kvl.dat"), FormatEntryTable({kInWindow, kFromTerminal, kStandup}));

    // And a command after the window's change keeps the window's entry.
    const CommandRun list = RunCommand({"list"});
    EXPECT_EQ(list.strOut, "2024-03-06\t2:00\t2:00\tIn the window\n2024-03-05\t1:00\t3:00\tFrom a terminal\n"
                           "2024-03-04\t0:30\t3:30\tStandup\n");
    CloseMain();
    EXPECT_EQ(ReadFile("kvl.dat"), FormatEntryTable({kInWindow, kFromTerminal, kStandup}));
}
