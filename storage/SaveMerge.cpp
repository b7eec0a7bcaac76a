// Merges for a save: nothing taken away, the mass deletion rule, and a chain of merges told as one.
#include "storage/SaveMerge.h"
#include "storage/EntryRowHash.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <utility>

namespace
{
const size_t kHandful = 5;

using RowCounts = std::unordered_map<const EntryRow*, long, EntryRowPtrHash, EntryRowPtrEqual>;

// RowsNotIn both ways round, with one count of the two tables.
struct STableDifference
{
    std::vector<EntryRow> onlyInFirst;
    std::vector<EntryRow> onlyInSecond;
};

STableDifference DifferenceOf(const std::vector<EntryRow>& first, const std::vector<EntryRow>& second)
{
    struct SCopies
    {
        long nSecond = 0;
        long nFirst = 0;
        long nSecondSeen = 0;
    };
    std::unordered_map<const EntryRow*, SCopies, EntryRowPtrHash, EntryRowPtrEqual> copies;
    copies.reserve(second.size());
    for (const EntryRow& row : second)
        ++copies[&row].nSecond;
    STableDifference difference;
    for (const EntryRow& row : first)
    {
        SCopies& seen = copies[&row];
        if (seen.nFirst++ >= seen.nSecond)
            difference.onlyInFirst.push_back(row);
    }
    for (const EntryRow& row : second)
    {
        SCopies& seen = copies[&row];
        if (seen.nSecondSeen++ >= seen.nFirst)
            difference.onlyInSecond.push_back(row);
    }
    return difference;
}
}  // namespace

std::vector<EntryRow> RowsNotIn(const std::vector<EntryRow>& rows, const std::vector<EntryRow>& other)
{
    // The counts are kept for the smaller side: the differences a save looks for are small, its
    // tables large.
    if (rows.empty())
        return {};
    RowCounts counts;
    if (rows.size() <= other.size())
    {
        counts.reserve(rows.size());
        for (const EntryRow& row : rows)
            counts.try_emplace(&row, 0);
        for (const EntryRow& row : other)
        {
            const auto it = counts.find(&row);
            if (it != counts.end())
                ++it->second;
        }
    }
    else
    {
        counts.reserve(other.size());
        for (const EntryRow& row : other)
            ++counts.try_emplace(&row, 0).first->second;
    }
    std::vector<EntryRow> missing;
    for (const EntryRow& row : rows)
    {
        const auto it = counts.find(&row);
        if (it != counts.end() && it->second > 0)
            --it->second;
        else
            missing.push_back(row);
    }
    return missing;
}

size_t CountChangedBothWays(const std::vector<EntryRow>& base, const std::vector<EntryRow>& ours,
                            const std::vector<EntryRow>& theirs)
{
    // One side only added on top of base: then no entry was changed on both sides (theirs holds
    // every copy of base that ours removed).
    if (EndsWith(ours, base) || EndsWith(theirs, base))
        return 0;
    const STableDifference oursAgainstBase = DifferenceOf(ours, base);
    std::vector<EntryRow> oursAdded = RowsNotIn(oursAgainstBase.onlyInFirst, theirs);
    std::vector<EntryRow> theirsAdded = RowsNotIn(RowsNotIn(theirs, base), ours);
    size_t nBoth = 0;
    auto related = [](const EntryRow& one, const EntryRow& other) {
        return one.strDescription == other.strDescription || one.strDate == other.strDate;
    };
    auto take = [&](std::vector<EntryRow>& added, const EntryRow& row) {
        const auto it = std::find_if(added.begin(), added.end(), [&](const EntryRow& a) { return related(a, row); });
        if (it == added.end())
            return false;
        added.erase(it);
        return true;
    };
    // Removed here and not there: the copies of a row that theirs holds beyond base's can only be
    // added ones, so comparing with theirs itself counts the same as with what theirs kept of base.
    for (const EntryRow& row : RowsNotIn(oursAgainstBase.onlyInSecond, theirs))
    {
        std::vector<EntryRow> oursLeft = oursAdded;
        std::vector<EntryRow> theirsLeft = theirsAdded;
        if (take(oursLeft, row) && take(theirsLeft, row))
        {
            oursAdded = std::move(oursLeft);
            theirsAdded = std::move(theirsLeft);
            ++nBoth;
        }
    }
    return nBoth;
}

EntryMergeResult MergeTakingNothingAway(const std::vector<EntryRow>& base, const std::vector<EntryRow>& ours,
                                        const std::vector<EntryRow>& theirs)
{
    // Theirs with the base's rows it lacks put back: then theirs has deleted nothing. Theirs that
    // only added on top of base lacks none; theirs that is only base's lower rows (a file cut
    // before its last record, which its writer has not finished) brings nothing.
    if (EndsWith(theirs, base))
        return MergeEntryTables(base, ours, theirs);
    if (EndsWith(base, theirs))
    {
        EntryMergeResult same;
        same.rows = ours;
        same.oursToMerged.resize(ours.size());
        std::iota(same.oursToMerged.begin(), same.oursToMerged.end(), 0L);
        return same;
    }
    std::vector<EntryRow> whole = theirs;
    for (EntryRow& row : RowsNotIn(base, theirs))
        whole.push_back(std::move(row));
    return MergeEntryTables(base, ours, whole);
}

namespace
{
// Where the last record begins: after the text's last empty line (0 when there is none).
size_t LastRecordStart(const std::string& strBytes)
{
    const size_t nCr = strBytes.rfind("\n\r\n");
    const size_t nLf = strBytes.rfind("\n\n");
    size_t nStart = 0;
    if (nCr != std::string::npos)
        nStart = nCr + 3;
    if (nLf != std::string::npos && nLf + 2 > nStart)
        nStart = nLf + 2;
    return nStart;
}
}  // namespace

std::string CompleteRecordsOf(const std::string& strBytes)
{
    // The records before the last one, each ending in its line end; the empty line stays out.
    const size_t nStart = LastRecordStart(strBytes);
    if (nStart == 0)
        return std::string();
    return strBytes.substr(0, strBytes[nStart - 2] == '\r' ? nStart - 2 : nStart - 1);
}

bool EndsInWholeRecord(const std::string& strBytes)
{
    if (strBytes.empty())
        return true;
    if (strBytes.back() != '\n')
        return false;
    const std::string strLast = "\n" + strBytes.substr(LastRecordStart(strBytes));
    for (const char* pszKey : {"\nDESCRIPTION=", "\nOT=", "\nDATE="})
        if (strLast.find(pszKey) == std::string::npos)
            return false;
    return true;
}

bool IsMassDeletion(size_t nDeleted, size_t nBaseRows)
{
    return nDeleted > kHandful || (nDeleted > 1 && 2 * nDeleted > nBaseRows);
}

CMergeChain::CMergeChain(std::vector<EntryRow> original)
    : m_rows(std::move(original)), m_originalToRows(m_rows.size())
{
    std::iota(m_originalToRows.begin(), m_originalToRows.end(), 0L);
}

void CMergeChain::Apply(EntryMergeResult merge)
{
    for (long& nIndex : m_originalToRows)
        if (nIndex >= 0)
            nIndex = merge.oursToMerged[static_cast<size_t>(nIndex)];
    m_rows = std::move(merge.rows);
}

bool CMergeChain::IsUnchanged() const
{
    // Every row of the original still in its place, and no other: no row came in or went out.
    if (m_rows.size() != m_originalToRows.size())
        return false;
    for (size_t i = 0; i < m_originalToRows.size(); ++i)
        if (m_originalToRows[i] != static_cast<long>(i))
            return false;
    return true;
}

bool ReorderAs(const std::vector<EntryRow>& rows, const std::vector<EntryRow>& order, EntryMergeResult& step)
{
    if (rows.size() != order.size() || rows == order)
        return false;
    // Where each entry stands in order, its copies top first.
    std::unordered_map<const EntryRow*, std::vector<long>, EntryRowPtrHash, EntryRowPtrEqual> places;
    places.reserve(order.size());
    for (size_t i = order.size(); i-- > 0;)
        places[&order[i]].push_back(static_cast<long>(i));
    std::vector<long> rowsToOrder(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto it = places.find(&rows[i]);
        if (it == places.end() || it->second.empty())
            return false;
        rowsToOrder[i] = it->second.back();
        it->second.pop_back();
    }
    step = EntryMergeResult();
    step.rows = order;
    step.oursToMerged = std::move(rowsToOrder);
    return true;
}
