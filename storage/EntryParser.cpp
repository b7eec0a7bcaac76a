// Reader of the entry data file's lines.
#include "storage/EntryParser.h"

#include <algorithm>
#include <utility>

#include "storage/EntryFormat.h"
#include "storage/TextEncoding.h"

namespace
{
const char kUtf8Bom[] = "\xEF\xBB\xBF";
const char kCtrlZ = 26;

// Only ASCII white space: no byte of a UTF-8 sequence falls in this range, so a byte-wise scan
// from the end never cuts a character.
bool IsTrailingSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
}  // namespace

CEntryParser::CEntryParser(std::function<void(EntryRow&&)> onRow) : m_onRow(std::move(onRow))
{
}

void CEntryParser::EmitRecord()
{
    if (m_record.strDescription.empty())
        return;
    // The description goes with the row; OT and DATE stay, to carry over.
    EntryRow row;
    row.strDescription = std::move(m_record.strDescription);
    row.strDate = m_record.strDate;
    row.strOvertime = m_record.strOvertime;
    m_record.strDescription.clear();
    m_onRow(std::move(row));
}

void CEntryParser::PutLine(std::string_view line)
{
    // Editors on other systems may begin a UTF-8 file with a byte-order mark; it is no part of a key.
    if (m_bFirstLine)
    {
        m_bFirstLine = false;
        if (line.substr(0, 3) == kUtf8Bom)
            line.remove_prefix(3);
    }
    while (!line.empty() && IsTrailingSpace(line.back()))
        line.remove_suffix(1);

    // The value is everything after the first "=", further ones included; no "=" means no value.
    const size_t nEquals = line.find('=');
    const std::string_view key = line.substr(0, nEquals);
    auto value = [&]() {
        return nEquals == std::string_view::npos ? std::string() : ToUtf8(std::string(line.substr(nEquals + 1)));
    };

    if (key == kEntryKeyDescription)
    {
        EmitRecord();
        m_record.strDescription = value();
    }
    else if (key == kEntryKeyOvertime)
        m_record.strOvertime = value();
    else if (key == kEntryKeyDate)
        m_record.strDate = value();
}

void CEntryParser::Finish()
{
    EmitRecord();
    m_record = EntryRow();
}

namespace
{
// The lines of a text up to its Ctrl-Z, a last line without a line end counting as a line. The CR
// of a CR LF ends up at the end of its line, where the parser drops it with the blanks.
void PutLines(CEntryParser& parser, std::string_view bytes)
{
    bytes = bytes.substr(0, bytes.find(kCtrlZ));
    while (!bytes.empty())
    {
        const size_t nEnd = bytes.find('\n');
        if (nEnd == std::string_view::npos)
        {
            parser.PutLine(bytes);
            break;
        }
        parser.PutLine(bytes.substr(0, nEnd));
        bytes.remove_prefix(nEnd + 1);
    }
}
}  // namespace

void ParseEntryBytes(std::string_view bytes, const std::function<void(EntryRow&&)>& onRow)
{
    CEntryParser parser(onRow);
    PutLines(parser, bytes);
    parser.Finish();
}

std::vector<EntryRow> ParseEntryTable(const std::string& strFileBytes)
{
    std::vector<EntryRow> table;
    ParseEntryBytes(strFileBytes, [&table](EntryRow&& row) { table.push_back(std::move(row)); });
    std::reverse(table.begin(), table.end());
    return table;
}

namespace
{
// A line's key as the parser reads it: blanks at its end dropped, up to its first "=".
std::string_view LineKey(std::string_view line)
{
    while (!line.empty() && IsTrailingSpace(line.back()))
        line.remove_suffix(1);
    return line.substr(0, line.find('='));
}
}  // namespace

bool ParseEntriesAfter(std::string_view before, std::string_view bytes, std::vector<EntryRow>& added)
{
    if (before.empty() || before.back() != '\n' || bytes.size() < before.size() ||
        bytes.substr(0, before.size()) != before || before.find(kCtrlZ) != std::string_view::npos)
        return false;
    std::string_view rest = bytes.substr(before.size());
    rest = rest.substr(0, rest.find(kCtrlZ));
    // The last record before goes as it stands only if no line of the rest gives it an overtime or
    // a date first.
    for (std::string_view lines = rest; !lines.empty();)
    {
        const size_t nEnd = lines.find('\n');
        const std::string_view key = LineKey(lines.substr(0, nEnd));
        if (key == kEntryKeyDescription)
            break;
        if (key == kEntryKeyOvertime || key == kEntryKeyDate)
            return false;
        lines.remove_prefix(nEnd == std::string_view::npos ? lines.size() : nEnd + 1);
    }
    // The overtime and date that carry over into the rest: the last such lines before it (the
    // first line without its byte-order mark, as the parser reads it).
    std::string_view overtimeLine, dateLine;
    for (size_t nEnd = before.size() - 1; (overtimeLine.empty() || dateLine.empty());)
    {
        const size_t nStart = nEnd == 0 ? 0 : before.rfind('\n', nEnd - 1) + 1;  // npos + 1 is 0
        std::string_view line = before.substr(nStart, nEnd - nStart);
        if (nStart == 0 && line.substr(0, 3) == kUtf8Bom)
            line.remove_prefix(3);
        const std::string_view key = LineKey(line);
        if (key == kEntryKeyOvertime && overtimeLine.empty())
            overtimeLine = line;
        else if (key == kEntryKeyDate && dateLine.empty())
            dateLine = line;
        if (nStart == 0)
            break;
        nEnd = nStart - 1;
    }
    std::vector<EntryRow> rows;
    CEntryParser parser([&rows](EntryRow&& row) { rows.push_back(std::move(row)); });
    parser.PutLine(std::string_view());  // the first line is behind us
    if (!overtimeLine.empty())
        parser.PutLine(overtimeLine);
    if (!dateLine.empty())
        parser.PutLine(dateLine);
    PutLines(parser, rest);
    parser.Finish();
    added.assign(rows.rbegin(), rows.rend());
    return true;
}
