// Writer of the entry data file's text.
#include "storage/EntryFormat.h"

const char* const kEntryHeaderLine = "CREATOR=KVL 1.0";
const char* const kEntryKeyDescription = "DESCRIPTION";
const char* const kEntryKeyOvertime = "OT";
const char* const kEntryKeyDate = "DATE";

namespace
{
// A CR, LF or Ctrl-Z inside a text is written as a space: it would split the record or end the file.
char WrittenChar(char c)
{
    return c == '\r' || c == '\n' || c == 26 ? ' ' : c;
}

void AppendLine(std::string& strOut, const char* pszKey, const std::string& strValue)
{
    strOut += pszKey;
    strOut += '=';
    // Appended whole, then mended in place: a text may be many megabytes long.
    const size_t nStart = strOut.size();
    strOut += strValue;
    for (size_t i = nStart; i < strOut.size(); ++i)
        strOut[i] = WrittenChar(strOut[i]);
    strOut += "\r\n";
}
}  // namespace

std::string FormatEntryText(size_t nRows, const std::function<const EntryRow&(size_t)>& rowAt)
{
    std::string strOut;
    if (nRows == 0)
        return strOut;
    // Sized once up front: a large table is then copied into place exactly once.
    size_t nSize = 0;
    for (size_t i = 0; i < nRows; ++i)
    {
        const EntryRow& row = rowAt(i);
        nSize += row.strDescription.size() + row.strOvertime.size() + row.strDate.size() + 32;
    }
    strOut.reserve(nSize + 32);
    for (size_t i = nRows; i-- > 0;)
        AppendEntryRecord(strOut, rowAt(i));
    return strOut;
}

void AppendEntryRecord(std::string& strOut, const EntryRow& row)
{
    AppendEntryRecord(strOut, row, strOut.empty());
}

void AppendEntryRecord(std::string& strOut, const EntryRow& row, bool bFirst)
{
    if (bFirst)
    {
        strOut += kEntryHeaderLine;
        strOut += "\r\n";
    }
    else
        strOut += "\r\n";
    AppendLine(strOut, kEntryKeyDescription, row.strDescription);
    AppendLine(strOut, kEntryKeyOvertime, row.strOvertime);
    AppendLine(strOut, kEntryKeyDate, row.strDate);
}

std::string FormatEntryTable(const std::vector<EntryRow>& table)
{
    return FormatEntryText(table.size(), [&table](size_t i) -> const EntryRow& { return table[i]; });
}

bool IsEntryTableText(std::string_view bytes, const std::vector<EntryRow>& table)
{
    return IsEntryText(bytes, table.size(), [&table](size_t i) -> const EntryRow& { return table[i]; });
}

bool IsEntryText(std::string_view bytes, size_t nRows, const std::function<const EntryRow&(size_t)>& rowAt)
{
    // The top row's record ends the text: a table with a new entry on top is told at once.
    if (nRows > 0)
    {
        std::string strLast;
        AppendEntryRecord(strLast, rowAt(0), nRows == 1);
        if (bytes.size() < strLast.size() || bytes.substr(bytes.size() - strLast.size()) != strLast)
            return false;
    }
    size_t nPos = 0;
    auto take = [&bytes, &nPos](std::string_view piece) {
        if (bytes.substr(nPos, piece.size()) != piece)
            return false;
        nPos += piece.size();
        return true;
    };
    // A value as the writer writes it.
    auto takeValue = [&bytes, &nPos](const std::string& strValue) {
        if (bytes.size() - nPos < strValue.size())
            return false;
        const char* pBytes = bytes.data() + nPos;
        for (size_t i = 0; i < strValue.size(); ++i)
            if (pBytes[i] != WrittenChar(strValue[i]))
                return false;
        nPos += strValue.size();
        return true;
    };
    auto takeLine = [&take, &takeValue](std::string_view key, const std::string& strValue) {
        return take(key) && take("=") && takeValue(strValue) && take("\r\n");
    };
    for (size_t i = nRows; i-- > 0;)
    {
        const EntryRow& row = rowAt(i);
        const bool bFirst = i + 1 == nRows;
        if (!(bFirst ? take(kEntryHeaderLine) && take("\r\n") : take("\r\n")) ||
            !takeLine(kEntryKeyDescription, row.strDescription) || !takeLine(kEntryKeyOvertime, row.strOvertime) ||
            !takeLine(kEntryKeyDate, row.strDate))
            return false;
    }
    return nPos == bytes.size();
}
