// The widest text of a column, with a fake font whose measures are counted.
#include "entries/ColumnWidths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace
{
bool StartsWith(const std::string& s, size_t i, const char* pszPrefix)
{
    return s.compare(i, std::char_traits<char>::length(pszPrefix), pszPrefix) == 0;
}

// A font in which a text is not the sum of its characters: 'i' and 'l' narrow, 'W' and 'M' wide,
// "AV" kerned; CJK (three-byte sequences) twice as wide; combining accents (U+0300 block) take no
// room after a letter but show a dotted circle alone; two emoji joined by U+200D make one glyph.
int FakeMeasure(const std::string& s)
{
    int nWidth = 0;
    bool bAfterBase = false;
    for (size_t i = 0; i < s.size();)
    {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == 0xCC || c == 0xCD)
        {
            nWidth += bAfterBase ? 0 : 9;
            bAfterBase = true;
            i += 2;
        }
        else if (StartsWith(s, i, "\xe2\x80\x8d"))  // the joiner: the next emoji joins this one
        {
            i += 3;
            if (i < s.size() && static_cast<unsigned char>(s[i]) >= 0xF0)
                i += 4;
        }
        else if (c >= 0xF0)
        {
            nWidth += 22;
            bAfterBase = true;
            i += 4;
        }
        else if (c >= 0xE0)
        {
            nWidth += 20;
            bAfterBase = true;
            i += 3;
        }
        else
        {
            nWidth += c == 'i' || c == 'l' ? 4 : c == 'W' || c == 'M' ? 14 : 10;
            if (c == 'V' && i > 0 && s[i - 1] == 'A')
                nWidth -= 3;
            bAfterBase = true;
            i += 1;
        }
    }
    return nWidth;
}

// A column's texts as the table holds them, kept in step with the widths.
class CColumn
{
public:
    CColumn()
        : m_widths(FakeMeasure, [this](const std::function<void(const std::string&)>& visit) {
              for (const std::string& strText : m_texts)
                  visit(strText);
          })
    {
    }
    void Add(const std::string& strText)
    {
        m_texts.insert(strText);
        m_widths.Add(strText);
    }
    void Remove(const std::string& strText)
    {
        m_widths.Remove(strText);
        m_texts.erase(m_texts.find(strText));
    }
    void Clear()
    {
        m_texts.clear();
        m_widths.Clear();
    }
    int Widest() { return m_widths.Widest(); }
    int ExactWidest() const
    {
        int nWidest = 0;
        for (const std::string& strText : m_texts)
            nWidest = std::max(nWidest, FakeMeasure(strText));
        return nWidest;
    }
    long GetMeasureCount() const { return m_widths.GetMeasureCount(); }

private:
    std::multiset<std::string> m_texts;
    CColumnWidths m_widths;
};

std::string Numbered(int n)
{
    return "Entry number " + std::to_string(n) + " about some work";
}
}  // namespace

TEST(ColumnWidthsTest, WidestFollowsAddAndRemove)
{
    CColumn column;
    EXPECT_EQ(column.Widest(), 0);
    column.Add("abc");
    column.Add("abcdef");
    column.Add("abcdef");  // the same text twice
    column.Add("");
    EXPECT_EQ(column.Widest(), 60);
    column.Remove("abcdef");
    EXPECT_EQ(column.Widest(), 60);
    column.Remove("abcdef");
    EXPECT_EQ(column.Widest(), 30);
    column.Remove("abc");
    column.Remove("");
    EXPECT_EQ(column.Widest(), 0);
    // A list emptied at once (a merge's table follows) starts afresh.
    for (int i = 0; i < 300; ++i)
        column.Add(Numbered(i));
    EXPECT_GT(column.Widest(), 0);
    column.Clear();
    EXPECT_EQ(column.Widest(), 0);
    column.Add("ab");
    EXPECT_EQ(column.Widest(), 20);
}

// However alike the texts are, a fixed number of them is measured, besides each character once; and
// the widest is exact where one text stands out only by its glyphs, not by its length.
TEST(ColumnWidthsTest, MeasuresAFixedNumberOfTextsWhateverTheirShape)
{
    const struct
    {
        const char* pszShape;
        std::function<std::string(int)> make;
        std::string strWidest;
    } shapes[] = {
        {"one shape with a number", Numbered, "Entry number 12345 about some Work"},
        {"all of one text", [](int) { return std::string("Backup of the mail server"); }, "Backup of the mail serveW"},
        {"equal lengths", [](int n) { return std::string(40, static_cast<char>('a' + n % 26)); },
         std::string(39, 'a') + "M"},
        {"CJK beside Latin", [](int n) { return n % 2 ? Numbered(n) : "\xe9\x9a\x9c\xe5\xae\xb3 " + std::to_string(n); },
         Numbered(99999) + "\xe9\x9a\x9c"},
    };
    const int nTexts = 20000;
    for (const auto& shape : shapes)
    {
        SCOPED_TRACE(shape.pszShape);
        CColumn column;
        for (int n = 0; n < nTexts; ++n)
            column.Add(shape.make(n));
        column.Add(shape.strWidest);
        EXPECT_EQ(column.Widest(), FakeMeasure(shape.strWidest));
        EXPECT_LE(column.GetMeasureCount(), static_cast<long>(CColumnWidths::kMeasured) + 40);
        // Another answer measures nothing again.
        const long nMeasured = column.GetMeasureCount();
        column.Widest();
        EXPECT_EQ(column.GetMeasureCount(), nMeasured);
    }
}

// Estimates that are too high (accents, joined emoji) or a little low (kerning) still find the
// widest text, among texts that are all about as wide.
TEST(ColumnWidthsTest, FindsTheWidestWhereEstimatesMislead)
{
    const struct
    {
        const char* pszCase;
        std::vector<std::string> texts;
        int nWidest;
    } cases[] = {
        {"kerned pairs", {"AVAVAVAV", "AAAAAAA", "ilil"}, 70},
        {"combining accents", {"cafe\xcc\x81\xcc\x81\xcc\x81\xcc\x81", "caffee", "\xcc\x81"}, 60},
        {"joined emoji", {"\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x92\xbb\xf0\x9f\x91\xa9", "abcde"}, 50},
        {"wide glyphs", {"\xe3\x82\xb5\xe3\x83\xbc\xe3\x83\x90", "iiiiiiiiiiiiii", "WWWW"}, 60},
        {"stray bytes", {"\xff\xfe", "a\xc3", "abcdef"}, 60},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.pszCase);
        CColumn column;
        for (int n = 0; n < 500; ++n)
            column.Add(std::string(static_cast<size_t>(n % 5), 'x'));
        for (const std::string& strText : testCase.texts)
            column.Add(strText);
        EXPECT_EQ(column.Widest(), testCase.nWidest);
        EXPECT_EQ(column.Widest(), column.ExactWidest());
    }
    // Many texts estimated far above their width do not hide the widest one.
    CColumn column;
    const std::string strJoined = "\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa6";
    for (size_t n = 0; n < CColumnWidths::kMeasured - 8; ++n)
        column.Add(strJoined + std::string(n % 3, 'i'));
    column.Add("Backup");
    for (int n = 0; n < 500; ++n)
        column.Add(std::string(static_cast<size_t>(n % 5), 'x'));
    EXPECT_EQ(column.Widest(), 60);
}

// Removing the widest texts one after another, past the candidates kept, always leaves the next
// widest: the texts are visited again when too few candidates remain.
TEST(ColumnWidthsTest, RemovingTheWidestFindsTheNextWidest)
{
    CColumn column;
    std::vector<std::string> texts;
    for (int n = 1; n <= 1000; ++n)
        texts.push_back(std::string(static_cast<size_t>(n % 2 ? n : 1000 - n), 'a'));
    for (const std::string& strText : texts)
        column.Add(strText);
    std::sort(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (size_t i = 0; i < 400; ++i)
    {
        EXPECT_EQ(column.Widest(), FakeMeasure(texts[i])) << i;
        column.Remove(texts[i]);
    }
    // Texts that come later rank among the rest as they should.
    column.Add(std::string(700, 'b'));
    EXPECT_EQ(column.Widest(), 7000);
}
