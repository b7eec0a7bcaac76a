// The entries deleted in this window, so that one that a merge brings back can be told as such: a
// file from another machine or program that still held it is why it is in the list again.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "entries/EntryRow.h"

class CDeletedRows
{
public:
    void Note(const EntryRow& row);
    // How many of the rows that came in had been deleted here. Each is told once: deleted again,
    // it is noted again.
    size_t TakeBack(const std::vector<EntryRow>& cameIn);

private:
    std::unordered_multimap<size_t, EntryRow> m_rows;  // by HashEntryRow
};
