// Whether texts that differ only in their digits are as wide as each other in the list's font.
#pragma once

#include <functional>
#include <string>

// Dates and overtimes differ mostly in their digits. Where the font's digits all have one width
// (tabular figures, as UI fonts have) and none of them kerns against a neighbour differently from
// the others, such texts are equally wide, and one measure stands for all of them. That is
// checked once in the font itself, and for each character found beside a digit: every digit alone,
// every pair of digits, and the character before and after every digit must measure alike.
// Shaping is taken to act on neighbouring pairs, as kerning does.
class CDigitShapes
{
public:
    using Measure = std::function<int(const std::string&)>;

    explicit CDigitShapes(Measure measure);

    // Whether the text's width is that of its shape; false for a text without digits, and until
    // enough texts with digits were measured one by one for the checks to pay for themselves.
    bool StandsForItsShape(const std::string& strText);
    // A text was measured as it is.
    void NoteMeasured(const std::string& strText);
    // The text with every digit written as 0.
    static std::string ShapeOf(const std::string& strText);

private:
    enum class ECheck : signed char { Unknown, Alike, Differ };

    bool DigitsAlike();
    bool NeighbourAlike(unsigned char c);

    // About what the checks cost: ten digits, a hundred pairs, twenty for each neighbour.
    static constexpr long kWorthChecking = 256;

    Measure m_measure;
    long m_nMeasuredWithDigits = 0;
    ECheck m_digits = ECheck::Unknown;
    ECheck m_neighbours[128] = {};
};
