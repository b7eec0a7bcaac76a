// Rows looked up in hash tables where they stand, by their three texts, never copied into keys:
// a save compares tables of up to 100,000 rows.
#pragma once

#include <cstddef>

#include "entries/EntryRow.h"

struct EntryRowPtrHash
{
    size_t operator()(const EntryRow* pRow) const { return HashEntryRow(*pRow); }
};

struct EntryRowPtrEqual
{
    bool operator()(const EntryRow* pLeft, const EntryRow* pRight) const { return *pLeft == *pRight; }
};
