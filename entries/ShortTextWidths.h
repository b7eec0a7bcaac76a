// The measured widths of short texts (dates, overtimes), kept so that each is measured once.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// One flat table of the texts themselves: a log repeats a few thousand dates and overtimes a
// hundred thousand times, and a lookup here touches one slot, not a chain of nodes.
class CShortTextWidths
{
public:
    static constexpr size_t kLongest = 27;   // bytes of the longest text kept
    static constexpr size_t kMost = 1 << 16;  // texts kept at most; then the table starts over

    static bool IsShort(const std::string& strText) { return strText.size() <= kLongest; }
    // The width kept for the text, or -1.
    int Find(const std::string& strText) const;
    void Keep(const std::string& strText, int nWidth);
    size_t GetCount() const { return m_nCount; }

private:
    struct SSlot
    {
        char text[kLongest];
        unsigned char nLength = kFree;
        int nWidth = 0;
    };
    static constexpr unsigned char kFree = 0xFF;

    size_t SlotOf(const std::string& strText) const;
    void Grow();

    std::vector<SSlot> m_slots;
    size_t m_nCount = 0;
};
