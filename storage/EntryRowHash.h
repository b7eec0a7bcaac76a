// Rows looked up in hash tables where they stand, by their three texts, never copied into keys:
// a save compares tables of up to 100,000 rows.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "entries/EntryRow.h"

struct EntryRowPtrHash
{
    size_t operator()(const EntryRow* pRow) const
    {
        const std::hash<std::string> hash;
        size_t nHash = hash(pRow->strDescription);
        nHash = nHash * 31 + hash(pRow->strDate);
        return nHash * 31 + hash(pRow->strOvertime);
    }
};

struct EntryRowPtrEqual
{
    bool operator()(const EntryRow* pLeft, const EntryRow* pRight) const { return *pLeft == *pRight; }
};
