// The merge's oracle, shared by the fuzzer and the unit test that replays its corpus: any bytes make
// three tables (the base and the two sides) over a few distinct rows, and the merge of them, and the
// merge that takes nothing away, must keep the rules for copies.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "storage/EntryMerge.h"
#include "storage/SaveMerge.h"

namespace merge_oracle
{
// Eight rows, two of them alike but for one text, so that near copies are told apart.
inline EntryRow PoolRow(unsigned nRow)
{
    static const char* const kDescriptions[] = {"a", "b", "c", "d", "a", "a", "", "a=b"};
    static const char* const kDates[] = {"2005-01-01", "2005-01-01", "2005-01-02", "", "2005-01-02",
                                        "2005-01-01", "2005-01-01", "2005-01-01"};
    static const char* const kOvertimes[] = {"1:00", "1:00", "0:15", "2:00", "1:00", "1:30", "1:00", "1:00"};
    return {kDescriptions[nRow], kDates[nRow], kOvertimes[nRow]};
}

using Counts = std::map<std::tuple<std::string, std::string, std::string>, long>;

inline Counts CountRows(const std::vector<EntryRow>& table)
{
    Counts counts;
    for (const EntryRow& row : table)
        ++counts[std::make_tuple(row.strDescription, row.strDate, row.strOvertime)];
    return counts;
}

inline long CountOf(const Counts& counts, const Counts::key_type& key)
{
    const auto it = counts.find(key);
    return it == counts.end() ? 0 : it->second;
}

inline std::string Describe(const Counts::key_type& key, long nBase, long nOurs, long nTheirs, long nMerged)
{
    return "row '" + std::get<0>(key) + "' base " + std::to_string(nBase) + ", ours " + std::to_string(nOurs) +
           ", theirs " + std::to_string(nTheirs) + ", merged " + std::to_string(nMerged);
}

// Ours' kept rows stay in ours' order, each where oursToMerged says; the rest came in.
inline std::string CheckPlaces(const std::vector<EntryRow>& ours, const EntryMergeResult& merge)
{
    if (merge.oursToMerged.size() != ours.size())
        return "oursToMerged has the wrong size";
    long nLast = -1;
    size_t nKept = 0;
    for (size_t i = 0; i < ours.size(); ++i)
    {
        const long nAt = merge.oursToMerged[i];
        if (nAt < 0)
            continue;
        if (nAt <= nLast || static_cast<size_t>(nAt) >= merge.rows.size() || merge.rows[nAt] != ours[i])
            return "ours' row " + std::to_string(i) + " is not kept in order";
        nLast = nAt;
        ++nKept;
    }
    if (nKept + merge.cameIn.size() != merge.rows.size() || nKept + merge.wentOut.size() != ours.size())
        return "what came in and went out does not add up";
    return std::string();
}

// Each byte puts one of the pool's rows (its low three bits) into the tables its next three bits
// name: base, ours, theirs. A row only in base was deleted on both sides, one in base and ours was
// deleted there, one in ours alone was added here, and so on, copies included.
inline std::string CheckEntryMerge(const std::string& strBytes)
{
    std::vector<EntryRow> base, ours, theirs;
    for (unsigned char c : strBytes)
    {
        const EntryRow row = PoolRow(c & 7u);
        if (c & 8u)
            base.push_back(row);
        if (c & 16u)
            ours.push_back(row);
        if (c & 32u)
            theirs.push_back(row);
    }
    const EntryMergeResult merge = MergeEntryTables(base, ours, theirs);
    const EntryMergeResult whole = MergeTakingNothingAway(base, ours, theirs);
    for (const EntryMergeResult* pMerge : {&merge, &whole})
    {
        const std::string strProblem = CheckPlaces(ours, *pMerge);
        if (!strProblem.empty())
            return (pMerge == &whole ? "taking nothing away: " : "") + strProblem;
    }
    const Counts baseCounts = CountRows(base), oursCounts = CountRows(ours), theirsCounts = CountRows(theirs);
    const Counts mergedCounts = CountRows(merge.rows), wholeCounts = CountRows(whole.rows);
    Counts all = baseCounts;
    all.insert(oursCounts.begin(), oursCounts.end());
    all.insert(theirsCounts.begin(), theirsCounts.end());
    for (const auto& [key, nIgnored] : mergedCounts)
        if (!all.count(key))
            return "a row came from nowhere";
    for (const auto& entry : all)
    {
        const auto& key = entry.first;
        const long nBase = CountOf(baseCounts, key), nOurs = CountOf(oursCounts, key);
        const long nTheirs = CountOf(theirsCounts, key), nMerged = CountOf(mergedCounts, key);
        const long nWhole = CountOf(wholeCounts, key);
        const std::string strRow = Describe(key, nBase, nOurs, nTheirs, nMerged);
        // No copy that anyone added and nobody deleted is lost; added copies outlive the other
        // side's deletions.
        if (nOurs >= nBase && nTheirs >= nBase && nMerged < std::max(nOurs, nTheirs))
            return "a copy nobody deleted is lost: " + strRow;
        if (nMerged < std::max(0L, nOurs - nBase) || nMerged < std::max(0L, nTheirs - nBase))
            return "an added copy is lost: " + strRow;
        // A deletion on one side that the other side left alone is made; nothing is made up.
        if (((nOurs < nBase && nTheirs == nBase) && nMerged != nOurs) ||
            ((nTheirs < nBase && nOurs == nBase) && nMerged != nTheirs))
            return "a deletion is not made: " + strRow;
        if (nMerged > nOurs + nTheirs)
            return "copies were made up: " + strRow;
        // Taking nothing away: nothing of ours goes, and what theirs added comes in.
        if (nWhole < nOurs || nWhole < nOurs + std::max(0L, nTheirs - std::max(nBase, nOurs)))
            return "taking nothing away lost a copy: " + strRow + ", " + std::to_string(nWhole) + " kept";
    }
    return std::string();
}
}  // namespace merge_oracle
