// The program's entry point: the window, or, given a command, the command line.
#include "app/App.h"
#include "cli/CommandLine.h"

wxIMPLEMENT_APP_NO_MAIN(COvertimeApp);

int main(int argc, char** argv)
{
    // Decided before the toolkit starts, so that a command needs no display.
    if (IsCommandLine(argc, argv))
        return RunCommandLine(argc, argv);
    return wxEntry(argc, argv);
}
