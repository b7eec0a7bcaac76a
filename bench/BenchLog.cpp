// The generated logs of the benchmarks: the same rows for the same size and shape, every run.
#include "bench/BenchLog.h"

#include <cstdio>
#include <iterator>
#include <random>

namespace
{
const char* const kWords[] = {"backup", "server", "release", "hotfix", "migration", "database",
                              "weekend", "on-call", "customer", "review", "deploy", "network",
                              "inventory", "report", "Überstunden", "rack", "printer", "audit"};

// Words of other scripts: CJK, Hangul, Cyrillic, Greek, Arabic, Devanagari and Thai (with their
// combining signs), Latin with combining accents, and emoji with skin tones and joiners.
const char* const kScriptWords[] = {
    "サーバー", "障害対応", "数据库迁移", "夜间值班", "백업", "점검", "Резервное", "копирование",
    "Συντήρηση", "διακομιστή", "نسخ", "احتياطي", "सर्वर", "रखरखाव", "สำรองข้อมูล", "ก๊าซ",
    "cafe\xcc\x81", "n\xcc\x83o\xcc\x88", "🚀", "👍🏽", "👩‍💻", "🇩🇪", "🔥🔥", "✅"};

std::string Words(std::mt19937& random, size_t nLength, const char* const* ppszWords, size_t nWords)
{
    std::string strText;
    while (strText.size() < nLength)
        strText += std::string(ppszWords[random() % nWords]) + " ";
    // Cut before a character, never inside one: the tool writes whole UTF-8, and a cut sequence
    // would make every load of the log a lossy one.
    size_t nCut = nLength;
    while (nCut > 0 && nCut < strText.size() && (static_cast<unsigned char>(strText[nCut]) & 0xC0) == 0x80)
        --nCut;
    strText.resize(nCut);
    while (!strText.empty() && strText.back() == ' ')
        strText.back() = 'x';
    return strText;
}

std::string Description(std::mt19937& random, int i, const std::string& strShape)
{
    if (strShape == "numbered")
        return "Entry number " + std::to_string(10000 + random() % 90000) + " about some work";
    if (strShape == "equal")
    {
        // Letters in every position, so no description stands out by its glyphs either.
        std::string strText(40, ' ');
        for (char& c : strText)
            c = static_cast<char>('a' + random() % 26);
        return strText;
    }
    if (strShape == "long")
        return Words(random, 1000, kWords, std::size(kWords));
    if (strShape == "scripts")
        return Words(random, 10 + random() % 71, kScriptWords, std::size(kScriptWords));
    return Words(random, i % 97 == 0 ? 200 : 10 + random() % 71, kWords, std::size(kWords));
}
}  // namespace

bool IsLogShape(const std::string& strShape)
{
    for (const char* pszShape : {"words", "numbered", "equal", "long", "scripts"})
        if (strShape == pszShape)
            return true;
    return false;
}

std::vector<EntryRow> MakeLog(int nRows, const std::string& strShape)
{
    std::mt19937 random(12345 + nRows);
    std::vector<EntryRow> rows;  // top row first
    rows.reserve(static_cast<size_t>(nRows));
    for (int i = 0; i < nRows; ++i)
    {
        EntryRow row;
        row.strDescription = Description(random, i, strShape);
        char szDate[16];
        std::snprintf(szDate, sizeof szDate, "%d-%02d-%02d", 2000 + static_cast<int>(random() % 27),
                      1 + static_cast<int>(random() % 12), 1 + static_cast<int>(random() % 28));
        row.strDate = szDate;
        const int nMinutes = 15 * (1 + static_cast<int>(random() % 48));
        row.strOvertime = i % 10 == 0 ? std::to_string(random() % 9) + ":" + std::to_string(random() % 60)
                                      : std::to_string(nMinutes / 60) + ":" +
                                            (nMinutes % 60 < 10 ? "0" : "") + std::to_string(nMinutes % 60);
        rows.push_back(row);
    }
    return rows;
}
