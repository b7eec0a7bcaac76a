// The rows of a period report as a spreadsheet file (CSV).
#pragma once

#include "entries/EntryRow.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// How the user's spreadsheet reads numbers: where decimals are written with a comma, fields are
// separated by semicolons, as spreadsheets there expect.
struct CsvStyle
{
    std::string strDecimalPoint = ".";
    char cSeparator = ',';
};
CsvStyle CsvStyleFor(std::string_view strDecimalPoint);

// One field as RFC 4180 quotes it, and as a spreadsheet shows rather than runs it: a text that begins
// with "=", "+", "-", "@", a tab or a carriage return gets an apostrophe in front, except an overtime
// text in plain hours and minutes ("-1:30"), which holds nothing that can run and stays as typed.
// A field that holds a comma, a semicolon, a tab, a quote, a CR or an LF is quoted whatever the
// separator; other control characters are dropped.
std::string CsvField(std::string_view strText, char cSeparator, bool bDuration = false);
// The same, appended to a line.
void AppendCsvField(std::string& strLine, std::string_view strText, char cSeparator, bool bDuration = false);

// A byte-order mark, the header line, then per row: date, description, overtime as typed, minutes,
// decimal hours, running balance in decimal hours; lines end in LF (the text file writes CR LF).
// rowAt(i) for i from 0 is asked in order, once each.
void WriteCsv(const std::vector<std::string>& headers, size_t nRows,
              const std::function<const EntryRow&(size_t)>& rowAt, const CsvStyle& style,
              const std::function<void(std::string_view)>& sink);
