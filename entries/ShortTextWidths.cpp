// Open addressing with linear probing over a power-of-two table, at most half full.
#include "entries/ShortTextWidths.h"

#include <cstring>
#include <functional>
#include <string_view>

size_t CShortTextWidths::SlotOf(const std::string& strText) const
{
    const size_t nMask = m_slots.size() - 1;
    size_t i = std::hash<std::string_view>()(strText) & nMask;
    for (;;)
    {
        const SSlot& slot = m_slots[i];
        if (slot.nLength == kFree ||
            (slot.nLength == strText.size() && std::memcmp(slot.text, strText.data(), strText.size()) == 0))
            return i;
        i = (i + 1) & nMask;
    }
}

int CShortTextWidths::Find(const std::string& strText) const
{
    if (m_slots.empty() || !IsShort(strText))
        return -1;
    const SSlot& slot = m_slots[SlotOf(strText)];
    return slot.nLength == kFree ? -1 : slot.nWidth;
}

void CShortTextWidths::Keep(const std::string& strText, int nWidth)
{
    if (!IsShort(strText))
        return;
    if (m_nCount >= kMost)
    {
        m_slots.clear();
        m_nCount = 0;
    }
    if ((m_nCount + 1) * 2 > m_slots.size())
        Grow();
    SSlot& slot = m_slots[SlotOf(strText)];
    if (slot.nLength == kFree)
        ++m_nCount;
    std::memcpy(slot.text, strText.data(), strText.size());
    slot.nLength = static_cast<unsigned char>(strText.size());
    slot.nWidth = nWidth;
}

void CShortTextWidths::Grow()
{
    std::vector<SSlot> old(m_slots.empty() ? 1024 : m_slots.size() * 2);
    old.swap(m_slots);
    for (const SSlot& slot : old)
    {
        if (slot.nLength == kFree)
            continue;
        const std::string strText(slot.text, slot.nLength);
        m_slots[SlotOf(strText)] = slot;
    }
}
