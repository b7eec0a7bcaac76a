// The entries deleted in this window, looked up by their texts.
#include "entries/DeletedRows.h"

void CDeletedRows::Note(const EntryRow& row)
{
    m_rows.emplace(HashEntryRow(row), row);
}

size_t CDeletedRows::TakeBack(const std::vector<EntryRow>& cameIn)
{
    size_t nBack = 0;
    for (const EntryRow& row : cameIn)
    {
        auto range = m_rows.equal_range(HashEntryRow(row));
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == row)
            {
                m_rows.erase(it);
                ++nBack;
                break;
            }
    }
    return nBack;
}
