// Drives the log engine on the real folder from the command line, for the tests that race real
// processes against a save: it loads kvl.dat in the current folder, then for each argument: "+TEXT"
// adds an entry described TEXT at the top and saves, "=" saves as it stands, "@NAME" waits until a
// file NAME exists, "!NAME" creates the file NAME, "%MS" sleeps MS milliseconds, "?" takes the look
// that the window's file monitor takes after a change in the folder. The last save runs its cycle
// again whenever the engine asks to (as the window's timer does), until it asks no more. Each save
// prints one line: "saved" or "failed", then what the cycles did.
#include <chrono>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "storage/FolderDisk.h"
#include "storage/LogEngine.h"

int main(int argc, char** argv)
{
    CFolderDisk disk("kvl.dat");
    CLogEngine engine(disk, disk.GetDataName());
    std::vector<EntryRow> table = engine.Load().rows;
    int nFailed = 0;
    for (int i = 1; i < argc; ++i)
    {
        const std::string strArg = argv[i];
        if (strArg.size() > 1 && strArg[0] == '@')
        {
            struct stat st;
            while (stat(strArg.c_str() + 1, &st) != 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        if (strArg.size() > 1 && strArg[0] == '%')
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stol(strArg.substr(1))));
            continue;
        }
        if (strArg == "?")
        {
            engine.LooksChanged();
            continue;
        }
        if (strArg.size() > 1 && strArg[0] == '!')
        {
            if (FILE* pFile = std::fopen(strArg.c_str() + 1, "w"))
                std::fclose(pFile);
            continue;
        }
        if (strArg.size() > 1 && strArg[0] == '+')
            table.insert(table.begin(), EntryRow{strArg.substr(1), "2005-03-04", "0:45"});
        size_t nCameIn = 0;
        size_t nWentOut = 0;
        bool bBusy = false;
        bool bNoBackup = false;
        LogOutcome out;
        // The last save runs the cycles it asks for; an earlier one hands on to the next argument,
        // as the window goes on taking keys.
        const int nCycles = i + 1 == argc ? 200 : 1;
        for (int nCycle = 0; nCycle < nCycles; ++nCycle)
        {
            out = engine.Cycle(table);
            if (out.bTableChanged)
                table = out.rows;
            nCameIn += out.cameIn.size() + out.nCopyCameIn;
            nWentOut += out.wentOut.size();
            bBusy = bBusy || out.bWriterBusy;
            bNoBackup = bNoBackup || !out.strBackupNotKept.empty();
            if (!out.bSaved || out.nRunAgainAtNs == 0)
                break;
            const long long nWaitNs = out.nRunAgainAtNs - disk.NowNs();
            if (nWaitNs > 0)
                std::this_thread::sleep_for(std::chrono::nanoseconds(nWaitNs));
        }
        nFailed += out.bSaved ? 0 : 1;
        std::printf("%s: %zu entries, %zu came in, %zu went out%s%s\n", out.bSaved ? "saved" : "failed", table.size(),
                    nCameIn, nWentOut, bBusy ? ", the writer was busy" : "", bNoBackup ? ", no backup" : "");
        std::fflush(stdout);
    }
    return nFailed == 0 ? 0 : 1;
}
