// The program's entry point: the window, or, given a command, the command line.
#include "app/App.h"
#include "cli/CommandLine.h"

wxIMPLEMENT_WX_THEME_SUPPORT
wxIMPLEMENT_APP_NO_MAIN(COvertimeApp);

// The toolkit's own main, with the commands put in front of it.
int main(int argc, char** argv)
{
    wxDISABLE_DEBUG_SUPPORT();
    // Decided before the toolkit starts, so that a command needs no display.
    if (IsCommandLine(argc, argv))
        return RunCommandLine(argc, argv);
    return wxEntry(argc, argv);
}
