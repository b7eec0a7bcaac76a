// The entry data file's writer: the exact bytes, and texts that would break the file's lines.
#include <gtest/gtest.h>

#include "StorageEntryRowPrint.h"

#include "storage/EntryFormat.h"
#include "storage/EntryParser.h"

namespace
{
const std::vector<EntryRow> kWorkedTable = {
    {"Server move", "2005-03-02", "2:00"},
    {"Backup", "2005-03-01", "1:30"},
};
const std::string kWorkedBytes =
    "CREATOR=KVL 1.0\r\n"
    "DESCRIPTION=Backup\r\n"
    "OT=1:30\r\n"
    "DATE=2005-03-01\r\n"
    "\r\n"
    "DESCRIPTION=Server move\r\n"
    "OT=2:00\r\n"
    "DATE=2005-03-02\r\n";
}  // namespace

TEST(EntryFileFormat, WorkedExampleByteForByte)
{
    const std::string strBytes = FormatEntryTable(kWorkedTable);
    EXPECT_EQ(strBytes.size(), 116u);
    EXPECT_EQ(strBytes, kWorkedBytes);
    EXPECT_EQ(ParseEntryTable(strBytes), kWorkedTable);
}

// Told without writing the text out: it must agree with writing it out and comparing, whatever the
// bytes are.
TEST(EntryFileFormat, OurOwnTextIsToldWithoutWritingItOut)
{
    const std::vector<std::string> files = {
        kWorkedBytes,
        "",
        "CREATOR=KVL 1.0\r\n",
        kWorkedBytes + "\r\n",
        kWorkedBytes.substr(0, kWorkedBytes.size() - 2),
        "\xEF\xBB\xBF" + kWorkedBytes,
        "CREATOR=KVL 1.0\nDESCRIPTION=Backup\nOT=1:30\nDATE=2005-03-01\n",
        "CREATOR=KVL 1.0\r\nDESCRIPTION=Back\rup\r\nOT=1:30\r\nDATE=2005-03-01\r\n",
        "CREATOR=KVL 1.0\r\nDESCRIPTION=Backup\r\nDATE=2005-03-01\r\nOT=1:30\r\n",
        "CREATOR=KVL 1.0\r\nDESCRIPTION=Backup\r\nOT=1:30\r\nDATE=2005-03-01\r\nNOTE=x\r\n",
        "DESCRIPTION=Backup\r\nOT=1:30\r\nDATE=2005-03-01\r\n",
        "CREATOR=KVL 1.0\r\nDESCRIPTION=Caf\xE9\r\nOT=1:30\r\nDATE=2005-03-01\r\n",
    };
    for (const std::string& strFile : files)
    {
        const std::vector<EntryRow> table = ParseEntryTable(strFile);
        EXPECT_EQ(IsEntryTableText(strFile, table), FormatEntryTable(table) == strFile) << strFile;
        EXPECT_FALSE(IsEntryTableText(strFile + "x", table)) << strFile;
    }
    EXPECT_TRUE(IsEntryTableText(kWorkedBytes, kWorkedTable));
    EXPECT_FALSE(IsEntryTableText(kWorkedBytes, {kWorkedTable[0]}));
    EXPECT_FALSE(IsEntryTableText(kWorkedBytes, {kWorkedTable[1], kWorkedTable[0]}));
    // Texts that the writer mends are told as it writes them, spaces where it puts spaces.
    const std::vector<EntryRow> mended = {{"Back\rup\nand\x1a", "2005-03-01", "1:30"}};
    EXPECT_TRUE(IsEntryTableText(FormatEntryTable(mended), mended));
    EXPECT_FALSE(IsEntryTableText("CREATOR=KVL 1.0\r\nDESCRIPTION=Back\rup\nand\x1a\r\nOT=1:30\r\nDATE=2005-03-01\r\n", mended));
}

TEST(EntryFileFormat, HeaderOnlyWithRowsAndNoSeparatorAfterTheLast)
{
    EXPECT_EQ(FormatEntryTable({}), "");
    EXPECT_EQ(FormatEntryTable({{"Backup", "2005-03-01", "1:30"}}),
              "CREATOR=KVL 1.0\r\nDESCRIPTION=Backup\r\nOT=1:30\r\nDATE=2005-03-01\r\n");
}

// A CR, LF or Ctrl-Z inside a text is written as a space: an LF would let a description inject an
// entry, a Ctrl-Z would end the file and drop every newer entry. The rows around it survive.
TEST(EntryFileFormat, LineBreakingBytesInTextsBecomeSpaces)
{
    const std::vector<EntryRow> table = {
        {"newest", "d3", "3:00"},
        {"a\nDESCRIPTION=x", "d\x1a" "2", "1\r\n2"},
        {"oldest", "d1", "1:00"},
    };
    const std::vector<EntryRow> expected = {
        {"newest", "d3", "3:00"},
        {"a DESCRIPTION=x", "d 2", "1  2"},
        {"oldest", "d1", "1:00"},
    };
    const std::string strBytes = FormatEntryTable(table);
    EXPECT_EQ(strBytes.find('\x1a'), std::string::npos);
    EXPECT_EQ(ParseEntryTable(strBytes), expected);
}
