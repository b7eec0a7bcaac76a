// Reading the command line.
#include "cli/CommandArgs.h"

#include "cli/CommandTexts.h"

#include <cctype>
#include <cstring>

namespace
{
// One option a command accepts. When bTakesValue is set, its value follows either after "=" in the
// same argument or as the next argument.
struct SOption
{
    const char* pszName;
    bool bTakesValue;
};

// Which options each command takes; "--help" every one.
std::vector<SOption> OptionsOf(ECommand eCommand)
{
    // List and Report share one set. Help, Window and any other command fall to the default, which
    // accepts only "--help". Names are matched whole, so no shortened form is taken.
    switch (eCommand)
    {
    case ECommand::Add:
        return {{"--date", true}, {"--force", false}, {"--help", false}};
    case ECommand::List:
    case ECommand::Report:
        return {{"--period", true}, {"--csv", false}, {"--help", false}};
    default:
        return {{"--help", false}};
    }
}

// A lone minus before a digit, a colon or a space is a negative duration, not an option.
bool IsOption(const std::string& strArg)
{
    // A lone "-" is too short and stays positional. "-1:30" has a digit second and is no option,
    // while "--date" and "--" are; the loop below handles "--".
    if (strArg.size() < 2 || strArg[0] != '-')
        return false;
    const unsigned char c = static_cast<unsigned char>(strArg[1]);
    return !(std::isdigit(c) || c == ':' || c == ' ' || c == '.');
}

// Add wants a description and a duration; every other command takes none.
size_t PositionalCount(ECommand eCommand)
{
    return eCommand == ECommand::Add ? 2 : 0;
}

// Flags ignore the value; a value option given twice keeps the last.
void SetOption(CommandArgs& args, const std::string& strName, const std::string& strValue)
{
    if (strName == "--date")
        args.strDate = strValue;
    else if (strName == "--period")
        args.strPeriod = strValue;
    else if (strName == "--force")
        args.bForce = true;
    else if (strName == "--csv")
        args.bCsv = true;
    else if (strName == "--help")
        args.bHelp = true;
}
}  // namespace

const char* CommandName(ECommand eCommand)
{
    switch (eCommand)
    {
    case ECommand::Add:
        return "add";
    case ECommand::List:
        return "list";
    case ECommand::Report:
        return "report";
    default:
        return "";
    }
}

ParsedArgs ParseCommandArgs(const std::vector<std::string>& args)
{
    ParsedArgs parsed;
    CommandArgs& out = parsed.args;
    // No arguments leaves the command at Window with no error.
    if (args.empty())
        return parsed;
    const std::string& strFirst = args[0];
    if (strFirst == "--help")
    {
        out.eCommand = ECommand::Help;
        // Only a first "--help" selects the overview; anything after it is an error, though the
        // command stays Help.
        if (args.size() > 1)
            parsed.strUsageError = Format(Tr("unexpected argument: %s"), args[1]);
        return parsed;
    }
    if (strFirst == "add")
        out.eCommand = ECommand::Add;
    else if (strFirst == "list")
        out.eCommand = ECommand::List;
    else if (strFirst == "report")
        out.eCommand = ECommand::Report;
    else
    {
        // An unknown first word leaves the command at Help, and the message says whether it looked
        // like an option.
        out.eCommand = ECommand::Help;
        parsed.strUsageError = IsOption(strFirst) ? Format(Tr("unknown option: %s"), strFirst)
                                                  : Format(Tr("unknown command: %s"), strFirst);
        return parsed;
    }

    const std::vector<SOption> options = OptionsOf(out.eCommand);
    std::vector<std::string> positional;
    bool bOptionsEnded = false;
    for (size_t i = 1; i < args.size(); ++i)
    {
        const std::string& strArg = args[i];
        if (bOptionsEnded || !IsOption(strArg))
        {
            positional.push_back(strArg);
            continue;
        }
        // "--" passes IsOption; every argument after it, "--help" included, becomes positional.
        if (strArg == "--")
        {
            bOptionsEnded = true;
            continue;
        }
        // The name stops at the first "=": "--date=2024-03-05" gives "--date" and the value
        // "2024-03-05", while "--force=x" is refused below as taking no value.
        const size_t nEquals = strArg.find('=');
        const std::string strName = strArg.substr(0, nEquals);
        const SOption* pOption = nullptr;
        for (const SOption& option : options)
            if (strName == option.pszName)
                pOption = &option;
        if (!pOption)
        {
            parsed.strUsageError = Format(Tr("unknown option for %s: %s"), CommandName(out.eCommand), strArg);
            return parsed;
        }
        std::string strValue;
        if (pOption->bTakesValue)
        {
            // Without "=" the next argument is taken as the value whatever it looks like, so
            // "--date --force" sets the date to "--force".
            if (nEquals != std::string::npos)
                strValue = strArg.substr(nEquals + 1);
            else if (i + 1 < args.size())
                strValue = args[++i];
            else
            {
                parsed.strUsageError = Format(Tr("the option %s needs a value"), strName);
                return parsed;
            }
            // "--date=" and an empty next argument are both refused.
            if (strValue.empty())
            {
                parsed.strUsageError = Format(Tr("the option %s needs a value"), strName);
                return parsed;
            }
        }
        else if (nEquals != std::string::npos)
        {
            parsed.strUsageError = Format(Tr("the option %s takes no value"), strName);
            return parsed;
        }
        SetOption(out, strName, strValue);
    }
    // "add --help" needs no description: the help is all that is asked for.
    if (out.bHelp)
        return parsed;
    // Positionals are checked against the count: "add a 1:00 x" names "x" as unexpected, and "add
    // a" asks for both.
    const size_t nWanted = PositionalCount(out.eCommand);
    if (positional.size() < nWanted)
        parsed.strUsageError = Format(Tr("%s needs a description and a duration"), CommandName(out.eCommand));
    else if (positional.size() > nWanted)
        parsed.strUsageError = Format(Tr("unexpected argument: %s"), positional[nWanted]);
    else if (out.eCommand == ECommand::Add)
    {
        out.strDescription = positional[0];
        out.strDuration = positional[1];
    }
    return parsed;
}
