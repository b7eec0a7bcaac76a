// Whether a report may be kept: the room it leaves on disk must still hold the log's next save.
#pragma once

#include <cstdint>
#include <string>

// What a save of a log of that size may need at once: the new log beside the old one and, at the
// first save of a run, its backup copy; and room for the entries added meanwhile.
uint64_t LogSaveRoom(uint64_t nLogBytes);

struct ReportRoom
{
    bool bEnough = true;
    uint64_t nFree = 0;    // bytes left free with the report written
    uint64_t nNeeded = 0;  // what the log's next save needs
};
// Looked at once the report is written and before it takes its name: the free space of the file
// system that holds the report's folder against what the log needs. A log on another file system,
// or free space that cannot be told, never stops a report.
ReportRoom CheckReportRoom(const std::string& strReportPath, const std::string& strLogPath);

// The space free to this user on the file system of a folder (statvfs); tests put in their own figure.
using FreeBytesProbe = bool (*)(const std::string& strFolder, uint64_t& nFree);
FreeBytesProbe& CurrentFreeBytesProbe();
