// Tests of the period report's spreadsheet file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/PeriodCsv.h"

namespace
{

// The cases expect a field to be quoted when it holds the separator, a quote or a line break, with
// inner quotes doubled; a leading =, +, - or @ gets an apostrophe, which goes inside the quotes
// when the field is quoted too.
TEST(CsvField, QuotedAsRfc4180AndShownNotRun)
{
    const struct
    {
        const char* pszText;
        // Set for an overtime value: "-1:30" then stays as typed, while the same text as a plain
        // field, or a duration that holds more than hours and minutes, still gets the apostrophe.
        bool bDuration;
        const char* pszField;
    } cases[] = {
        {"plain", false, "plain"},
        {"a,b", false, "\"a,b\""},
        {"say \"hi\"", false, "\"say \"\"hi\"\"\""},
        {"two\nlines", false, "\"two\nlines\""},
        {"", false, ""},
        // what a spreadsheet would run as a formula gets an apostrophe and stays a text
        {"=SUM(A1:A9)", false, "'=SUM(A1:A9)"},
        {"+1", false, "'+1"},
        {"-fix", false, "'-fix"},
        {"@cmd", false, "'@cmd"},
        {"=HYPERLINK(\"x\",\"y\")", false, "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\""},
        // time off in hours and minutes holds nothing that runs and stays as typed
        {"-1:30", true, "-1:30"},
        {"+0:45", true, "+0:45"},
        {"-1+cmd|'/C calc'!A0", true, "'-1+cmd|'/C calc'!A0"},
        {"-1:30", false, "'-1:30"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszText);
        // The calls below pass no third argument, so a plain field is the default.
        EXPECT_EQ(CsvField(c.pszText, ',', c.bDuration), c.pszField);
    }
    // every separator an import may split on is quoted, whatever this file's own
    for (char cSeparator : {',', ';'})
    {
        SCOPED_TRACE(cSeparator);
        // A field is quoted whether it holds a comma or a semicolon, and whichever of the two the
        // file uses as its separator.
        EXPECT_EQ(CsvField("a,b", cSeparator), "\"a,b\"");
        EXPECT_EQ(CsvField("mid semicolon;=3+3", cSeparator), "\"mid semicolon;=3+3\"");
        // A tab, a semicolon or a CR inside the field also leads to quoting, so an import cannot
        // split the field there.
        EXPECT_EQ(CsvField("mid tab\t=2+2", cSeparator), "\"mid tab\t=2+2\"");
        EXPECT_EQ(CsvField("cr\rlf", cSeparator), "\"cr\rlf\"");
    }
    // other control characters go; what is left is guarded as it stands
    EXPECT_EQ(CsvField("esc\x1b[31mred\x7f", ','), "esc[31mred");
    // The escape character is removed first, and the = it was hiding then leads the field and gets
    // the apostrophe.
    EXPECT_EQ(CsvField("\x1b=1+1", ','), "'=1+1");
    // A field made only of control characters comes out empty.
    EXPECT_EQ(CsvField("\x01\x02", ','), "");
    // UTF-8 bytes of 0x80 and above are kept.
    EXPECT_EQ(CsvField("caf\xc3\xa9", ','), "caf\xc3\xa9");
}

TEST(WriteCsv, BomHeaderAndRowsInTheUsersStyle)
{
    const std::vector<EntryRow> rows = {{"Release, night", "2026-03-02", "1:30"},
                                        {"Time off", "2026-03-05", "-2:00"}};
    const auto write = [&](const CsvStyle& style) {
        std::string strText;
        WriteCsv({"Date", "Description", "Overtime", "Minutes", "Hours", "Balance"}, rows.size(),
                 [&](size_t i) -> const EntryRow& { return rows.at(i); }, style,
                 [&](std::string_view text) { strText.append(text); });
        return strText;
    };
    // For "." the separator is a comma and decimals use a dot; for "," the separator is a
    // semicolon and decimals use a comma. Balance adds up the hours: 1.50, then 1.50 - 2.00 =
    // -0.50.
    EXPECT_EQ(write(CsvStyleFor(".")), "\xEF\xBB\xBF"
                                       "Date,Description,Overtime,Minutes,Hours,Balance\n"
                                       "2026-03-02,\"Release, night\",1:30,90,1.50,1.50\n"
                                       "2026-03-05,Time off,-2:00,-120,-2.00,-0.50\n");
    EXPECT_EQ(write(CsvStyleFor(",")), "\xEF\xBB\xBF"
                                       "Date;Description;Overtime;Minutes;Hours;Balance\n"
                                       "2026-03-02;\"Release, night\";1:30;90;1,50;1,50\n"
                                       "2026-03-05;Time off;-2:00;-120;-2,00;-0,50\n");
}

// Six entries of 0:10 and three of 0:20: the hours column sums to the last balance, 2.00.
TEST(WriteCsv, HoursAddUpToTheBalance)
{
    // Six entries of 10 minutes and three of 20 minutes make 120 minutes, or 2.00 hours.
    std::vector<EntryRow> rows(6, EntryRow{"short", "2026-03-02", "0:10"});
    rows.insert(rows.end(), 3, EntryRow{"longer", "2026-03-03", "0:20"});
    std::string strText;
    WriteCsv({"Date", "Description", "Overtime", "Minutes", "Hours", "Balance"}, rows.size(),
             [&](size_t i) -> const EntryRow& { return rows.at(i); }, CsvStyleFor("."),
             [&](std::string_view text) { strText.append(text); });
    std::string strHours, strBalance;
    // Starts after the header line, takes each line after a newline in turn, and stops once the
    // newline found is the last character.
    for (size_t nLine = strText.find('\n'); nLine + 1 < strText.size(); nLine = strText.find('\n', nLine + 1))
    {
        const std::string strLine = strText.substr(nLine + 1, strText.find('\n', nLine + 1) - nLine - 1);
        // Balance is the last field and Hours the one before it; this works only because these
        // descriptions hold no comma.
        const size_t nBalance = strLine.rfind(',');
        const size_t nHours = strLine.rfind(',', nBalance - 1);
        strHours += strLine.substr(nHours + 1, nBalance - nHours - 1) + " ";
        strBalance = strLine.substr(nBalance + 1);
    }
    // Each hours value is the step between rounded balances: 1/6 hour gives balances 0.17, 0.33,
    // 0.50 ..., so the steps are 0.17, 0.16, 0.17, and the column sums to the final 2.00.
    EXPECT_EQ(strHours, "0.17 0.16 0.17 0.17 0.16 0.17 0.33 0.34 0.33 ");
    EXPECT_EQ(strBalance, "2.00");
}

}  // namespace
