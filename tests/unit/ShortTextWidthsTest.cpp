// The kept widths of short texts: found again exactly, never confused, within their bound.
#include "entries/ShortTextWidths.h"

#include <gtest/gtest.h>

TEST(ShortTextWidthsTest, KeepsEachTextApart)
{
    CShortTextWidths widths;
    EXPECT_EQ(widths.Find("1:30"), -1);
    widths.Keep("1:30", 27);
    widths.Keep("1:3", 20);
    widths.Keep("", 0);
    widths.Keep(std::string("a\0b", 3), 9);
    EXPECT_EQ(widths.Find("1:30"), 27);
    EXPECT_EQ(widths.Find("1:3"), 20);
    EXPECT_EQ(widths.Find(""), 0);
    EXPECT_EQ(widths.Find(std::string("a\0b", 3)), 9);
    EXPECT_EQ(widths.Find("a"), -1);
    widths.Keep("1:30", 28);  // measured again: the newer width counts
    EXPECT_EQ(widths.Find("1:30"), 28);
    EXPECT_EQ(widths.GetCount(), 4u);

    // Longer texts are not kept.
    const std::string strLong(CShortTextWidths::kLongest + 1, 'x');
    widths.Keep(strLong, 99);
    EXPECT_EQ(widths.Find(strLong), -1);
    const std::string strLongest(CShortTextWidths::kLongest, 'x');
    widths.Keep(strLongest, 98);
    EXPECT_EQ(widths.Find(strLongest), 98);
}

// Many texts: the table grows and finds every one; at its bound it starts over.
TEST(ShortTextWidthsTest, GrowsAndStartsOverAtItsBound)
{
    CShortTextWidths widths;
    const int nTexts = static_cast<int>(CShortTextWidths::kMost);
    for (int i = 0; i < nTexts; ++i)
        widths.Keep("2026-" + std::to_string(i), i);
    for (int i = 0; i < nTexts; i += 997)
        ASSERT_EQ(widths.Find("2026-" + std::to_string(i)), i);
    EXPECT_EQ(widths.GetCount(), CShortTextWidths::kMost);
    widths.Keep("one more", 5);
    EXPECT_EQ(widths.GetCount(), 1u);
    EXPECT_EQ(widths.Find("one more"), 5);
    EXPECT_EQ(widths.Find("2026-0"), -1);
}
