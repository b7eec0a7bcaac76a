// The widest text of one list column, kept up to date as rows come and go.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <unordered_map>

// Measuring a text through the toolkit costs microseconds, so measuring every cell of a long log
// would make opening it slow. Each text gets a cheap estimate instead, the sum of its characters'
// widths (each character measured once); only the texts with the highest estimates are measured,
// down to where the estimates fall clearly below the widest measured. What an estimate misses
// (kerning, shaping, emoji joined into one) is small beside the spread of a column's texts, or
// overstates the text, so the widest text is among them; and their number has a bound, whatever
// the texts look like.
class CColumnWidths
{
public:
    using Measure = std::function<int(const std::string&)>;
    // Calls its argument once for every text the column holds.
    using Enumerate = std::function<void(const std::function<void(const std::string&)>&)>;

    // Texts measured at most, of those with the highest estimates.
    static constexpr size_t kMeasured = 128;

    CColumnWidths(Measure measure, Enumerate enumerate);

    void Add(const std::string& strText);
    void Remove(const std::string& strText);
    // Holds no text any more.
    void Clear();
    // The width of the widest text held, 0 when there is none.
    int Widest();

    // How many texts went through the measure so far: for tests.
    long GetMeasureCount() const { return m_nMeasureCount; }

private:
    struct SCandidate
    {
        std::string strText;
        int nWidth;  // -1 until measured
    };

    // In eighths of a pixel, so that rounding does not pile up over a long text.
    long long Estimate(const std::string& strText);
    int MeasureText(const std::string& strText);

    Measure m_measure;
    Enumerate m_enumerate;
    // The texts with the highest estimates, the highest first. Every text held that is not here has
    // an estimate no higher than the last one here.
    std::multimap<long long, SCandidate, std::greater<long long>> m_candidates;
    bool m_bAllHeld = true;  // every text held is a candidate
    bool m_bStale = false;   // too few candidates left: visit the texts before the next answer
    long long m_asciiWidths[128];
    std::unordered_map<unsigned, long long> m_charWidths;
    long m_nMeasureCount = 0;
};
