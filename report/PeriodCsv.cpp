// The spreadsheet file of a period report.
#include "report/PeriodCsv.h"

#include "report/DecimalHours.h"
#include "report/Duration.h"

CsvStyle CsvStyleFor(std::string_view strDecimalPoint)
{
    CsvStyle style;
    style.strDecimalPoint = std::string(strDecimalPoint);
    style.cSeparator = strDecimalPoint == "," ? ';' : ',';
    return style;
}

namespace
{
bool IsControl(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

// Bytes that make a field need quotes: every separator a spreadsheet's import may split on, whatever
// this file's own is, so no import cuts a cell in two and lets its second half run.
bool NeedsQuotes(char c)
{
    return c == ',' || c == ';' || c == '\t' || c == '"' || c == '\r' || c == '\n';
}
}  // namespace

void AppendCsvField(std::string& strLine, std::string_view strText, char cSeparator, bool bDuration)
{
    bool bQuote = false;
    bool bDrop = false;
    for (char c : strText)
    {
        bQuote = bQuote || NeedsQuotes(c) || c == cSeparator;
        bDrop = bDrop || (IsControl(c) && !NeedsQuotes(c));
    }
    // Other control characters have no place in a cell: an escape byte would reach a terminal raw.
    std::string strKept;
    if (bDrop)
    {
        for (char c : strText)
            if (!IsControl(c) || NeedsQuotes(c))
                strKept += c;
        strText = strKept;
    }
    if (bQuote)
        strLine += '"';
    // Spreadsheets run a cell that begins like a formula; the apostrophe makes it a text.
    const bool bFormula = !strText.empty() && std::string_view("=+-@\t\r").find(strText[0]) != std::string_view::npos;
    if (bFormula && !(bDuration && IsPlainDuration(std::string(strText))))
        strLine += '\'';
    if (!bQuote)
        strLine.append(strText);
    else
    {
        for (char c : strText)
        {
            if (c == '"')
                strLine += '"';
            strLine += c;
        }
        strLine += '"';
    }
}

std::string CsvField(std::string_view strText, char cSeparator, bool bDuration)
{
    std::string strField;
    AppendCsvField(strField, strText, cSeparator, bDuration);
    return strField;
}

void WriteCsv(const std::vector<std::string>& headers, size_t nRows,
              const std::function<const EntryRow&(size_t)>& rowAt, const CsvStyle& style,
              const std::function<void(std::string_view)>& sink)
{
    const char szSeparator[] = {style.cSeparator, '\0'};
    sink("\xEF\xBB\xBF");
    for (size_t i = 0; i < headers.size(); ++i)
    {
        if (i > 0)
            sink(szSeparator);
        sink(CsvField(headers[i], style.cSeparator));
    }
    sink("\n");
    int32_t nBalance = 0;
    std::string strLine;
    for (size_t i = 0; i < nRows; ++i)
    {
        const EntryRow& row = rowAt(i);
        const int32_t nMinutes = ParseDuration(row.strOvertime);
        const int32_t nBefore = nBalance;
        nBalance = AddMinutes(nBalance, nMinutes);
        strLine.clear();
        AppendCsvField(strLine, row.strDate, style.cSeparator);
        strLine += style.cSeparator;
        AppendCsvField(strLine, row.strDescription, style.cSeparator);
        strLine += style.cSeparator;
        AppendCsvField(strLine, row.strOvertime, style.cSeparator, true);
        strLine += style.cSeparator;
        strLine += std::to_string(nMinutes);
        strLine += style.cSeparator;
        strLine += FormatDecimalHoursStep(nBefore, nBalance, style.strDecimalPoint);
        strLine += style.cSeparator;
        strLine += FormatDecimalHours(nBalance, style.strDecimalPoint);
        strLine += '\n';
        sink(strLine);
    }
}
