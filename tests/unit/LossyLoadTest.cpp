// The lossy-load rule: what a load passes over that its save would not write again.
#include <gtest/gtest.h>

#include "storage/EntryFormat.h"
#include "storage/EntryParser.h"
#include "storage/LossyLoad.h"

namespace
{
// The test expects these bytes to load with no loss, so most loss cases are made from them by
// small edits: a header line, two records of three keys each, an empty line between the records,
// and CR LF after every line.
const std::string kWorked =
    "CREATOR=KVL 1.0\r\nDESCRIPTION=Backup\r\nOT=1:30\r\nDATE=2005-03-01\r\n\r\n"
    "DESCRIPTION=Server move\r\nOT=2:00\r\nDATE=2005-03-02\r\n";

// Replaces each occurrence from left to right and resumes the search just past the inserted text,
// so an inserted text is not searched again; for example, Replace(kWorked, "\r\n", "\r") turns
// every CR LF into a lone CR.
std::string Replace(std::string str, const std::string& strFrom, const std::string& strTo)
{
    for (size_t n = str.find(strFrom); n != std::string::npos; n = str.find(strFrom, n + strTo.size()))
        str.replace(n, strFrom.size(), strTo);
    return str;
}

// Puts the FF FE byte-order mark first and a zero byte after each input byte, which gives UTF-16
// little-endian only for ASCII input: "AB" becomes FF FE 41 00 42 00.
std::string Utf16Le(const std::string& strAscii)
{
    std::string str = "\xFF\xFE";
    for (char c : strAscii)
    {
        str += c;
        str += '\0';
    }
    return str;
}

// Records enough to fill several 64 KiB read buffers.
std::string ManyRecords(int nCount)
{
    // With 3000 records the text is about 128,000 bytes: 37 fixed bytes per record plus 10,890
    // digits, 5,998 bytes of separating empty lines and the 17-byte header.
    std::string str = "CREATOR=KVL 1.0\r\n";
    for (int i = 0; i < nCount; ++i)
        str += (i ? "\r\n" : "") + std::string("DESCRIPTION=entry ") + std::to_string(i) + "\r\nOT=1:00\r\nDATE=d\r\n";
    return str;
}

// One file and the verdict expected for it; the name labels failures through SCOPED_TRACE.
struct SLossCase
{
    const char* pszName;
    std::string strFile;
    bool bLossy;
};

// The format's own normalisations lose nothing a user typed; everything else does.
const std::vector<SLossCase> kLossCases = {
    {"empty file", "", false},
    {"the save's own bytes", kWorked, false},
    {"LF line ends", Replace(kWorked, "\r\n", "\n"), false},
    {"blanks at line ends", "DESCRIPTION=a  \r\nOT=1:00\t\r\nDATE=d \f\r\n", false},
    {"no header", Replace(kWorked, "CREATOR=KVL 1.0\r\n", ""), false},
    {"header only", "CREATOR=KVL 1.0\r\n", false},
    {"header twice", "CREATOR=KVL 1.0\r\n" + kWorked, false},
    {"no separating empty lines, extra empty lines", "\r\n\r\nDESCRIPTION=a\r\nOT=1\r\nDATE=d\r\n\r\n\r\nDESCRIPTION=b\r\n", false},
    {"key without =", "DESCRIPTION=a\r\nOT\r\nDATE\r\n", false},
    {"carried-over OT and DATE", "DESCRIPTION=a\r\nOT=1:00\r\nDATE=d\r\nDESCRIPTION=b\r\nDATE=e\r\n", false},
    {"last line without line end", Replace(kWorked, "2005-03-02\r\n", "2005-03-02"), false},
    {"UTF-8 byte-order mark", "\xEF\xBB\xBF" + kWorked, false},
    {"UTF-8 byte-order mark without the header", "\xEF\xBB\xBF" "DESCRIPTION=first\r\nOT=1:00\r\nDATE=d\r\n", false},
    {"Ctrl-Z ending the file", kWorked + "\x1a", false},
    {"Ctrl-Z after the last text, then line ends", Replace(kWorked, "2005-03-02\r\n", "2005-03-02\x1a\r\n\x1a"), false},
    {"valid UTF-8 and NUL bytes", std::string("DESCRIPTION=\xC3\x9C" "ber\0x\r\n", 21), false},
    {"content past the read buffer", ManyRecords(3000), false},

    {"Ctrl-Z inside a description", Replace(kWorked, "DESCRIPTION=Backup", "DESCRIPTION=Back\x1aup"), true},
    {"Ctrl-Z before the last record", Replace(kWorked, "\r\n\r\nDESCRIPTION=Server", "\r\n\x1a\r\nDESCRIPTION=Server"), true},
    {"Ctrl-Z past the read buffer", ManyRecords(3000) + "\x1a\r\nDESCRIPTION=after\r\n", true},
    {"lone CR line ends", Replace(kWorked, "\r\n", "\r"), true},
    {"lone CR inside a text", "DESCRIPTION=a\rb\r\n", true},
    {"UTF-16 with byte-order mark", Utf16Le(kWorked), true},
    {"Windows-1252 byte", "DESCRIPTION=caf\xE9\r\n", true},
    {"mixed UTF-8 and Windows-1252", "DESCRIPTION=caf\xC3\xA9 \xE9t\xE9\r\n", true},
    {"unknown key", kWorked + "NOTE=only here\r\n", true},
    {"line that is no record", "some notes\r\n" + kWorked, true},
    {"key in small letters", "description=a\r\n" + kWorked, true},
    {"other header value", Replace(kWorked, "KVL 1.0", "KVL 2.0"), true},
    {"record with an empty description", "DESCRIPTION=\r\nOT=9:00\r\nDATE=x\r\n\r\n" + Replace(kWorked, "CREATOR=KVL 1.0\r\n", ""), true},
    {"a key twice in one record", "DESCRIPTION=a\r\nOT=1:00\r\nOT=2:00\r\n", true},
    {"OT before the first description", "OT=0:30\r\nDESCRIPTION=a\r\nOT=1:00\r\n", true},
    {"a text file with no entry", "Shopping list\nmilk\n", true},
};

}  // namespace

TEST(LossyLoad, TheFormatsOwnNormalisationsAreNoLoss)
{
    for (const SLossCase& c : kLossCases)
    {
        SCOPED_TRACE(c.pszName);
        // The one-shot form: the file is parsed, formatted again as a save would write it, and
        // then compared with its own bytes.
        EXPECT_EQ(IsLossyLoad(c.strFile, FormatEntryTable(ParseEntryTable(c.strFile))), c.bLossy);
        // The same with the save arriving record by record, as the loader makes it.
        CLossyLoadCheck check(c.strFile);
        // Each record is written into this buffer and then handed over; it is cleared first, so
        // every AddSaved call gets exactly one record's bytes.
        std::string strRecord;
        // True only for the first row, so AppendEntryRecord can write the first record differently
        // from the ones after it.
        bool bFirst = true;
        ParseEntryBytes(c.strFile, [&](EntryRow&& row) {
            strRecord.clear();
            AppendEntryRecord(strRecord, row, bFirst);
            bFirst = false;
            check.AddSaved(strRecord);
        });
        // The verdict from the record-by-record check must match the one-shot verdict for every
        // case.
        EXPECT_EQ(check.IsLossy(), c.bLossy);
    }
}

// The save must hold each line in the file's order; more lines are allowed, fewer or others not.
TEST(LossyLoad, LinesMustAppearInOrder)
{
    // The save has an OT line that no test file has; that extra line must never by itself make a
    // load lossy.
    const std::string strSaved = "CREATOR=KVL 1.0\r\nDESCRIPTION=a\r\nOT=1\r\nDATE=d\r\n";
    EXPECT_FALSE(IsLossyLoad("DESCRIPTION=a\r\nDATE=d\r\n", strSaved));
    // The same two lines as above, but in reverse order, so they cannot be matched in the save's
    // order.
    EXPECT_TRUE(IsLossyLoad("DATE=d\r\nDESCRIPTION=a\r\n", strSaved));
    // The save holds DESCRIPTION=a once, so it can match only one of the two file lines.
    EXPECT_TRUE(IsLossyLoad("DESCRIPTION=a\r\nDESCRIPTION=a\r\n", strSaved));
    // With an empty save, any file line that carries content counts as lost.
    EXPECT_TRUE(IsLossyLoad("DESCRIPTION=a\r\n", ""));
    // An empty line and a line of only a blank need nothing in the save.
    EXPECT_FALSE(IsLossyLoad("\r\n \r\n", ""));
    // The file's bare OT is not met by a saved OTX=, so a key written without = must match its own
    // key, not a longer key that starts with it.
    EXPECT_TRUE(IsLossyLoad("DESCRIPTION=a\r\nOT\r\n", "DESCRIPTION=a\r\nOTX=\r\n"));
}
