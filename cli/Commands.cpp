// The commands: each reads the log as the window would, and adds to it through the same save.
#include "cli/Commands.h"

#include "app/FileRefusalText.h"
#include "cli/CommandLog.h"
#include "cli/CommandTexts.h"
#include "cli/PeriodArgument.h"
#include "cli/SignalsHeld.h"
#include "entries/LocalDate.h"
#include "report/Duration.h"
#include "report/PeriodCsv.h"
#include "report/ReportFill.h"
#include "report/ReportPeriod.h"
#include "report/ShippedTemplates.h"
#include "res/ProductInfo.h"
#include "storage/TextEncoding.h"
#include "storage/TextFile.h"
#include "storage/TextFileIo.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>
#include <ostream>
#include <unistd.h>

namespace
{
bool IsBlank(const std::string& strText)
{
    return strText.find_first_not_of(" \t\n\v\f\r") == std::string::npos;
}

// A text as the data file can keep it: UTF-8 as the loader reads it, and no character that would
// split a record (the file writes them as spaces).
std::string StorableText(const std::string& strArg)
{
    std::string strText = ToUtf8(strArg);
    for (char& c : strText)
        if (c == '\r' || c == '\n' || c == 26)
            c = ' ';
    return strText;
}

int Refuse(const CommandContext& context, const std::string& strText)
{
    TellError(context, strText);
    return kExitRefused;
}


void TellNotes(const CommandContext& context, CCommandLog& log)
{
    for (const std::string& strNote : log.TakeNotes())
        TellError(context, strNote);
}

void TellUndated(const CommandContext& context, const PeriodRows& rows)
{
    if (rows.nUndated == 0)
        return;
    const int nUndated = static_cast<int>(rows.nUndated);
    TellError(context, Format(TrPlural("%d entry has no date that can be read and was left out.",
                                       "%d entries have no date that can be read and were left out.",
                                       static_cast<unsigned long>(nUndated)),
                              nUndated));
}

RowAt RowsAt(const std::vector<EntryRow>& rows)
{
    return [&rows](size_t i) -> const EntryRow& { return rows[i]; };
}

RowAt OrderAt(const std::vector<EntryRow>& rows, const PeriodRows& selected)
{
    return [&rows, &selected](size_t i) -> const EntryRow& { return rows[selected.order[i]]; };
}

std::vector<std::string> CsvHeaders()
{
    return {Tr("Date"), Tr("Description"), Tr("Overtime"), Tr("Minutes"), Tr("Hours"), Tr("Balance (hours)")};
}

// The period given on the command line (a text that is no period is a usage error), then the log:
// kExitDone, or the exit status of what went wrong.
int ReadPeriodAndLog(const CommandArgs& args, const CommandContext& context, std::optional<ReportPeriod>& period,
                     CCommandLog& log)
{
    if (!args.strPeriod.empty())
    {
        period = ParsePeriodArgument(args.strPeriod);
        if (!period)
            return TellUsageError(context, args.eCommand,
                                  Format(Tr("not a period: %s (a month such as 2024-03, or days such as "
                                            "2024-02-29..2024-03-15)"),
                                         args.strPeriod));
    }
    if (!log.Load(CCommandLog::EUse::Read))
        return Refuse(context, log.GetFailure());
    TellNotes(context, log);
    return kExitDone;
}

// Writes the file whole or not at all, as the window's report does.
bool WriteWhole(const std::string& strPath, const std::function<void(const std::function<void(std::string_view)>&)>& produce,
                std::string& strWhy)
{
    const CSignalsHeld held;
    CTextFile file;
    bool bWritten = file.OpenForReplacing(strPath);
    if (bWritten)
    {
        produce([&file](std::string_view text) {
            for (char c : text)
                file.WriteChar(c);
        });
        bWritten = file.Close();
    }
    if (!bWritten)
    {
        const int nError = errno;
        strWhy = FileRefusalText(strPath);
        if (strWhy.empty())
            strWhy = Format(Tr("%s could not be written: %s"), strPath, std::strerror(nError ? nError : EIO));
    }
    return bWritten;
}

ShippedTemplatePlaces TemplatePlaces()
{
    ShippedTemplatePlaces places;
    char szExe[4096];
    const ssize_t nLength = readlink("/proc/self/exe", szExe, sizeof szExe - 1);
    places.strExecutable = nLength > 0 ? std::string(szExe, static_cast<size_t>(nLength)) : std::string();
    places.strBuildDir = VANTRELL_BUILD_DIR;
    places.strSourceDir = VANTRELL_SOURCE_TEMPLATES_DIR;
    return places;
}

// A template's text; a missing one comes from its shipped copy, or is created empty and named in
// strCreatedEmpty.
std::string ReadTemplate(const std::string& strName, std::string& strCreatedEmpty)
{
    const bool bCreateEmpty = CreateMissingTemplate(TemplatePlaces(), strName);
    std::string strText;
    ReadTextFile(strName, strText);
    if (bCreateEmpty && !IsMissingFile(strName))
        strCreatedEmpty += (strCreatedEmpty.empty() ? "" : ", ") + strName;
    return strText;
}

int RunAdd(const CommandArgs& args, const CommandContext& context)
{
    std::string strDate;
    if (args.strDate.empty())
        strDate = FormatLocalDay(std::time(nullptr));
    else if (const std::optional<std::string> day = NormalizedDay(args.strDate))
        strDate = *day;
    else
        return TellUsageError(context, ECommand::Add, Format(Tr("not a date: %s (the form is YYYY-MM-DD)"), args.strDate));

    const EntryRow row{StorableText(args.strDescription), strDate, StorableText(args.strDuration)};
    if (IsBlank(row.strDescription))
        return Refuse(context, Tr("The description is blank. No entry added."));
    // An empty overtime is common and counts as 0:00, as it says; anything else the window would ask about.
    if (!args.bForce && !IsBlank(row.strOvertime) && !IsPlainDuration(row.strOvertime))
        return Refuse(context, Format(Tr("The overtime \"%s\" is not in hours and minutes (such as 1:30) and "
                                         "would count as %s. No entry added; --force adds it anyway."),
                                      row.strOvertime, FormatDuration(ParseDuration(row.strOvertime))));

    CCommandLog log;
    log.TakeTurn();
    if (!log.Load(CCommandLog::EUse::Change))
        return Refuse(context, log.GetFailure());
    TellNotes(context, log);
    if (!args.bForce)
    {
        for (const EntryRow& other : log.GetRows())
            if (other == row)
                return Refuse(context, Tr("This entry is already in the log. No entry added; --force adds it "
                                          "again."));
    }
    if (!log.AddTop(row))
        return Refuse(context, log.GetFailure());
    TellNotes(context, log);
    *context.pOut << Format(Tr("Added \"%s\"."), row.strDescription) << '\n';
    return kExitDone;
}

void PrintLine(std::ostream& out, const EntryRow& row, int32_t& nRunning)
{
    nRunning = AddMinutes(nRunning, ParseDuration(row.strOvertime));
    out << row.strDate << '\t' << row.strOvertime << '\t' << FormatDuration(nRunning) << '\t'
        << row.strDescription << '\n';
}

int RunList(const CommandArgs& args, const CommandContext& context)
{
    std::optional<ReportPeriod> period;
    CCommandLog log;
    if (const int nExit = ReadPeriodAndLog(args, context, period, log); nExit != kExitDone)
        return nExit;
    const std::vector<EntryRow>& rows = log.GetRows();
    std::ostream& out = *context.pOut;

    if (args.bCsv && !period)
        period = LogPeriod(rows.size(), RowsAt(rows));
    if (!period && !args.bCsv)
    {
        int32_t nRunning = 0;
        for (const EntryRow& row : rows)
            PrintLine(out, row, nRunning);
        return kExitDone;
    }
    PeriodRows selected;
    if (period)
        selected = SelectPeriodRows(rows.size(), RowsAt(rows), *period);
    TellUndated(context, selected);
    if (args.bCsv)
    {
        // The bytes the spreadsheet file would hold.
        WriteCsv(CsvHeaders(), selected.order.size(), OrderAt(rows, selected), CsvStyleFor(context.strDecimalPoint),
                 [&out](std::string_view text) {
                     for (char c : text)
                     {
                         if (c == '\n')
                             out << '\r';
                         out << c;
                     }
                 });
        return kExitDone;
    }
    int32_t nRunning = 0;
    for (size_t nRow : selected.order)
        PrintLine(out, rows[nRow], nRunning);
    return kExitDone;
}

int RunReport(const CommandArgs& args, const CommandContext& context)
{
    std::optional<ReportPeriod> period;
    CCommandLog log;
    if (const int nExit = ReadPeriodAndLog(args, context, period, log); nExit != kExitDone)
        return nExit;
    const std::vector<EntryRow>& rows = log.GetRows();
    if (args.bCsv && !period)
    {
        period = LogPeriod(rows.size(), RowsAt(rows));
        if (!period)
            return Refuse(context, Tr("No entry has a date that can be read, so there is no period for the "
                                      "spreadsheet file."));
    }

    ReportExtras extras;
    extras.strDecimalPoint = context.strDecimalPoint;
    extras.strMade = FormatLocalDay(std::time(nullptr));
    std::string strPath;
    std::string strWhy;
    std::string strCreatedEmpty;
    PeriodRows selected;
    bool bWritten = false;
    if (!period)
    {
        strPath = "report.htm";
        const std::string strPage = ReadTemplate("ReportOutside.htm", strCreatedEmpty);
        const std::string strRow = ReadTemplate("ReportInside.htm", strCreatedEmpty);
        // "#PERIOD#" of the whole log runs from its oldest date to its newest.
        const std::optional<ReportPeriod> whole = LogPeriod(rows.size(), RowsAt(rows));
        extras.strPeriod = whole ? PeriodText(*whole) : std::string();
        bWritten = WriteWhole(strPath, [&](const auto& sink) {
            WriteReport(strPage, strRow, rows.size(), RowsAt(rows), kWebAddress, sink, nullptr, extras);
        }, strWhy);
    }
    else
    {
        selected = SelectPeriodRows(rows.size(), RowsAt(rows), *period);
        if (args.bCsv)
        {
            strPath = PeriodFileName(*period, "csv");
            bWritten = WriteWhole(strPath, [&](const auto& sink) {
                WriteCsv(CsvHeaders(), selected.order.size(), OrderAt(rows, selected),
                         CsvStyleFor(context.strDecimalPoint), sink);
            }, strWhy);
        }
        else
        {
            strPath = PeriodFileName(*period, "htm");
            const std::string strPage = ReadTemplate("ReportOutside.htm", strCreatedEmpty);
            const std::string strRow = ReadTemplate("ReportInside.htm", strCreatedEmpty);
            extras.strPeriod = PeriodText(*period);
            // Over more than one month, each month ends with its subtotal.
            if (SpansMonths(*period))
            {
                extras.strMonthTemplate = ReadTemplate("ReportMonth.htm", strCreatedEmpty);
                extras.monthOf = [&selected](size_t i) -> const std::string& { return selected.months[i]; };
            }
            bWritten = WriteWhole(strPath, [&](const auto& sink) {
                WriteReport(strPage, strRow, selected.order.size(), OrderAt(rows, selected), kWebAddress, sink,
                            nullptr, extras);
            }, strWhy);
        }
    }
    if (!bWritten)
        return Refuse(context, strWhy);
    if (!strCreatedEmpty.empty())
        TellError(context, Format(Tr("No shipped copy of the report templates was found, so %s were created "
                                     "empty. The report takes its look from them: fill them in and make the "
                                     "report again."),
                                  strCreatedEmpty));
    TellUndated(context, selected);
    *context.pOut << strPath << '\n';
    return kExitDone;
}
}  // namespace

void TellError(const CommandContext& context, const std::string& strText)
{
    *context.pErr << context.strProgram << ": " << strText << '\n';
}

int TellUsageError(const CommandContext& context, ECommand eCommand, const std::string& strText)
{
    TellError(context, strText);
    std::string strHelp = context.strProgram;
    if (*CommandName(eCommand))
        strHelp += std::string(" ") + CommandName(eCommand);
    *context.pErr << Format(Tr("\"%s --help\" tells how to use it."), strHelp + "") << '\n';
    return kExitUsage;
}

int RunCommand(const CommandArgs& args, const CommandContext& context)
{
    switch (args.eCommand)
    {
    case ECommand::Add:
        return RunAdd(args, context);
    case ECommand::List:
        return RunList(args, context);
    case ECommand::Report:
        return RunReport(args, context);
    default:
        return kExitUsage;
    }
}
