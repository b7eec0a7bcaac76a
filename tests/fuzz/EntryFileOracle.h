// The data file's oracle on the real path, shared by the fuzzer and the unit test that replays its
// corpus: the bytes as a data file in a folder of their own, loaded by the log engine on the real
// folder, saved unchanged, saved with a change, loaded again.
#pragma once

#include <algorithm>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "storage/EntryFormat.h"
#include "storage/EntryParser.h"
#include "storage/FolderDisk.h"
#include "storage/LogEngine.h"
#include "storage/TextEncoding.h"

namespace entry_oracle
{
inline std::vector<std::string> Names(const std::string& strFolder)
{
    std::vector<std::string> names;
    if (DIR* pDir = opendir(strFolder.c_str()))
    {
        while (dirent* pEntry = readdir(pDir))
        {
            const std::string strName = pEntry->d_name;
            if (strName != "." && strName != "..")
                names.push_back(strName);
        }
        closedir(pDir);
    }
    return names;
}

inline std::string Bytes(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The format's reading rules applied to the whole file at once, written apart from the streaming
// parser: what every record that the format can read loads as, oldest first. bMustBeLossy tells
// whether the file holds something that its save cannot write again as it stands.
inline std::vector<EntryRow> ReadWhole(const std::string& strFileBytes, bool& bMustBeLossy)
{
    bMustBeLossy = false;
    std::string strBytes = strFileBytes;
    if (strBytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        strBytes.erase(0, 3);
    const size_t nCtrlZ = strBytes.find('\x1a');
    if (nCtrlZ != std::string::npos)
    {
        for (size_t i = nCtrlZ; i < strBytes.size(); ++i)
            if (!IsBlank(strBytes[i]) && strBytes[i] != '\x1a')
                bMustBeLossy = true;
        strBytes.resize(nCtrlZ);
    }
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < strBytes.size(); ++i)
    {
        if (strBytes[i] == '\r' && i + 1 < strBytes.size() && strBytes[i + 1] == '\n')
            continue;
        if (strBytes[i] == '\n')
            lines.emplace_back();
        else
            lines.back() += strBytes[i];
    }
    std::vector<EntryRow> rows;
    EntryRow record;
    for (std::string strLine : lines)
    {
        while (!strLine.empty() && IsBlank(strLine.back()))
            strLine.pop_back();
        if (strLine.empty() || strLine == kEntryHeaderLine)
            continue;
        if (strLine.find('\r') != std::string::npos)
            bMustBeLossy = true;  // a lone CR is written back as a space
        const size_t nEquals = strLine.find('=');
        const std::string strKey = strLine.substr(0, nEquals);
        const std::string strRaw = nEquals == std::string::npos ? std::string() : strLine.substr(nEquals + 1);
        const std::string strValue = ToUtf8(strRaw);
        if (strValue != strRaw)
            bMustBeLossy = true;  // re-decoded
        if (strKey == kEntryKeyDescription)
        {
            if (!record.strDescription.empty())
                rows.push_back(record);
            record.strDescription = strValue;
            if (strValue.empty())
                bMustBeLossy = true;  // a record that is not loaded
        }
        else if (strKey == kEntryKeyOvertime)
            record.strOvertime = strValue;
        else if (strKey == kEntryKeyDate)
            record.strDate = strValue;
        else
            bMustBeLossy = true;  // no line of a record
    }
    if (!record.strDescription.empty())
        rows.push_back(record);
    return rows;
}

inline std::vector<std::string> SavedLines(const std::string& strSaved)
{
    std::vector<std::string> lines;
    size_t nStart = 0;
    for (size_t nEnd; (nEnd = strSaved.find("\r\n", nStart)) != std::string::npos; nStart = nEnd + 2)
        lines.push_back(strSaved.substr(nStart, nEnd - nStart));
    return lines;
}
}  // namespace entry_oracle

// Empty when the bytes pass: the load through the file gives every record the format can read;
// a save without changes touches nothing; the first save with a change keeps the former bytes as the
// backup, and as a kept copy whenever something could not be written back (a lossless file's every
// line is in its save); the saved file loads again as the table that was saved. strFolder is a folder of its own; it is emptied.
inline std::string CheckEntryFilePath(const std::string& strFileBytes, const std::string& strFolder)
{
    using namespace entry_oracle;
    for (const std::string& strName : Names(strFolder))
        unlink((strFolder + "/" + strName).c_str());
    const std::string strPath = strFolder + "/kvl.dat";
    {
        std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
        out << strFileBytes;
        if (!out.good())
            return "the input could not be written";
    }
    // Written a while ago, as a log the window finds at its start: a file that changed a moment ago
    // and ends in an unfinished entry would be another program's, still at work.
    const timespec past[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    if (utimensat(AT_FDCWD, strPath.c_str(), past, 0) != 0)
        return "the input's time could not be set";
    bool bMustBeLossy = false;
    std::vector<EntryRow> expected = ReadWhole(strFileBytes, bMustBeLossy);

    std::reverse(expected.begin(), expected.end());  // top first, as the table holds it
    {
        CFolderDisk disk(strPath);
        CLogEngine engine(disk, disk.GetDataName());
        const LogLoad load = engine.Load();
        if (load.eResult != EDiskResult::Ok)
            return "the file could not be loaded";
        if (load.rows != expected)
            return "the load through the file differs from reading the whole text";
        std::vector<EntryRow> top = load.rows;
        const std::string strSaved = FormatEntryTable(top);
        if (!engine.Cycle(top).bSaved || Bytes(strPath) != strFileBytes || Names(strFolder).size() != 1)
            return "a save without changes touched the folder";
        top.insert(top.begin(), EntryRow{"added", "2026-12-11", "1:00"});
        const LogOutcome out = engine.Cycle(top);
        if (!out.bSaved)
            return "the save with a change failed";
        if (Bytes(strPath) != FormatEntryTable(top))
            return "the saved file does not hold the table";
        if (!strFileBytes.empty() && Bytes(strPath + ".bak") != strFileBytes)
            return "the backup does not hold the former file";
        // The first save that changes a file whose load passed over content keeps it first.
        const bool bLossy = !out.strKeptCopy.empty();
        if (bMustBeLossy && !bLossy)
            return "a loss was not noticed";
        if (Names(strFolder).size() != (strFileBytes.empty() ? 1u : 2u) + bLossy)
            return "a kept copy is missing or a file too many was made";
        if (bLossy && Bytes(strFolder + "/" + out.strKeptCopy) != strFileBytes)
            return "the kept copy does not hold the former file";
        if (!bLossy)
        {
            const std::vector<std::string> savedLines = SavedLines(strSaved);
            std::string strText = strFileBytes;
            if (strText.compare(0, 3, "\xEF\xBB\xBF") == 0)
                strText.erase(0, 3);
            strText = strText.substr(0, strText.find('\x1a'));
            size_t nStart = 0;
            while (nStart <= strText.size())
            {
                size_t nEnd = strText.find('\n', nStart);
                if (nEnd == std::string::npos)
                    nEnd = strText.size();
                std::string strLine = strText.substr(nStart, nEnd - nStart);
                nStart = nEnd + 1;
                while (!strLine.empty() && IsBlank(strLine.back()))
                    strLine.pop_back();
                if (strLine.empty() || strLine == kEntryHeaderLine)
                    continue;
                if (strLine.find('=') == std::string::npos)
                    strLine += '=';
                bool bFound = false;
                for (const std::string& strSavedLine : savedLines)
                    bFound = bFound || strSavedLine == strLine;
                if (!bFound)
                    return "a line of a file called lossless is not in its save";
            }
        }
        expected = ParseEntryTable(FormatEntryTable(top));
    }
    CFolderDisk disk(strPath);
    if (CLogEngine(disk, disk.GetDataName()).Load().rows != expected)
        return "the saved file did not load again as the table";
    return std::string();
}
