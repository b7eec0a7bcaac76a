// Tests of periods: their days, the entries that fall in them in date order, and their names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/ReportPeriod.h"

namespace
{

std::string Days(const ReportPeriod& period)
{
    // Renders each end as a one-day range; the test expects such a range to read as the bare date.
    return PeriodText({period.first, period.first}) + ".." + PeriodText({period.last, period.last});
}

TEST(ReportPeriod, MonthsEndOnTheirLastDay)
{
    const struct
    {
        int nYear;
        int nMonth;
        const char* pszDays;
    } cases[] = {
        {2024, 2, "2024-02-01..2024-02-29"}, {2023, 2, "2023-02-01..2023-02-28"},
        {2000, 2, "2000-02-01..2000-02-29"}, {2100, 2, "2100-02-01..2100-02-28"},
        {2026, 4, "2026-04-01..2026-04-30"}, {2026, 12, "2026-12-01..2026-12-31"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszDays);
        const ReportPeriod month = MonthPeriod(c.nYear, c.nMonth);
        EXPECT_EQ(Days(month), c.pszDays);
        EXPECT_TRUE(IsWholeMonth(month));
        EXPECT_FALSE(SpansMonths(month));
    }
}

TEST(ReportPeriod, ReportFileNamesAreTheSweptOnes)
{
    // Only the name report.htm and names of the form report-<period>.<htm or csv> are accepted; a
    // name with another prefix, another extension or a suffix after it, and report.csv, are all
    // rejected.
    for (const char* pszName : {"report.htm", "report-2026-03.htm", "report-2026-03-05-to-2026-04-10.csv"})
        EXPECT_TRUE(IsReportFileName(pszName)) << pszName;
    for (const char* pszName : {"kvl.dat", "report.htm.bak", "report-2026-03.txt", "myreport-2026-03.htm",
                                "ReportOutside.htm", "report.csv"})
        EXPECT_FALSE(IsReportFileName(pszName)) << pszName;
}

TEST(ReportPeriod, TextsAndFileNames)
{
    const struct
    {
        ReportPeriod period;
        const char* pszText;
        const char* pszFile;
        bool bSpans;
    } cases[] = {
        {MonthPeriod(2026, 3), "2026-03", "report-2026-03.htm", false},
        // a range that is a whole month is that month, and replaces that month's report
        {DayRange({2024, 2, 29}, {2024, 2, 1}), "2024-02", "report-2024-02.htm", false},
        {DayRange({2026, 3, 5}, {2026, 3, 5}), "2026-03-05", "report-2026-03-05-to-2026-03-05.htm", false},
        {DayRange({2026, 4, 10}, {2026, 3, 5}), "2026-03-05 \u2013 2026-04-10",
         "report-2026-03-05-to-2026-04-10.htm", true},
        {DayRange({2025, 12, 20}, {2026, 1, 10}), "2025-12-20 \u2013 2026-01-10",
         "report-2025-12-20-to-2026-01-10.htm", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszText);
        EXPECT_EQ(PeriodText(c.period), c.pszText);
        EXPECT_EQ(PeriodFileName(c.period, "htm"), c.pszFile);
        EXPECT_EQ(SpansMonths(c.period), c.bSpans);
    }
    EXPECT_EQ(PeriodFileName(MonthPeriod(2026, 3), "csv"), "report-2026-03.csv");
}

// The table as the window holds it: index 0 is the newest entry added.
class PeriodRowsTest : public testing::Test
{
protected:
    // Adds in the order given, as the user would.
    void Add(const std::vector<EntryRow>& rows)
    {
        // Each new row goes in at the front, so the last row given ends up at index 0.
        for (const EntryRow& row : rows)
            m_table.insert(m_table.begin(), row);
    }
    std::vector<std::string> Select(const ReportPeriod& period, size_t* pUndated = nullptr,
                                    std::vector<std::string>* pMonths = nullptr) const
    {
        // The rows are handed over as a count and an accessor; order holds indices into m_table.
        const PeriodRows rows = SelectPeriodRows(
            m_table.size(), [this](size_t i) -> const EntryRow& { return m_table.at(i); }, period);
        std::vector<std::string> names;
        for (size_t i : rows.order)
            names.push_back(m_table[i].strDescription);
        if (pUndated)
            *pUndated = rows.nUndated;
        if (pMonths)
            *pMonths = rows.months;
        return names;
    }
    std::vector<EntryRow> m_table;
};

TEST_F(PeriodRowsTest, OldestFirstAndOneDaysEntriesInTheOrderAdded)
{
    // "no date" and "typed date" have no date that can be read, so they are counted as undated. "
    // 2024-3-15 " is read with its blanks trimmed and a one-digit month, and it sorts after the
    // two other March 15 rows because it was added after them.
    Add({{"mar 15 a", "2024-03-15", "1:00"},
         {"feb 29", "2024-02-29", "1:00"},
         {"mar 31", "2024-03-31", "1:00"},
         {"no date", "", "1:00"},
         {"mar 1", "2024-03-01", "1:00"},
         {"mar 15 b", "2024-03-15", "1:00"},
         {"apr 1", "2024-04-01", "1:00"},
         {"typed date", "yesterday", "1:00"},
         {"mar 15 c", " 2024-3-15 ", "1:00"}});
    size_t nUndated = 0;
    EXPECT_EQ(Select(MonthPeriod(2024, 3), &nUndated),
              (std::vector<std::string>{"mar 1", "mar 15 a", "mar 15 b", "mar 15 c", "mar 31"}));
    EXPECT_EQ(nUndated, 2u);
    EXPECT_EQ(Select(MonthPeriod(2024, 2)), std::vector<std::string>{"feb 29"});
    EXPECT_TRUE(Select(MonthPeriod(2023, 3)).empty());
    // both ends belong to a range of days
    EXPECT_EQ(Select(DayRange({2024, 3, 31}, {2024, 2, 29})),
              (std::vector<std::string>{"feb 29", "mar 1", "mar 15 a", "mar 15 b", "mar 15 c", "mar 31"}));
}

TEST_F(PeriodRowsTest, ARangeAcrossTheYearsEndKeepsItsMonths)
{
    // dec 19 and jan 11 lie just outside the range.
    Add({{"jan 2", "2026-01-02", "1:00"},
         {"dec 31", "2025-12-31", "1:00"},
         {"dec 19", "2025-12-19", "1:00"},
         {"jan 10", "2026-01-10", "1:00"},
         {"jan 11", "2026-01-11", "1:00"},
         {"dec 20", "2025-12-20", "1:00"}});
    std::vector<std::string> months;
    EXPECT_EQ(Select(DayRange({2025, 12, 20}, {2026, 1, 10}), nullptr, &months),
              (std::vector<std::string>{"dec 20", "dec 31", "jan 2", "jan 10"}));
    // Holds one month for each selected row, in the same order as the names.
    EXPECT_EQ(months, (std::vector<std::string>{"2025-12", "2025-12", "2026-01", "2026-01"}));
}

TEST_F(PeriodRowsTest, TheLogsPeriodRunsFromItsOldestToItsNewestDate)
{
    const auto logPeriod = [this] {
        return LogPeriod(m_table.size(), [this](size_t i) -> const EntryRow& { return m_table.at(i); });
    };
    Add({{"undated", "", "1:00"}});
    // With only an undated entry the log has no period, so the result is empty.
    EXPECT_FALSE(logPeriod());
    Add({{"b", "2024-03-15", "1:00"}, {"a", "2023-12-01", "1:00"}, {"c", "2024-01-05", "1:00"}});
    ASSERT_TRUE(logPeriod());
    // The period runs from the oldest to the newest date, whatever order the entries were added
    // in.
    EXPECT_EQ(PeriodText(*logPeriod()), "2023-12-01 \u2013 2024-03-15");
}

}  // namespace
