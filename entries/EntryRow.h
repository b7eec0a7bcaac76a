// One entry of the overtime log: three texts in the list's column order.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

struct EntryRow
{
    std::string strDescription;  // column 0
    std::string strDate;         // column 1
    std::string strOvertime;     // column 2

    bool operator==(const EntryRow& other) const
    {
        return strDescription == other.strDescription && strDate == other.strDate &&
               strOvertime == other.strOvertime;
    }
    bool operator!=(const EntryRow& other) const { return !(*this == other); }
};

// The three texts' hash, for the tables that look rows up by their texts.
inline size_t HashEntryRow(const EntryRow& row)
{
    const std::hash<std::string> hash;
    size_t nHash = hash(row.strDescription);
    nHash = nHash * 31 + hash(row.strDate);
    return nHash * 31 + hash(row.strOvertime);
}
