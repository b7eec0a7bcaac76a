// The names that sync tools give a conflict copy of the log, and the names copies take when they
// go aside.
#pragma once

#include <regex>
#include <string>

// The names that Syncthing, Nextcloud, ownCloud and Dropbox give a conflict copy of one file, made
// from that file's plain name ("kvl.dat": stem "kvl", extension ".dat"):
//   Syncthing   kvl.sync-conflict-20261213-101010-ABCDEFG.dat  (device id of any length, or none)
//   Nextcloud,  kvl (conflicted copy 2026-12-13 101010).dat    (the time, or a user name before the
//   ownCloud                                                    date, may be missing or there)
//               kvl_conflict-20261213-101010.dat               (ownCloud's older clients)
//   Dropbox     kvl (Anna's conflicted copy 2026-12-13).dat    (any name; the date may be missing;
//                                                               a number " (1)" inside or after)
// The stem and the extension match exactly, the tools' words without regard to case.
class CConflictNamePattern
{
public:
    explicit CConflictNamePattern(const std::string& strDataName);
    bool Matches(const std::string& strName) const;

private:
    std::string m_strStem;
    std::string m_strExtension;
    std::regex m_pattern;  // what lies between the stem and the extension
};

// "name (2).ext" for nTry 2; the name itself for nTry 1.
std::string NumberedCopyName(const std::string& strName, int nTry);
