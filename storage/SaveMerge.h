// The merges one save may make in a row, told as one, and the rules for what a merge may take away.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "storage/EntryMerge.h"

// The merge where theirs is a file that may not hold all it is meant to (still being written, or no
// longer the log): what theirs lacks of base is not taken as deleted there, so only additions come in.
EntryMergeResult MergeTakingNothingAway(const std::vector<EntryRow>& base, const std::vector<EntryRow>& ours,
                                        const std::vector<EntryRow>& theirs);

// The records of a file still being written that are surely whole: those before its last empty line
// (the last one may still lack its lines, which would carry the ones before).
std::string CompleteRecordsOf(const std::string& strBytes);

// The rows of one table that the other does not hold, copies counted, top first.
std::vector<EntryRow> RowsNotIn(const std::vector<EntryRow>& rows, const std::vector<EntryRow>& other);

// Entries of base that both sides changed, each in its own way: both removed the entry and each added
// one in its place, of the same description or date, that the other side lacks. The merge keeps both.
size_t CountChangedBothWays(const std::vector<EntryRow>& base, const std::vector<EntryRow>& ours,
                            const std::vector<EntryRow>& theirs);

// Whether the text ends in a whole record: after its last line end, with the three lines of a
// record since its last empty line (or no record at all). A writer may still be at work on one that
// does not.
bool EndsInWholeRecord(const std::string& strBytes);

// A deletion there that the user is asked about first: more than a handful of entries, or most of the
// log.
bool IsMassDeletion(size_t nDeleted, size_t nBaseRows);

// Whether rows hold just the entries of order (copies counted) in another order; if so, the step
// from rows to order, each copy of an entry going to the same copy in order.
bool ReorderAs(const std::vector<EntryRow>& rows, const std::vector<EntryRow>& order, EntryMergeResult& step);

// The table of one save through any number of merges, each over the table the one before gave.
class CMergeChain
{
public:
    explicit CMergeChain(std::vector<EntryRow> original);

    const std::vector<EntryRow>& GetRows() const { return m_rows; }
    void Apply(EntryMergeResult merge);
    // Whether the merges left the original table as it was, without comparing the rows.
    bool IsUnchanged() const;
    // The table's rows and where each original row went, taken out of the chain.
    std::vector<EntryRow> TakeRows() { return std::move(m_rows); }
    const std::vector<long>& GetOriginalToRows() const { return m_originalToRows; }

private:
    std::vector<EntryRow> m_rows;
    std::vector<long> m_originalToRows;
};
