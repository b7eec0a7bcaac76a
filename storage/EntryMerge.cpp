// The merge over copy counts per distinct row, then the placing of the rows that came in.
#include "storage/EntryMerge.h"
#include "storage/EntryRowHash.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace
{
// Gives each distinct row a small number, so the rest works on vectors of numbers.
class CRowNumbers
{
public:
    explicit CRowNumbers(size_t nRows) { m_numbers.reserve(nRows); }

    std::vector<size_t> Number(const std::vector<EntryRow>& table)
    {
        std::vector<size_t> numbers;
        numbers.reserve(table.size());
        for (const EntryRow& row : table)
            numbers.push_back(Number(row));
        return numbers;
    }
    // The row is kept where it stands, so it must outlive the numbering.
    size_t Number(const EntryRow& row) { return m_numbers.try_emplace(&row, m_numbers.size()).first->second; }
    size_t Count() const { return m_numbers.size(); }
    // The number of a row numbered before, null for another row.
    const size_t* Find(const EntryRow& row) const
    {
        const auto it = m_numbers.find(&row);
        return it == m_numbers.end() ? nullptr : &it->second;
    }

private:
    std::unordered_map<const EntryRow*, size_t, EntryRowPtrHash, EntryRowPtrEqual> m_numbers;
};

std::vector<long> CountCopies(const std::vector<size_t>& numbers, size_t nDistinct)
{
    std::vector<long> counts(nDistinct, 0);
    for (size_t nNumber : numbers)
        ++counts[nNumber];
    return counts;
}

// Both sides added: the larger addition (the same one counted once); both removed: the larger
// removal; one added and one removed: both changes.
long MergedCount(long nBase, long nOurs, long nTheirs)
{
    if (nOurs >= nBase && nTheirs >= nBase)
        return std::max(nOurs, nTheirs);
    if (nOurs <= nBase && nTheirs <= nBase)
        return std::min(nOurs, nTheirs);
    return nOurs + nTheirs - nBase;
}
}  // namespace

bool EndsWith(const std::vector<EntryRow>& table, const std::vector<EntryRow>& bottom)
{
    return bottom.size() <= table.size() && std::equal(bottom.rbegin(), bottom.rend(), table.rbegin());
}

namespace
{
// Theirs only added rows on top of base (another program appended to the log); ours may have changed
// anything. Then none of ours' rows goes, only rows that theirs added come in, and where they go
// depends on those rows and on their copies in base and ours alone: the whole merge gives the same,
// hashing every row of all three tables into one map.
EntryMergeResult MergeTheirAdditionsOnTop(const std::vector<EntryRow>& base, const std::vector<EntryRow>& ours,
                                          const std::vector<EntryRow>& theirs)
{
    const size_t nAdded = theirs.size() - base.size();
    CRowNumbers numbering(nAdded);
    std::vector<size_t> addedNumbers(nAdded);
    for (size_t i = 0; i < nAdded; ++i)
        addedNumbers[i] = numbering.Number(theirs[i]);
    const size_t nDistinct = numbering.Count();
    std::vector<long> baseCounts(nDistinct, 0);
    for (const EntryRow& row : base)
        if (const size_t* pNumber = numbering.Find(row))
            ++baseCounts[*pNumber];
    // Ours' copies of each, bottom up.
    std::vector<std::vector<size_t>> oursCopies(nDistinct);
    for (size_t i = ours.size(); i-- > 0;)
        if (const size_t* pNumber = numbering.Find(ours[i]))
            oursCopies[*pNumber].push_back(i);
    const std::vector<long> addedCounts = CountCopies(addedNumbers, nDistinct);
    std::vector<long> toTake(nDistinct, 0);
    for (size_t n = 0; n < nDistinct; ++n)
    {
        const long nOurs = static_cast<long>(oursCopies[n].size());
        toTake[n] = MergedCount(baseCounts[n], nOurs, baseCounts[n] + addedCounts[n]) - nOurs;
    }
    // Theirs' topmost spare copies come in; the others pair with ours' copies bottom up, after the
    // copies in base, which pair first.
    std::vector<bool> comesIn(nAdded, false);
    for (size_t i = 0; i < nAdded; ++i)
        if (toTake[addedNumbers[i]] > 0)
        {
            --toTake[addedNumbers[i]];
            comesIn[i] = true;
        }
    std::vector<size_t> pairedOurs(nAdded, 0);  // ours' index + 1, 0 when unpaired
    {
        std::vector<size_t> nPaired(nDistinct, 0);
        for (size_t i = nAdded; i-- > 0;)
        {
            const size_t nNumber = addedNumbers[i];
            const size_t nRank = static_cast<size_t>(baseCounts[nNumber]) + nPaired[nNumber];
            if (comesIn[i] || nRank >= oursCopies[nNumber].size())
                continue;
            pairedOurs[i] = oursCopies[nNumber][nRank] + 1;
            ++nPaired[nNumber];
        }
    }
    // An incoming row hangs below the nearest paired row above it in theirs; anchor 0 is the top.
    std::vector<std::pair<size_t, size_t>> incoming;  // anchor, index in theirs
    size_t nAnchor = 0;
    for (size_t i = 0; i < nAdded; ++i)
    {
        if (comesIn[i])
            incoming.emplace_back(nAnchor, i);
        else if (pairedOurs[i] != 0)
            nAnchor = pairedOurs[i];
    }
    std::stable_sort(incoming.begin(), incoming.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    EntryMergeResult result;
    result.oursToMerged.resize(ours.size());
    result.rows.reserve(ours.size() + incoming.size());
    size_t nNext = 0;
    auto takeBucket = [&](size_t nAt) {
        for (; nNext < incoming.size() && incoming[nNext].first == nAt; ++nNext)
        {
            result.rows.push_back(theirs[incoming[nNext].second]);
            result.cameIn.push_back(theirs[incoming[nNext].second]);
        }
    };
    takeBucket(0);
    for (size_t i = 0; i < ours.size(); ++i)
    {
        result.oursToMerged[i] = static_cast<long>(result.rows.size());
        result.rows.push_back(ours[i]);
        takeBucket(i + 1);
    }
    return result;
}
}  // namespace

EntryMergeResult MergeEntryTables(const std::vector<EntryRow>& base, const std::vector<EntryRow>& ours,
                                  const std::vector<EntryRow>& theirs)
{
    if (EndsWith(theirs, base))
        return MergeTheirAdditionsOnTop(base, ours, theirs);

    // Ours and theirs first: most rows are in both, and base rows are mostly there already.
    CRowNumbers numbering(ours.size() + theirs.size() / 8 + 16);
    const std::vector<size_t> oursNumbers = numbering.Number(ours);
    const std::vector<size_t> theirsNumbers = numbering.Number(theirs);
    const std::vector<size_t> baseNumbers = numbering.Number(base);
    const size_t nDistinct = numbering.Count();
    const std::vector<long> baseCounts = CountCopies(baseNumbers, nDistinct);
    const std::vector<long> oursCounts = CountCopies(oursNumbers, nDistinct);
    const std::vector<long> theirsCounts = CountCopies(theirsNumbers, nDistinct);

    // Per distinct row: how many of ours' copies go, and how many of theirs come in.
    std::vector<long> toDrop(nDistinct, 0);
    std::vector<long> toTake(nDistinct, 0);
    for (size_t n = 0; n < nDistinct; ++n)
    {
        const long nMerged = MergedCount(baseCounts[n], oursCounts[n], theirsCounts[n]);
        toDrop[n] = std::max(0L, oursCounts[n] - nMerged);
        toTake[n] = std::max(0L, nMerged - oursCounts[n]);
    }

    // Ours' lowest copies go first; the kept ones are listed per row from the bottom up, so that
    // they pair with theirs' copies in the same order.
    // keptStart[n] .. keptStart[n + 1] index keptOurs for row number n.
    std::vector<bool> oursKept(ours.size(), true);
    std::vector<size_t> keptStart(nDistinct + 1, 0);
    for (size_t i = ours.size(); i-- > 0;)
    {
        const size_t nNumber = oursNumbers[i];
        if (toDrop[nNumber] > 0)
        {
            --toDrop[nNumber];
            oursKept[i] = false;
        }
        else
            ++keptStart[nNumber + 1];
    }
    for (size_t n = 1; n <= nDistinct; ++n)
        keptStart[n] += keptStart[n - 1];
    std::vector<size_t> keptOurs(keptStart.back());
    {
        std::vector<size_t> fill(keptStart.begin(), keptStart.end() - 1);
        for (size_t i = ours.size(); i-- > 0;)
            if (oursKept[i])
                keptOurs[fill[oursNumbers[i]]++] = i;
    }

    // Theirs' topmost spare copies come in.
    std::vector<bool> theirsComesIn(theirs.size(), false);
    for (size_t i = 0; i < theirs.size(); ++i)
    {
        const size_t nNumber = theirsNumbers[i];
        if (toTake[nNumber] > 0)
        {
            --toTake[nNumber];
            theirsComesIn[i] = true;
        }
    }

    // The rest of theirs pairs with ours' kept copies, bottom up; an incoming row hangs below the
    // nearest paired row above it in theirs. Anchor 0 is the top, anchor i + 1 is below ours[i].
    std::vector<size_t> theirsAnchor(theirs.size(), 0);
    {
        std::vector<size_t> nPaired(nDistinct, 0);
        std::vector<size_t> pairedOurs(theirs.size(), 0);  // ours' index + 1, 0 when unpaired
        for (size_t i = theirs.size(); i-- > 0;)
        {
            const size_t nNumber = theirsNumbers[i];
            if (theirsComesIn[i] || keptStart[nNumber] + nPaired[nNumber] >= keptStart[nNumber + 1])
                continue;
            pairedOurs[i] = keptOurs[keptStart[nNumber] + nPaired[nNumber]++] + 1;
        }
        size_t nAnchor = 0;
        for (size_t i = 0; i < theirs.size(); ++i)
        {
            if (theirsComesIn[i])
                theirsAnchor[i] = nAnchor;
            else if (pairedOurs[i] != 0)
                nAnchor = pairedOurs[i];
        }
    }

    // Incoming rows bucketed by anchor, in theirs' order within one anchor.
    std::vector<size_t> bucketStart(ours.size() + 2, 0);
    for (size_t i = 0; i < theirs.size(); ++i)
        if (theirsComesIn[i])
            ++bucketStart[theirsAnchor[i] + 1];
    for (size_t n = 1; n < bucketStart.size(); ++n)
        bucketStart[n] += bucketStart[n - 1];
    std::vector<size_t> incoming(bucketStart.back());
    {
        std::vector<size_t> fill(bucketStart.begin(), bucketStart.end() - 1);
        for (size_t i = 0; i < theirs.size(); ++i)
            if (theirsComesIn[i])
                incoming[fill[theirsAnchor[i]]++] = i;
    }

    EntryMergeResult result;
    result.oursToMerged.assign(ours.size(), -1);
    result.rows.reserve(ours.size() + incoming.size());
    auto takeBucket = [&](size_t nAnchor) {
        for (size_t n = bucketStart[nAnchor]; n < bucketStart[nAnchor + 1]; ++n)
        {
            result.rows.push_back(theirs[incoming[n]]);
            result.cameIn.push_back(theirs[incoming[n]]);
        }
    };
    takeBucket(0);
    for (size_t i = 0; i < ours.size(); ++i)
    {
        if (oursKept[i])
        {
            result.oursToMerged[i] = static_cast<long>(result.rows.size());
            result.rows.push_back(ours[i]);
        }
        else
            result.wentOut.push_back(ours[i]);
        takeBucket(i + 1);
    }
    return result;
}
