// The log engine on a real folder, driven line by line from standard input as a window would drive
// it, for the tests with real sync tools. One process is one open window: it keeps the engine (and so
// what it knows of its own saves) from command to command.
//   add DESCRIPTION | delete DESCRIPTION | update OLD<TAB>NEW | cycle | list | quit
// Each command answers one line: "saved=0|1 in=N out=N ask=N"; list answers the descriptions, one a
// line, then ".". A question about deletions is answered No, as Enter does.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "storage/FolderDisk.h"
#include "storage/LogEngine.h"

namespace
{
void Erase(std::vector<EntryRow>& table, const std::string& strDescription)
{
    auto it = std::find_if(table.begin(), table.end(),
                           [&](const EntryRow& row) { return row.strDescription == strDescription; });
    if (it != table.end())
        table.erase(it);
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s FOLDER/kvl.dat\n", argv[0]);
        return 2;
    }
    CFolderDisk disk(argv[1]);
    if (!disk.IsOpen())
    {
        std::fprintf(stderr, "cannot open the folder of %s\n", argv[1]);
        return 1;
    }
    CLogEngine engine(disk, disk.GetDataName());
    LogLoad load = engine.Load();
    std::vector<EntryRow> table = load.rows;
    std::string strLine;
    while (std::getline(std::cin, strLine))
    {
        std::string strCommand = strLine.substr(0, strLine.find(' '));
        std::string strArg = strLine.size() > strCommand.size() ? strLine.substr(strCommand.size() + 1) : "";
        if (strCommand == "quit")
            break;
        if (strCommand == "list")
        {
            for (const EntryRow& row : table)
                std::cout << row.strDescription << "\n";
            std::cout << "." << std::endl;
            continue;
        }
        if (strCommand == "add")
            table.insert(table.begin(), EntryRow{strArg, "2026-12-13", "1:00"});
        else if (strCommand == "delete")
            Erase(table, strArg);
        else if (strCommand == "update")
        {
            size_t nTab = strArg.find('\t');
            for (EntryRow& row : table)
                if (row.strDescription == strArg.substr(0, nTab))
                    row.strDescription = strArg.substr(nTab + 1);
        }
        else if (strCommand != "cycle")
        {
            std::cout << "unknown command" << std::endl;
            continue;
        }
        LogOutcome out = engine.Cycle(table);
        if (out.bTableChanged)
            table = out.rows;
        std::cout << "saved=" << out.bSaved << " in=" << out.cameIn.size() + out.nCopyCameIn
                  << " out=" << out.wentOut.size() << " ask=" << out.deletionsToAsk.size() << std::endl;
    }
    return 0;
}
