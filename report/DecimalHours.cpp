// Minutes as decimal hours.
#include "report/DecimalHours.h"

namespace
{
// Hundredths of an hour in whole numbers: no floating point, so no rounding surprises.
int64_t Hundredths(int32_t nMinutes)
{
    const int64_t nMagnitude = nMinutes < 0 ? -static_cast<int64_t>(nMinutes) : nMinutes;
    const int64_t nHundredths = (nMagnitude * 100 + 30) / 60;
    return nMinutes < 0 ? -nHundredths : nHundredths;
}

std::string FormatHundredths(int64_t nHundredths, std::string_view strDecimalPoint)
{
    const int64_t nMagnitude = nHundredths < 0 ? -nHundredths : nHundredths;
    std::string strText = nHundredths < 0 ? "-" : "";
    strText += std::to_string(nMagnitude / 100);
    strText.append(strDecimalPoint);
    strText += static_cast<char>('0' + nMagnitude % 100 / 10);
    strText += static_cast<char>('0' + nMagnitude % 10);
    return strText;
}
}  // namespace

std::string FormatDecimalHours(int32_t nMinutes, std::string_view strDecimalPoint)
{
    return FormatHundredths(Hundredths(nMinutes), strDecimalPoint);
}

std::string FormatDecimalHoursStep(int32_t nBefore, int32_t nAfter, std::string_view strDecimalPoint)
{
    return FormatHundredths(Hundredths(nAfter) - Hundredths(nBefore), strDecimalPoint);
}
