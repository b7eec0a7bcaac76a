// Starting the program the way a shell does.
#include "CommandRun.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <signal.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

std::string ReadWholeFile(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteWholeFile(const std::string& strPath, const std::string& strBytes)
{
    std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
    out << strBytes;
}

CommandRun RunCommand(const std::vector<std::string>& args, const CommandRunOptions& options)
{
    char szOut[] = "/tmp/vantrell-cli-out-XXXXXX";
    char szErr[] = "/tmp/vantrell-cli-err-XXXXXX";
    const int nOut = mkstemp(szOut);
    const int nErr = mkstemp(szErr);
    CommandRun run;
    if (nOut < 0 || nErr < 0)
        return run;
    std::vector<std::string> argvText = {VANTRELL_PROGRAM};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& strArg : argvText)
        argv.push_back(&strArg[0]);
    argv.push_back(nullptr);

    const pid_t nPid = fork();
    if (nPid == 0)
    {
        dup2(nOut, STDOUT_FILENO);
        dup2(nErr, STDERR_FILENO);
        if (chdir(options.strFolder.c_str()) != 0)
            _exit(126);
        if (options.nUser != 0 &&
            (setgroups(0, nullptr) != 0 || setresgid(options.nGroup, options.nGroup, options.nGroup) != 0 ||
             setresuid(options.nUser, options.nUser, options.nUser) != 0))
            _exit(126);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("PWD");
        setenv("LC_ALL", options.strLocale.c_str(), 1);
        if (options.strLanguage.empty())
            unsetenv("LANGUAGE");
        else
            setenv("LANGUAGE", options.strLanguage.c_str(), 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int nStatus = 0;
    if (nPid > 0 && options.nSignal != 0)
    {
        usleep(options.nSignalAfterUs);
        kill(nPid, options.nSignal);
    }
    if (nPid > 0 && waitpid(nPid, &nStatus, 0) == nPid)
        run.nExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : 128 + WTERMSIG(nStatus);
    close(nOut);
    close(nErr);
    run.strOut = ReadWholeFile(szOut);
    run.strErr = ReadWholeFile(szErr);
    unlink(szOut);
    unlink(szErr);
    return run;
}
