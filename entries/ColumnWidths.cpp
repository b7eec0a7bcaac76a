// The widest text of a column: a fixed number of texts measured, chosen by their estimates.
#include "entries/ColumnWidths.h"

#include <algorithm>
#include <iterator>

namespace
{
// Candidates kept, so that removing some of them seldom calls for a visit of every text.
constexpr size_t kKept = 2 * CColumnWidths::kMeasured;
// A character is measured as this many copies of itself.
constexpr int kCopies = 8;

// The length of the UTF-8 sequence at i, 1 for a byte that starts none.
size_t SequenceLength(const std::string& s, size_t i)
{
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
    if (i + n > s.size())
        return 1;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
            return 1;
    return n;
}

std::string Copies(const std::string& strChar)
{
    std::string strCopies;
    for (int k = 0; k < kCopies; ++k)
        strCopies += strChar;
    return strCopies;
}
}  // namespace

CColumnWidths::CColumnWidths(Measure measure, Enumerate enumerate)
    : m_measure(std::move(measure)), m_enumerate(std::move(enumerate))
{
    std::fill(std::begin(m_asciiWidths), std::end(m_asciiWidths), -1);
}

int CColumnWidths::MeasureText(const std::string& strText)
{
    ++m_nMeasureCount;
    return m_measure(strText);
}

long long CColumnWidths::Estimate(const std::string& strText)
{
    long long nSum = 0;
    for (size_t i = 0; i < strText.size();)
    {
        // Most characters of most logs are ASCII, and long logs have long texts.
        const unsigned char c = static_cast<unsigned char>(strText[i]);
        if (c < 128 && m_asciiWidths[c] >= 0)
        {
            nSum += m_asciiWidths[c];
            ++i;
            continue;
        }
        const size_t n = SequenceLength(strText, i);
        // The sequence's bytes are its key: a stray byte stands for itself.
        unsigned nKey = 0;
        for (size_t k = 0; k < n; ++k)
            nKey = (nKey << 8) | static_cast<unsigned char>(strText[i + k]);
        long long& nWidth = nKey < 128 ? m_asciiWidths[nKey] : m_charWidths.try_emplace(nKey, -1).first->second;
        if (nWidth < 0)
            nWidth = MeasureText(Copies(strText.substr(i, n)));
        nSum += nWidth;
        i += n;
    }
    return nSum;
}

void CColumnWidths::Add(const std::string& strText)
{
    if (m_bStale)
        return;
    const long long nEstimate = Estimate(strText);
    if (!m_bAllHeld && nEstimate <= m_candidates.rbegin()->first)
        return;
    m_candidates.emplace(nEstimate, SCandidate{strText, -1});
    if (m_candidates.size() > kKept)
    {
        m_candidates.erase(std::prev(m_candidates.end()));
        m_bAllHeld = false;
    }
}

void CColumnWidths::Remove(const std::string& strText)
{
    if (m_bStale)
        return;
    const auto range = m_candidates.equal_range(Estimate(strText));
    const auto it = std::find_if(range.first, range.second, [&](const auto& c) { return c.second.strText == strText; });
    if (it == range.second)
        return;
    m_candidates.erase(it);
    // A text that is no candidate may now be among the highest.
    if (!m_bAllHeld && m_candidates.size() < kMeasured)
        m_bStale = true;
}

void CColumnWidths::Clear()
{
    m_candidates.clear();
    m_bAllHeld = true;
    m_bStale = false;
}

int CColumnWidths::Widest()
{
    if (m_bStale)
    {
        m_bStale = false;
        m_bAllHeld = true;
        m_candidates.clear();
        m_enumerate([this](const std::string& strText) { Add(strText); });
    }
    int nWidest = 0;
    size_t nMeasured = 0;
    for (auto& [nEstimate, candidate] : m_candidates)
    {
        // Kerning and shaping take or give a few pixels: a text estimated well below the widest is
        // not wider, and neither are those after it.
        const long long nPixels = nEstimate / kCopies;
        if (nMeasured++ == kMeasured || nPixels + nPixels / 8 + 4 < nWidest)
            break;
        if (candidate.nWidth < 0)
            candidate.nWidth = MeasureText(candidate.strText);
        nWidest = std::max(nWidest, candidate.nWidth);
    }
    return nWidest;
}
