// The differences of tables that a save's merges are told with, against the plain rule they follow:
// copies counted, the first copies in the table matched, in the table's order. Tables of a few
// texts make duplicates common.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "StorageEntryRowPrint.h"
#include "storage/SaveMerge.h"

namespace
{
using Table = std::vector<EntryRow>;

Table PlainRowsNotIn(const Table& rows, Table other)
{
    Table missing;
    for (const EntryRow& row : rows)
    {
        const auto it = std::find(other.begin(), other.end(), row);
        if (it == other.end())
            missing.push_back(row);
        else
            other.erase(it);
    }
    return missing;
}

// Both sides removed the entry and each added a related one the other lacks.
size_t PlainChangedBothWays(const Table& base, const Table& ours, const Table& theirs)
{
    Table oursAdded = PlainRowsNotIn(PlainRowsNotIn(ours, base), theirs);
    Table theirsAdded = PlainRowsNotIn(PlainRowsNotIn(theirs, base), ours);
    auto take = [](Table& added, const EntryRow& row) {
        const auto it = std::find_if(added.begin(), added.end(), [&](const EntryRow& a) {
            return a.strDescription == row.strDescription || a.strDate == row.strDate;
        });
        if (it == added.end())
            return false;
        added.erase(it);
        return true;
    };
    size_t nBoth = 0;
    for (const EntryRow& row : PlainRowsNotIn(PlainRowsNotIn(base, ours), PlainRowsNotIn(base, PlainRowsNotIn(base, theirs))))
    {
        Table oursLeft = oursAdded;
        Table theirsLeft = theirsAdded;
        if (take(oursLeft, row) && take(theirsLeft, row))
        {
            oursAdded = std::move(oursLeft);
            theirsAdded = std::move(theirsLeft);
            ++nBoth;
        }
    }
    return nBoth;
}
}  // namespace

TEST(SaveMergeTest, DifferencesFollowThePlainRule)
{
    std::mt19937 random(20261213);
    auto pick = [&random](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    auto row = [&]() -> EntryRow {
        return {"entry " + std::to_string(pick(4)), "2026-12-0" + std::to_string(1 + pick(3)), pick(2) ? "1:00" : "0:30"};
    };
    auto edit = [&](Table table) {
        for (size_t n = pick(6); n > 0; --n)
        {
            if (pick(2) == 0 && !table.empty())
                table.erase(table.begin() + static_cast<long>(pick(table.size())));
            else
                table.insert(table.begin() + static_cast<long>(pick(table.size() + 1)), row());
        }
        return table;
    };
    for (int nRound = 0; nRound < 2000; ++nRound)
    {
        SCOPED_TRACE("round " + std::to_string(nRound));
        Table base;
        for (size_t n = pick(12); n > 0; --n)
            base.push_back(row());
        const Table ours = edit(base);
        const Table theirs = edit(base);
        // Both ways round, so that either table is the smaller one.
        EXPECT_EQ(RowsNotIn(ours, base), PlainRowsNotIn(ours, base));
        EXPECT_EQ(RowsNotIn(base, ours), PlainRowsNotIn(base, ours));
        EXPECT_EQ(CountChangedBothWays(base, ours, theirs), PlainChangedBothWays(base, ours, theirs));
        // A file cut before its last records, or one only appended to, merges taking nothing away
        // as the rule says: with base's rows that it lacks put back.
        const Table cut(base.begin() + static_cast<long>(pick(base.size() + 1)), base.end());
        Table grown = base;
        for (size_t n = pick(3); n > 0; --n)
            grown.insert(grown.begin(), row());
        for (const Table& other : {cut, grown})
        {
            Table whole = other;
            const Table lacking = PlainRowsNotIn(base, other);
            whole.insert(whole.end(), lacking.begin(), lacking.end());
            const EntryMergeResult expected = MergeEntryTables(base, ours, whole);
            const EntryMergeResult result = MergeTakingNothingAway(base, ours, other);
            EXPECT_EQ(std::tie(result.rows, result.cameIn, result.wentOut, result.oursToMerged),
                      std::tie(expected.rows, expected.cameIn, expected.wentOut, expected.oursToMerged));
        }
        // A chain of merges tells where each of ours' rows went over all of them, and whether they
        // left the table as it was.
        CMergeChain chain(ours);
        chain.Apply(MergeEntryTables(base, ours, theirs));
        chain.Apply(MergeEntryTables(theirs, chain.GetRows(), base));
        const std::vector<long>& oursToRows = chain.GetOriginalToRows();
        ASSERT_EQ(oursToRows.size(), ours.size());
        size_t nKept = 0;
        for (size_t i = 0; i < ours.size(); ++i)
            if (oursToRows[i] >= 0)
            {
                ++nKept;
                EXPECT_EQ(chain.GetRows()[static_cast<size_t>(oursToRows[i])], ours[i]) << i;
            }
        // A row that went out in one merge may come in again in the next, as a new row.
        EXPECT_LE(nKept, ours.size() - PlainRowsNotIn(ours, chain.GetRows()).size());
        EXPECT_TRUE(!chain.IsUnchanged() || chain.GetRows() == ours);
    }
}
