// Tests of minutes written as decimal hours.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "report/DecimalHours.h"

namespace
{

TEST(FormatDecimalHours, TwoDecimalsRoundedInEitherSeparator)
{
    const struct
    {
        int32_t nMinutes;
        const char* pszPoint;
        const char* pszText;
    } cases[] = {
        {90, ".", "1.50"},   {90, ",", "1,50"},    {0, ".", "0.00"},     {15, ".", "0.25"},
        {20, ".", "0.33"},   {40, ",", "0,67"},    {1, ".", "0.02"},     {-1, ".", "-0.02"},
        {-90, ",", "-1,50"}, {45, ".", "0.75"},    {6000, ".", "100.00"}, {59, ".", "0.98"},
        {std::numeric_limits<int32_t>::max(), ".", "35791394.12"},
        {std::numeric_limits<int32_t>::min(), ",", "-35791394,13"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nMinutes);
        EXPECT_EQ(FormatDecimalHours(c.nMinutes, c.pszPoint), c.pszText);
    }
}

TEST(FormatDecimalHoursStep, TheChangeOfTheRoundedBalance)
{
    const struct
    {
        int32_t nBefore;
        int32_t nAfter;
        const char* pszText;
    } cases[] = {
        {0, 10, "0.17"}, {10, 20, "0.16"}, {20, 30, "0.17"}, {0, 90, "1.50"}, {90, 90, "0.00"},
        {30, -10, "-0.67"}, {-10, -20, "-0.16"}, {-20, 0, "0.33"}, {100, 160, "1.00"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.nBefore) + " to " + std::to_string(c.nAfter));
        EXPECT_EQ(FormatDecimalHoursStep(c.nBefore, c.nAfter, "."), c.pszText);
    }
    EXPECT_EQ(FormatDecimalHoursStep(10, 20, ","), "0,16");
}

}  // namespace
