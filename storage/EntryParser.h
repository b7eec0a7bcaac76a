// The entry data file's reader: lines of KEY=value in, entries out.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "entries/EntryRow.h"

// Takes the text a line at a time and hands each entry to onRow in file order (oldest first). Holds
// one record at a time. A UTF-8 byte-order mark at the start of the text is skipped.
class CEntryParser
{
public:
    explicit CEntryParser(std::function<void(EntryRow&&)> onRow);

    // One whole line, without its line end.
    void PutLine(std::string_view line);
    // The end of the text: the last record.
    void Finish();

private:
    void EmitRecord();

    std::function<void(EntryRow&&)> m_onRow;
    EntryRow m_record;  // OT and DATE carry over into the next record unless it has its own
    bool m_bFirstLine = true;
};

// Parses file bytes: CR LF as LF, the text ending at its first Ctrl-Z, a last line without a line
// end counting as a line.
void ParseEntryBytes(std::string_view bytes, const std::function<void(EntryRow&&)>& onRow);
// Parses file bytes into the table they load as: element 0 is the top row, the newest entry.
std::vector<EntryRow> ParseEntryTable(const std::string& strFileBytes);
// Where bytes begin with the text before and go on past it, the entries of what follows, top first,
// such that bytes load as them on top of the entries before loads as; false where what follows could
// change those (before does not end a line, holds a Ctrl-Z, or what follows gives the last record
// an overtime or a date). A log that another program only appended to is then read in no more than
// its new records.
bool ParseEntriesAfter(std::string_view before, std::string_view bytes, std::vector<EntryRow>& added);
