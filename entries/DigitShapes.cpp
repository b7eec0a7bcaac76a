// The checks on the font's digits, each made once.
#include "entries/DigitShapes.h"

#include <utility>

namespace
{
bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// Whether every text that make(d) gives for the ten digits measures the same.
template <class Make>
bool AllAlike(const CDigitShapes::Measure& measure, Make make)
{
    // The first digit's text is the reference, and the loop returns false at the first text that
    // measures otherwise, so a font that differs early costs few measures.
    const int nFirst = measure(make('0'));
    for (char d = '1'; d <= '9'; ++d)
        if (measure(make(d)) != nFirst)
            return false;
    return true;
}
}  // namespace

CDigitShapes::CDigitShapes(Measure measure) : m_measure(std::move(measure))
{
}

std::string CDigitShapes::ShapeOf(const std::string& strText)
{
    std::string strShape = strText;
    for (char& c : strShape)
        if (IsDigit(static_cast<unsigned char>(c)))
            c = '0';
    return strShape;
}

bool CDigitShapes::DigitsAlike()
{
    if (m_digits == ECheck::Unknown)
    {
        // The ten single digits come first, then for each leading digit d the ten pairs d0 to d9,
        // stopping at the first group that differs. That is at most 110 measures, and they are
        // made once, since m_digits then holds Alike or Differ.
        bool bAlike = AllAlike(m_measure, [](char d) { return std::string(1, d); });
        for (char d = '0'; d <= '9' && bAlike; ++d)
            bAlike = AllAlike(m_measure, [d](char e) { return std::string{d, e}; });
        m_digits = bAlike ? ECheck::Alike : ECheck::Differ;
    }
    return m_digits == ECheck::Alike;
}

bool CDigitShapes::NeighbourAlike(unsigned char c)
{
    // There is one cached result per code below 128. Only codes 0x20 to 0x7E reach here, because
    // StandsForItsShape has already refused a control or non-ASCII byte beside a digit.
    ECheck& check = m_neighbours[c];
    if (check == ECheck::Unknown)
    {
        const char n = static_cast<char>(c);
        // The character is tried before and after every digit: for '-', the texts -0 to -9 and 0-
        // to 9-, twenty measures in all.
        const bool bAlike = AllAlike(m_measure, [n](char d) { return std::string{n, d}; }) &&
                            AllAlike(m_measure, [n](char d) { return std::string{d, n}; });
        check = bAlike ? ECheck::Alike : ECheck::Differ;
    }
    return check == ECheck::Alike;
}

void CDigitShapes::NoteMeasured(const std::string& strText)
{
    // The count stops at kWorthChecking, so it stays small however many texts are measured.
    if (m_nMeasuredWithDigits < kWorthChecking && strText.find_first_of("0123456789") != std::string::npos)
        ++m_nMeasuredWithDigits;
}

bool CDigitShapes::StandsForItsShape(const std::string& strText)
{
    // Until 256 texts with digits were measured one by one, every text is measured as it is and no
    // check is paid for.
    if (m_nMeasuredWithDigits < kWorthChecking)
        return false;
    auto besideDigit = [&strText](size_t i) {
        return (i > 0 && IsDigit(static_cast<unsigned char>(strText[i - 1]))) ||
               (i + 1 < strText.size() && IsDigit(static_cast<unsigned char>(strText[i + 1])));
    };
    // This first pass makes no measure at all, so a text that is refused for a byte beside a digit
    // costs nothing.
    bool bDigit = false;
    for (size_t i = 0; i < strText.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(strText[i]);
        if (IsDigit(c))
            bDigit = true;
        else if ((c < 0x20 || c >= 0x7F) && besideDigit(i))
            return false;  // only plain ASCII beside a digit is checked; the rest is measured as it is
    }
    // "12:30" stands for "00:00" only if the digits are alike and ':' measures alike before and
    // after each digit. A character with no digit beside it, such as the space in "a b1", is never
    // checked.
    if (!bDigit || !DigitsAlike())
        return false;
    for (size_t i = 0; i < strText.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(strText[i]);
        if (!IsDigit(c) && besideDigit(i) && !NeighbourAlike(c))
            return false;
    }
    return true;
}
