// The line-by-line comparison of a data file with the save of the table it loaded as.
#include "storage/LossyLoad.h"

#include <string_view>

#include "storage/EntryFormat.h"

namespace
{
const char kCtrlZ = 26;

bool IsLineEndBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

// The text that holds the lines: an end-of-file Ctrl-Z (with only white space after it) ends it.
std::string_view TextOf(std::string_view bytes)
{
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    const size_t nCtrlZ = bytes.find(kCtrlZ);
    if (nCtrlZ != std::string_view::npos &&
        bytes.find_first_not_of(" \t\n\v\f\r\x1a", nCtrlZ) == std::string_view::npos)
        bytes = bytes.substr(0, nCtrlZ);
    return bytes;
}

// The next line that counts from nPos on, its end blanks dropped; false when there is none.
bool NextLine(std::string_view text, size_t& nPos, std::string_view& line)
{
    while (nPos < text.size())
    {
        size_t nEnd = text.find('\n', nPos);
        if (nEnd == std::string_view::npos)
            nEnd = text.size();
        line = text.substr(nPos, nEnd - nPos);
        nPos = nEnd + 1;
        while (!line.empty() && IsLineEndBlank(line.back()))
            line.remove_suffix(1);
        if (!line.empty() && line != kEntryHeaderLine)
            return true;
    }
    return false;
}

bool SameLine(std::string_view fileLine, std::string_view savedLine)
{
    if (fileLine == savedLine)
        return true;
    // A key alone loads as that key with an empty value, which the save writes as "KEY=".
    return fileLine.find('=') == std::string_view::npos && savedLine.size() == fileLine.size() + 1 &&
           savedLine.back() == '=' && savedLine.substr(0, fileLine.size()) == fileLine;
}
}  // namespace

CLossyLoadCheck::CLossyLoadCheck(std::string_view fileBytes) : m_file(TextOf(fileBytes))
{
    NextFileLine();
}

void CLossyLoadCheck::NextFileLine()
{
    m_bFileLinePending = NextLine(m_file, m_nFilePos, m_fileLine);
}

// Matching each file line to the earliest saved line that fits leaves the most saved lines for the
// lines after it, so a greedy walk finds an order-keeping match whenever one exists.
void CLossyLoadCheck::AddSaved(std::string_view savedLines)
{
    size_t nPos = 0;
    std::string_view savedLine;
    while (m_bFileLinePending && NextLine(savedLines, nPos, savedLine))
        if (SameLine(m_fileLine, savedLine))
            NextFileLine();
}

bool IsLossyLoad(const std::string& strFileBytes, const std::string& strSavedBytes)
{
    if (strFileBytes == strSavedBytes)
        return false;
    CLossyLoadCheck check(strFileBytes);
    check.AddSaved(TextOf(strSavedBytes));
    return check.IsLossy();
}
