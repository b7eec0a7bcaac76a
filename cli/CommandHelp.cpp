// The help texts of the commands.
#include "cli/CommandHelp.h"

#include "cli/CommandTexts.h"

// Each case formats one translated text with the program's name. Help, Window and any other
// command get the overview, whose text names the program twice and so is given p twice. The
// options each text lists are those OptionsOf accepts for the command.
std::string CommandHelp(ECommand eCommand, const std::string& strProgram)
{
    // A short name keeps the long Format calls readable.
    const std::string& p = strProgram;
    switch (eCommand)
    {
    // The add text promises today's date when --date is absent, and that --force lets through a
    // duration not in hours and minutes or a duplicate entry; the code that runs add keeps those
    // rules, not this text.
    case ECommand::Add:
        return Format(Tr("Usage: %s add DESCRIPTION DURATION [--date YYYY-MM-DD] [--force]\n"
                         "Adds an entry to the log (kvl.dat) in the current folder, at the top of the list.\n"
                         "\n"
                         "  DURATION            hours and minutes, such as 1:30, 0:45, -1:00 or 2\n"
                         "  --date YYYY-MM-DD   the day of the overtime; today when not given\n"
                         "  --force             add it even when the duration is not in hours and\n"
                         "                      minutes, or the same entry is in the log already\n"
                         "\n"
                         "A window open on the same log shows the new entry, and keeps its own.\n"),
                      p);
    // List and report share the line on period syntax (month, day or day range), so a change to
    // what a period accepts belongs in both texts and in the overview.
    case ECommand::List:
        return Format(Tr("Usage: %s list [--period P] [--csv]\n"
                         "Prints the entries of the log (kvl.dat) in the current folder, one per line and\n"
                         "in the window's order: date, overtime, running total and description,\n"
                         "separated by tabs.\n"
                         "\n"
                         "  --period P   only the entries of the period, oldest date first\n"
                         "  --csv        the period's spreadsheet file (CSV) instead; without a period,\n"
                         "               that of every dated entry\n"
                         "\n"
                         "P is a month (2024-03), a day (2024-03-05) or days (2024-02-29..2024-03-15).\n"),
                      p);
    // The report text names its file from the period, report-P.htm or report-P.csv, and says the
    // file's name is printed.
    case ECommand::Report:
        return Format(Tr("Usage: %s report [--period P] [--csv]\n"
                         "Writes report.htm from the templates in the current folder, as the window's\n"
                         "Report button does, and prints the file's name.\n"
                         "\n"
                         "  --period P   the period's report, report-P.htm, with a subtotal per month\n"
                         "               when it spans months\n"
                         "  --csv        the period's spreadsheet file, report-P.csv; without a period,\n"
                         "               that of every dated entry\n"
                         "\n"
                         "P is a month (2024-03), a day (2024-03-05) or days (2024-02-29..2024-03-15).\n"),
                      p);
    // The overview also tells the exit statuses 0, 1 and 2 that RunCommandLine returns.
    default:
        return Format(Tr("Usage: %s [COMMAND [ARGUMENTS]]\n"
                         "Keeps a log of overtime worked and turns it into an HTML report. Without a\n"
                         "command it opens its window; with one it works without a window, on the log\n"
                         "(kvl.dat) in the current folder, beside a window open on it.\n"
                         "\n"
                         "Commands:\n"
                         "  add DESCRIPTION DURATION [--date YYYY-MM-DD] [--force]\n"
                         "                 add an entry\n"
                         "  list [--period P] [--csv]\n"
                         "                 print the entries with their running total\n"
                         "  report [--period P] [--csv]\n"
                         "                 write the report and print its file's name\n"
                         "\n"
                         "P is a month (2024-03), a day (2024-03-05) or days (2024-02-29..2024-03-15).\n"
                         "\"%s COMMAND --help\" tells more of a command.\n"
                         "Exit status: 0 done, 1 refused or failed (the reason on standard error),\n"
                         "2 wrong usage.\n"),
                      p, p);
    }
}
