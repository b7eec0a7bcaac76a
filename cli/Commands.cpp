// The commands: each reads the log as the window would, and adds to it through the same save.
#include "cli/Commands.h"

#include "app/Catalogs.h"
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
#include <functional>
#include <optional>
#include <ostream>
#include <string_view>
#include <unistd.h>

namespace
{
using TextSink = std::function<void(std::string_view)>;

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
    TellError(context, Format(TrPlural("%d entry has no date that can be read and was left out.",
                                       "%d entries have no date that can be read and were left out.", rows.nUndated),
                              static_cast<int>(rows.nUndated)));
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
bool WriteWhole(const std::string& strPath, const std::function<void(const TextSink&)>& produce, std::string& strWhy)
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

// The running program, as the kernel names it.
std::string ExecutablePath()
{
    char szExe[4096];
    const ssize_t nLength = readlink("/proc/self/exe", szExe, sizeof szExe - 1);
    return nLength > 0 ? std::string(szExe, static_cast<size_t>(nLength)) : std::string();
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

// The report command's files: the report of the whole log, a period's report or its spreadsheet file,
// each written whole or not at all.
class CReportFiles
{
public:
    CReportFiles(const std::vector<EntryRow>& rows, const CommandContext& context) : m_rows(rows), m_context(context)
    {
        m_extras.strDecimalPoint = context.strDecimalPoint;
        m_extras.strMade = FormatLocalDay(std::time(nullptr));
    }

    bool WriteReport(const std::optional<ReportPeriod>& period)
    {
        std::string strPage;
        std::string strRow;
        if (!ReadTemplate("ReportOutside.htm", strPage) || !ReadTemplate("ReportInside.htm", strRow))
            return false;
        if (!period)
        {
            m_strPath = "report.htm";
            // "#PERIOD#" of the whole log runs from its oldest date to its newest.
            const std::optional<ReportPeriod> whole = LogPeriod(m_rows.size(), RowsAt(m_rows));
            m_extras.strPeriod = whole ? PeriodText(*whole) : std::string();
            return WriteWhole([&](const TextSink& sink) {
                ::WriteReport(strPage, strRow, m_rows.size(), RowsAt(m_rows), kWebAddress, sink, nullptr, m_extras);
            });
        }
        m_selected = SelectPeriodRows(m_rows.size(), RowsAt(m_rows), *period);
        m_strPath = PeriodFileName(*period, "htm");
        m_extras.strPeriod = PeriodText(*period);
        // Over more than one month, each month ends with its subtotal.
        if (SpansMonths(*period))
        {
            if (!ReadTemplate("ReportMonth.htm", m_extras.strMonthTemplate))
                return false;
            m_extras.monthOf = [this](size_t i) -> const std::string& { return m_selected.months[i]; };
        }
        return WriteWhole([&](const TextSink& sink) {
            ::WriteReport(strPage, strRow, m_selected.order.size(), OrderAt(m_rows, m_selected), kWebAddress, sink,
                          nullptr, m_extras);
        });
    }

    bool WriteSpreadsheet(const ReportPeriod& period)
    {
        m_selected = SelectPeriodRows(m_rows.size(), RowsAt(m_rows), period);
        m_strPath = PeriodFileName(period, "csv");
        return WriteWhole([&](const TextSink& sink) {
            WriteCsv(CsvHeaders(), m_selected.order.size(), OrderAt(m_rows, m_selected),
                     CsvStyleFor(m_context.strDecimalPoint), sink);
        });
    }

    const std::string& GetPath() const { return m_strPath; }
    const std::string& GetFailure() const { return m_strFailure; }
    const std::string& GetCreatedEmpty() const { return m_strCreatedEmpty; }
    const PeriodRows& GetSelected() const { return m_selected; }

private:
    // A template's text; a missing one comes from its shipped copy, or is created empty and noted. A
    // template that cannot be read makes no report: the former one stays, and the reason is told.
    bool ReadTemplate(const std::string& strName, std::string& strText)
    {
        const ShippedTemplatePlaces places = ProgramTemplatePlaces(ExecutablePath(), UserLanguage());
        const bool bCreateEmpty = CreateMissingTemplate(places, strName);
        if (!ReadTextFile(strName, strText))
        {
            const int nError = errno;
            m_strFailure = FileRefusalText(strName);
            if (m_strFailure.empty())
                m_strFailure = Format(Tr("%s could not be read: %s"), strName, std::strerror(nError ? nError : EIO));
            return false;
        }
        if (bCreateEmpty && !IsMissingFile(strName))
            m_strCreatedEmpty += (m_strCreatedEmpty.empty() ? "" : ", ") + strName;
        return true;
    }

    bool WriteWhole(const std::function<void(const TextSink&)>& produce)
    {
        return ::WriteWhole(m_strPath, produce, m_strFailure);
    }

    const std::vector<EntryRow>& m_rows;
    const CommandContext& m_context;
    ReportExtras m_extras;
    PeriodRows m_selected;
    std::string m_strPath;
    std::string m_strFailure;
    std::string m_strCreatedEmpty;
};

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
    CReportFiles files(rows, context);
    if (!(args.bCsv ? files.WriteSpreadsheet(*period) : files.WriteReport(period)))
        return Refuse(context, files.GetFailure());
    if (!files.GetCreatedEmpty().empty())
        TellError(context, Format(Tr("No shipped copy of the report templates was found, so %s were created "
                                     "empty. The report takes its look from them: fill them in and make the "
                                     "report again."),
                                  files.GetCreatedEmpty()));
    TellUndated(context, files.GetSelected());
    *context.pOut << files.GetPath() << '\n';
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
