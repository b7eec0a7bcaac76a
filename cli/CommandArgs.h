// The command line as the commands read it: which command, its arguments and options.
#pragma once

#include <string>
#include <vector>

enum class ECommand
{
    Window,  // no arguments at all: the window starts
    Help,    // "--help" alone
    Add,
    List,
    Report
};

struct CommandArgs
{
    ECommand eCommand = ECommand::Window;
    bool bHelp = false;  // "COMMAND --help"
    std::string strDescription;
    std::string strDuration;
    std::string strDate;    // as given; empty for today
    std::string strPeriod;  // as given; empty for none
    bool bForce = false;
    bool bCsv = false;
};

struct ParsedArgs
{
    CommandArgs args;
    // Empty when the arguments are usable; otherwise what is wrong with them, translated.
    std::string strUsageError;
};

// args without the program's name. Options may stand anywhere after the command, as "--date X" or
// "--date=X"; "--" ends them, so a description may begin with "-". A negative duration ("-1:30")
// is no option.
ParsedArgs ParseCommandArgs(const std::vector<std::string>& args);

// The name a command is typed as, for messages: "add".
const char* CommandName(ECommand eCommand);
