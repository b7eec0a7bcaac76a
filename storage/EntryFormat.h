// The entry data file's text: its keys and the writer that turns the table into file bytes.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "entries/EntryRow.h"

extern const char* const kEntryHeaderLine;  // "CREATOR=KVL 1.0"
extern const char* const kEntryKeyDescription;
extern const char* const kEntryKeyOvertime;
extern const char* const kEntryKeyDate;

// The exact file bytes (CR LF line ends) for a table of nRows rows, rowAt(0) being the top row.
// Records run oldest first, the header only when there are rows, no empty line after the last
// record. A CR, LF or Ctrl-Z inside a text is written as a space: it would split the record or
// end the file on the next load.
std::string FormatEntryText(size_t nRows, const std::function<const EntryRow&(size_t)>& rowAt);
// Appends one record to the bytes of the records before it (oldest first): the header line before
// the first, an empty line before every other.
void AppendEntryRecord(std::string& strOut, const EntryRow& row);
// The same where the records before it are held elsewhere: bFirst says whether there are none.
void AppendEntryRecord(std::string& strOut, const EntryRow& row, bool bFirst);
// The same for a table held in a vector, table[0] being the top row.
std::string FormatEntryTable(const std::vector<EntryRow>& table);
// Whether bytes are the very text FormatEntryTable(table) writes, told without writing it: a log
// that a save of ours wrote need not be written out again at load to know that it holds nothing more.
bool IsEntryTableText(std::string_view bytes, const std::vector<EntryRow>& table);
// The same for a table of nRows rows, rowAt(0) being the top row.
bool IsEntryText(std::string_view bytes, size_t nRows, const std::function<const EntryRow&(size_t)>& rowAt);
