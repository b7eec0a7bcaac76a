// Runs the real program with a command, in a folder, and gives what it wrote and its exit status.
#pragma once

#include <string>
#include <vector>
#include <sys/types.h>

struct CommandRun
{
    int nExit = -1;
    std::string strOut;
    std::string strErr;
};

struct CommandRunOptions
{
    std::string strFolder = ".";
    // LC_ALL and LANGUAGE of the run; English unless a test asks for another language.
    std::string strLocale = "C.UTF-8";
    std::string strLanguage;
    // When not 0, the run drops to this user and group first (the test runs as root then).
    uid_t nUser = 0;
    gid_t nGroup = 0;
    // When not 0, the run is sent this signal after nSignalAfterUs microseconds.
    int nSignal = 0;
    unsigned nSignalAfterUs = 0;
};

// No display is given: the commands must not need one.
CommandRun RunCommand(const std::vector<std::string>& args, const CommandRunOptions& options = CommandRunOptions());

std::string ReadWholeFile(const std::string& strPath);
void WriteWholeFile(const std::string& strPath, const std::string& strBytes);
