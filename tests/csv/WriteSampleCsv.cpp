// Writes a period's spreadsheet file as the tool does (through the text file, so with CR LF), from
// entries that test its quoting; read back by read-csv.py. Usage: WriteSampleCsv POINT FILE
#include "report/PeriodCsv.h"
#include "storage/TextFile.h"

#include <iostream>
#include <string_view>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: " << argv[0] << " DECIMAL-POINT FILE\n";
        return 2;
    }
    const std::vector<EntryRow> rows = {
        {"Release, night shift", "2026-03-02", "1:30"},
        {"Said \"done\"; went home", "2026-03-03", "0:45"},
        {"=HYPERLINK(\"http://example.org\",\"x\")", "2026-03-04", "0:15"},
        {"+1 more", "2026-03-05", "+0:30"},
        {"-fix of the importer", "2026-03-06", "1:00"},
        {"@mention", "2026-03-07", "2:00"},
        {"Time off", "2026-03-09", "-1:30"},
        {"Überstunden für Müller", "2026-03-10", "=1+1"},
        {"Odd overtime", "2026-03-11", "-2+3+cmd|' /C calc'!A0"},
        // another locale's separators, a stray escape byte, and minutes that are no whole hundredth
        {"mid tab\t=2+2", "2026-03-12", "0:10"},
        {"mid semicolon;=3+3", "2026-03-12", "0:10"},
        {"esc\x1b[31m red", "2026-03-13", "0:20"},
        {"short", "2026-03-13", "0:10"},
    };
    CTextFile file;
    if (!file.OpenForReplacing(argv[2]))
        return 1;
    WriteCsv({"Date", "Description", "Overtime", "Minutes", "Hours", "Balance (hours)"}, rows.size(),
             [&](size_t i) -> const EntryRow& { return rows[i]; }, CsvStyleFor(argv[1]),
             [&file](std::string_view text) {
                 for (char c : text)
                     file.WriteChar(c);
             });
    return file.Close() ? 0 : 1;
}
