// The command line's start: language, arguments, then the command.
#include "cli/CommandLine.h"

#include "cli/CommandArgs.h"
#include "cli/CommandHelp.h"
#include "cli/CommandTexts.h"
#include "cli/Commands.h"

#include <clocale>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace
{
std::string ProgramName(const char* pszArg0)
{
    const char* pszSlash = pszArg0 ? std::strrchr(pszArg0, '/') : nullptr;
    return pszSlash ? pszSlash + 1 : (pszArg0 && *pszArg0 ? pszArg0 : "vantrell");
}

// The user's decimal separator, then numbers back in the C form, as the window keeps them.
std::string SetUpLocale()
{
    std::setlocale(LC_ALL, "");
    const lconv* pConv = std::localeconv();
    const std::string strPoint = pConv && std::strcmp(pConv->decimal_point, ",") == 0 ? "," : ".";
    std::setlocale(LC_NUMERIC, "C");
    return strPoint;
}
}  // namespace

bool IsCommandLine(int argc, char**)
{
    return argc > 1;
}

int RunCommandLine(int argc, char** argv)
{
    CommandContext context;
    context.strProgram = ProgramName(argv[0]);
    context.strDecimalPoint = SetUpLocale();
    context.pOut = &std::cout;
    context.pErr = &std::cerr;
    SetUpCommandTranslations(argc, argv);

    const ParsedArgs parsed = ParseCommandArgs(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.strUsageError.empty())
        return TellUsageError(context, parsed.args.eCommand, parsed.strUsageError);
    if (parsed.args.eCommand == ECommand::Help || parsed.args.bHelp)
    {
        std::cout << CommandHelp(parsed.args.eCommand, context.strProgram);
        return std::cout.flush() ? kExitDone : kExitRefused;
    }
    const int nExit = RunCommand(parsed.args, context);
    // Output that could not be written (a full disk, a closed pipe) is no success.
    std::cout.flush();
    if (!std::cout && nExit == kExitDone)
    {
        TellError(context, Tr("the output could not be written"));
        return kExitRefused;
    }
    return nExit;
}
