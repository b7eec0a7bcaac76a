// The commands themselves: add, list and report, on the log in the current folder.
#pragma once

#include "cli/CommandArgs.h"

#include <iosfwd>
#include <string>

enum ECommandExit
{
    kExitDone = 0,
    kExitRefused = 1,  // the reason is on standard error, one line
    kExitUsage = 2
};

struct CommandContext
{
    std::string strProgram;            // the name messages begin with
    std::string strDecimalPoint = ".";  // of the user's language, for the spreadsheet file and the report
    std::ostream* pOut = nullptr;
    std::ostream* pErr = nullptr;
};

// Runs a command whose arguments have been read without fault; returns the exit status.
int RunCommand(const CommandArgs& args, const CommandContext& context);

// One line on standard error: "vantrell: text".
void TellError(const CommandContext& context, const std::string& strText);
// The fault in the arguments, and where help is found; returns kExitUsage.
int TellUsageError(const CommandContext& context, ECommand eCommand, const std::string& strText);
